/*
 * Tests the preferences file, the encrypted entries kept inside it, the password forms and the PIN
 * checks built on them. The tests share one path in a temporary folder, which is emptied before
 * each test, so a second Preferences on that path stands for a restart of the program.
 * EncryptedStore and Credentials work over a Preferences that has been loaded first: what one
 * writes, the others see at once, while a later Preferences sees only what has reached the file.
 * QtTest runs the private slots in the order they are declared, which the first test depends on. A
 * slot ending in _data fills the table of rows for the slot of the same name.
 */
#include "prefs/Credentials.h"
#include "prefs/EncryptedStore.h"
#include "prefs/FirstRunDefaults.h"
#include "prefs/PasswordEncoding.h"
#include "prefs/Preferences.h"
#include "support/LoadedLibraries.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmo;

// One object runs all the tests, so m_dir is a single folder for the whole run; QTemporaryDir
// deletes it when the object is destroyed.
class TestPrefs : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Files that a load sets aside land beside this one, under the same name with a suffix, so
    // emptying the folder clears those too.
    QString path() const { return m_dir.filePath(QStringLiteral("preferences.json")); }

private slots:
    // QtTest calls this by name before each test and before each row of a data-driven test, so
    // rows cannot see one another's files.
    void init()
    {
        // removeRecursively() deletes the folder itself along with its content. Without the
        // mkpath() that follows, the tests that create files there would fail to open them.
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
    }

    // OpenSSL is loaded with the first encryption or decryption, not with the store: runs first,
    // while nothing else in this process has used the store.
    void theCipherIsLoadedAtFirstUse()
    {
        const QString crypto = QStringLiteral("libcrypto.so");
        QVERIFY(!test::isLibraryLoaded(crypto));
        Preferences prefs(path());
        prefs.load();
        EncryptedStore enc(prefs);
        QCOMPARE(enc.getText(QStringLiteral("timer")).value(), QString()); // nothing stored: nothing to decrypt
        // Still not loaded: building the store and reading a missing entry must both do without
        // the cipher. The load has to happen inside the setText() call that follows.
        QVERIFY(!test::isLibraryLoaded(crypto));
        QVERIFY(enc.setText(QStringLiteral("timer"), QStringLiteral("Kofi")));
        QVERIFY(test::isLibraryLoaded(crypto));
    }

    // Runs the defaults twice over the same file, with user changes in between. The second run may
    // fill in what is missing but must leave stored values alone.
    void firstRunDefaultsAndRestart()
    {
        {
            // The inner block ends this object's life before the file is loaded again. The block
            // makes no flush() call, so the changes must have reached the file by the time prefs
            // is destroyed.
            Preferences prefs(path());
            prefs.load();
            EncryptedStore enc(prefs);
            applyFirstRunDefaults(prefs, enc);
            // Comparing with a filled optional asks for a stored entry. A missing one would give
            // an empty optional and fail, even where the expected value is false.
            QCOMPARE(prefs.get(pref::sidePanelResizeSmall), std::optional<bool>(false));
            QCOMPARE(prefs.get(pref::darkModeEnable), std::optional<bool>(true));
            QCOMPARE(prefs.get(pref::setTimePurchased), std::optional<bool>(true));
            QCOMPARE(prefs.get(pref::backgroundOpacity), std::optional<double>(0.1));
            QCOMPARE(prefs.get(pref::hubName), std::optional<QString>(QStringLiteral("Hub")));
            // -1 is the id of the seed attendant, the case in which the encrypted name "Timer" is
            // seeded as well.
            QCOMPARE(prefs.get(pref::timerID), std::optional<qint64>(-1));
            QCOMPARE(prefs.get(pref::priceLabel)->size(), 12);
            QCOMPARE(prefs.get(pref::priceLabel)->at(2), QStringLiteral("30 Mins"));
            QCOMPARE(enc.getText(QString(pref::timer.name)).value(), QStringLiteral("Timer"));
            // These two are not seeded. A default adminPin would be a PIN that the owner never
            // chose.
            QVERIFY(!prefs.get(pref::volume));
            QVERIFY(!prefs.get(pref::adminPin));
            // The user changes some of them.
            prefs.set(pref::darkModeEnable, false);
            prefs.set(pref::hubName, QStringLiteral("Arena"));
            QVERIFY(enc.setText(QString(pref::timer.name), QStringLiteral("Kofi")));
        }
        Preferences prefs(path());
        prefs.load();
        EncryptedStore enc(prefs);
        // Each successful setText() appends one vector to this list, so its length counts
        // encryptions. It is read before the defaults run again, and the same length afterwards
        // shows that the name was not encrypted a second time.
        const int vectors = int(prefs.get(pref::randomKeyList)->size());
        applyFirstRunDefaults(prefs, enc);
        QCOMPARE(prefs.get(pref::darkModeEnable), std::optional<bool>(false));
        QCOMPARE(prefs.get(pref::hubName), std::optional<QString>(QStringLiteral("Arena")));
        QCOMPARE(enc.getText(QString(pref::timer.name)).value(), QStringLiteral("Kofi"));
        QCOMPARE(int(prefs.get(pref::randomKeyList)->size()), vectors); // nothing re-encrypted
    }

    // The seed name "Timer" is written only while the seed attendant is current: an attendant with an
    // empty name leaves no entry under `timer`, and must not be renamed "Timer" at the next start.
    void currentAttendantNameIsSeededOnlyForTheSeedAttendant_data()
    {
        QTest::addColumn<qint64>("timerId"); // -2: missing
        QTest::addColumn<QString>("name");
        QTest::newRow("fresh store") << qint64(-2) << QStringLiteral("Timer");
        QTest::newRow("seed attendant current") << qint64(-1) << QStringLiteral("Timer");
        // 7 stands for an id other than the seed's -1. The empty name is the expected reading, not
        // something the test stores.
        QTest::newRow("attendant with an empty name current") << qint64(7) << QString();
    }
    void currentAttendantNameIsSeededOnlyForTheSeedAttendant()
    {
        QFETCH(qint64, timerId);
        QFETCH(QString, name);
        Preferences prefs(path());
        prefs.load();
        EncryptedStore enc(prefs);
        // The id has to be in place before the defaults run, because it decides whether the name
        // is seeded. For -2 nothing is stored, and the defaults must put in -1 themselves.
        if (timerId != -2)
            prefs.set(pref::timerID, timerId);
        applyFirstRunDefaults(prefs, enc);
        // An id already present is kept: 7 stays 7, and only the missing one becomes -1.
        QCOMPARE(prefs.get(pref::timerID), std::optional<qint64>(timerId == -2 ? -1 : timerId));
        QCOMPARE(enc.getText(QString(pref::timer.name)).value(), name);
        // getText() gives an empty text for a missing entry too, so the key itself is checked. In
        // the row with id 7 there must be no entry at all.
        QCOMPARE(prefs.contains(QString(pref::timer.name)), !name.isEmpty());
    }

    void writesAreVisibleAtOnceAndPersisted()
    {
        Preferences prefs(path());
        prefs.load();
        prefs.set(pref::volume, 0.0);
        QCOMPARE(prefs.get(pref::volume), std::optional<double>(0.0)); // silent stays silent
        prefs.set(pref::color, QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("255"), QStringLiteral("0.5")});
        // 1 << 40 is 1099511627776, which does not fit in 32 bits, so an id narrowed to int on its
        // way to the file or back would show up here.
        prefs.set(pref::timerID, qint64(1) << 40);
        prefs.remove(pref::color);
        // prefs stays alive while the second object loads, so its destruction cannot be what
        // writes the file; flush() has to do it.
        prefs.flush();
        Preferences again(path());
        again.load();
        QCOMPARE(again.get(pref::volume), std::optional<double>(0.0));
        QVERIFY(!again.get(pref::color));
        QCOMPARE(again.get(pref::timerID), std::optional<qint64>(qint64(1) << 40));
    }

    // A write of the value already held leaves the file alone; any other write reaches it.
    void settingTheHeldValueWritesNothing_data()
    {
        QTest::addColumn<PrefValue>("held");
        QTest::addColumn<PrefValue>("set");
        QTest::addColumn<bool>("written");
        const QStringList list {QStringLiteral("a1"), QStringLiteral("b2")};
        QTest::newRow("same text") << PrefValue(QStringLiteral("Velmo Lounge"))
                                   << PrefValue(QStringLiteral("Velmo Lounge")) << false;
        QTest::newRow("same list") << PrefValue(list) << PrefValue(list) << false;
        QTest::newRow("same truth") << PrefValue(true) << PrefValue(true) << false;
        QTest::newRow("other text") << PrefValue(QStringLiteral("Velmo Lounge")) << PrefValue(QStringLiteral("Velmo"))
                                    << true;
        QTest::newRow("list grown") << PrefValue(list) << PrefValue(list + QStringList {QStringLiteral("c3")}) << true;
        // The two are equal as numbers but differ in stored type. A comparison by number alone
        // would skip this write and leave the old type in the file.
        QTest::newRow("same number, other type") << PrefValue(qint64(1)) << PrefValue(1.0) << true;
    }
    // Deletes the file between two writes and looks whether the second one brings it back, which
    // tells a skipped write from a real one without comparing times or contents.
    void settingTheHeldValueWritesNothing()
    {
        QFETCH(PrefValue, held);
        QFETCH(PrefValue, set);
        QFETCH(bool, written);
        const QString key = QStringLiteral("someKey");
        Preferences prefs(path());
        prefs.load();
        prefs.setValue(key, held);
        // The first value must be out of the way before the file is deleted. If it were still
        // pending, the second flush() would write the file even when the second value changed
        // nothing.
        prefs.flush();
        QVERIFY(QFile::remove(path()));
        prefs.setValue(key, set);
        prefs.flush();
        QCOMPARE(QFile::exists(path()), written);
        // Whether or not the file was written, the value in memory is the one set last, including
        // its type.
        QCOMPARE(prefs.value(key), std::optional<PrefValue>(set));
    }

    // An entry the file holds in a form this version cannot read is replaced by a write of any value.
    void settingOverAnUnreadableEntryWrites()
    {
        {
            // The file object lives in its own block, so it is closed and its content is on disk
            // before load() reads it.
            QFile file(path());
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The entry claims to be text but carries the number 5, so the file parses as a whole
            // while this one entry has no usable value.
            file.write(R"({"values": {"hubName": {"t": "text", "v": 5}}})");
        }
        Preferences prefs(path());
        prefs.load();
        // holds() is true although the value cannot be read, so the write below meets an existing
        // entry and not a missing one.
        QVERIFY(prefs.holds(QStringLiteral("hubName")));
        // With the file gone, the value read at the end can only come from the new write. Had the
        // write been skipped as no change, the last comparison would find nothing.
        QVERIFY(QFile::remove(path()));
        prefs.set(pref::hubName, QStringLiteral("Hub"));
        prefs.flush();
        Preferences again(path());
        again.load();
        QCOMPARE(again.get(pref::hubName), std::optional<QString>(QStringLiteral("Hub")));
    }

    void encryptedStore()
    {
        Preferences prefs(path());
        prefs.load();
        EncryptedStore enc(prefs);
        // An empty text is refused and leaves no entry. It must not use up a vector either, or the
        // counts in the loop below would be one too high.
        QVERIFY(!enc.setText(QStringLiteral("timer"), QString()));
        QVERIFY(!prefs.contains(QStringLiteral("timer")));
        QCOMPARE(enc.getText(QStringLiteral("timer")).value(), QString());

        // The lengths sit around a cipher block of 16 bytes: one byte, a few bytes, exactly 16,
        // and 40, which spans several blocks. One name has letters outside ASCII.
        const QStringList names = {QStringLiteral("A"), QStringLiteral("Ama Serwaa"), QStringLiteral("José é"),
                                   QStringLiteral("exactly sixteen!"), QString(40, QLatin1Char('x'))};
        for (int i = 0; i < names.size(); ++i) {
            QVERIFY(enc.setText(QStringLiteral("timer"), names.at(i)));
            QCOMPARE(enc.getText(QStringLiteral("timer")).value(), names.at(i));
            // One vector and one index entry per write; the index entry is keyed by the cipher text.
            QCOMPARE(prefs.get(pref::randomKeyList)->size(), i + 1);
            const QString cipher = *prefs.read<QString>(QStringLiteral("timer"));
            // For "Ama Serwaa" i is 1: the list then holds two vectors, and the entry keyed by the
            // new cipher text reads "1", the position of the second one.
            QCOMPARE(prefs.read<QString>(cipher), std::optional<QString>(QString::number(i)));
        }
        // A damaged entry is a failure, not garbage.
        prefs.setValue(QStringLiteral("timer"), QStringLiteral("bm90IGEgY2lwaGVy"));
        // The text was put in past the store, so no vector index is kept under it. The result must
        // be a failure, since an empty success would look like a missing entry.
        QVERIFY(!enc.getText(QStringLiteral("timer")).ok());
    }

    // Entries as earlier installations wrote them (one key, a vector per write, the vector's index
    // under the cipher text) read back exactly; the stored forms never change.
    void storedFormsOfEarlierInstallationsAreRead_data()
    {
        QTest::addColumn<QString>("cipher");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("plain");
        QTest::newRow("short") << "xzRvuOq5IXbAdyoUKfDNbA==" << 0 << "Kofi";
        // A text that fills its block exactly still gets padding, which takes a further block, so
        // this cipher text is longer than that of the short row.
        QTest::newRow("one whole block") << "yJb37QKOneNNNM6IZra0yW8ogRYbO9mcrIPEXgz0Bx0=" << 1 << "exactly sixteen!";
        QTest::newRow("not ascii") << "2G2yNka3/nKXm/R94fMGhQ==" << 2 << "José é €";
    }
    // Builds the stored entries by hand instead of with setText(), so a change to the stored form
    // fails here even if writing and reading still agree with each other.
    void storedFormsOfEarlierInstallationsAreRead()
    {
        QFETCH(QString, cipher);
        QFETCH(int, index);
        QFETCH(QString, plain);
        Preferences prefs(path());
        prefs.load();
        prefs.set(pref::randomKey, QStringLiteral("E6yGDbu7dZcJMp6XDsQFziZ90N4y7PmTD+xoLiK3ON8="));
        prefs.set(pref::randomKeyList, QStringList{QStringLiteral("vN2LipxgyuJeeIk70lLNsg=="),
                                                   QStringLiteral("dP6/2P0bJGtlnn2pAsZHVw=="),
                                                   QStringLiteral("46RoZfYI6D5GEznQqcw6YQ==")});
        // A read goes from "timer" to the cipher text, from there to the index, and from the index
        // to the vector. In the row with index 2 that is the third vector of the list.
        prefs.setValue(cipher, PrefValue(QString::number(index)));
        prefs.setValue(QStringLiteral("timer"), PrefValue(cipher));
        EncryptedStore enc(prefs);
        QCOMPARE(enc.getText(QStringLiteral("timer")).value(), plain);
    }

    // Without the cipher module nothing is written and reads fail with the reason; nothing crashes.
    void aMissingCipherModuleIsReported()
    {
        const QString module = m_dir.filePath(QStringLiteral("libvelmo-cipher.so"));
        Preferences prefs(path());
        prefs.load();
        // The third argument names the module file to load. init() has emptied the folder, so no
        // file exists at that path.
        EncryptedStore enc(prefs, module);
        QVERIFY(!enc.setText(QStringLiteral("timer"), QStringLiteral("Kofi")));
        QVERIFY(!prefs.contains(QStringLiteral("timer")));
        // A failed write must not leave a new key or vector behind, so both are checked as well as
        // the entry itself.
        QVERIFY(!prefs.get(pref::randomKey));
        QVERIFY(!prefs.get(pref::randomKeyList));
        // A store with the default module puts a real entry into the same preferences. Without it,
        // the failing store would find nothing to decrypt and would return an empty success.
        EncryptedStore working(prefs);
        QVERIFY(working.setText(QStringLiteral("timer"), QStringLiteral("Kofi")));
        QCOMPARE(working.getText(QStringLiteral("timer")).value(), QStringLiteral("Kofi"));
        // The cipher has been loaded for the other store by now, yet this one must still fail,
        // since it was given its own module path.
        const Result<QString> read = enc.getText(QStringLiteral("timer"));
        QVERIFY(!read.ok());
        QVERIFY2(read.error().contains(QStringLiteral("cipher module cannot be loaded")), qPrintable(read.error()));
        QVERIFY2(read.error().contains(module), qPrintable(read.error()));
        // A failed write over an existing entry must leave that entry readable, which the working
        // store confirms next.
        QVERIFY(!enc.setText(QStringLiteral("timer"), QStringLiteral("Ama")));
        QCOMPARE(working.getText(QStringLiteral("timer")).value(), QStringLiteral("Kofi"));
    }

    void passwordCheck_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // Tells a password that was never stored from one stored as an empty text; the stored
        // column is empty in both cases.
        QTest::addColumn<bool>("storedPresent");
        QTest::addColumn<bool>("expected");
        QTest::newRow("list abc") << "abc" << "[97, 98, 99]" << true << true;
        QTest::newRow("list abc wrong") << "abd" << "[97, 98, 99]" << true << false;
        // An empty list is the stored form of the empty password, so typing nothing matches it.
        // Compare the last row, where the stored text itself is empty and nothing matches.
        QTest::newRow("list empty, empty typed") << "" << "[]" << true << true;
        QTest::newRow("list empty, typed") << "a" << "[]" << true << false;
        // The list holds UTF-8 bytes and not characters: the one letter é is the two bytes 195 and
        // 169.
        QTest::newRow("list é") << "é" << "[195, 169]" << true << true;
        QTest::newRow("list out of range") << "a" << "[97, 300]" << true << false;
        // Converting a double this large to int is undefined in C++, so the range has to be
        // checked while the number is still a double.
        QTest::newRow("list beyond int") << "a" << "[1e300]" << true << false;
        QTest::newRow("list below int") << "a" << "[-1e300]" << true << false;
        // Cut down to a whole number, 97.5 would be 97, the byte of "a", and would wrongly match.
        QTest::newRow("list fraction") << "a" << "[97.5]" << true << false;
        QTest::newRow("list not json") << "a" << "[97," << true << false;
        QTest::newRow("missing, empty typed") << "" << "" << false << false;
        QTest::newRow("missing") << "1234" << "" << false << false;
        // A stored text in neither password form matches nothing, not even the same text typed in.
        QTest::newRow("other text") << "deskseed" << "deskseed" << true << false;
        QTest::newRow("empty stored") << "" << "" << true << false;
    }
    void passwordCheck()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(bool, storedPresent);
        QFETCH(bool, expected);
        QCOMPARE(checkPassword(typed, storedPresent ? std::optional<QString>(stored) : std::nullopt), expected);
    }

    void hashForm()
    {
        const QString a = encodePassword(QStringLiteral("1234"));
        const QString b = encodePassword(QStringLiteral("1234"));
        QVERIFY(a != b);                           // fresh salt each time
        QVERIFY(!a.startsWith(QLatin1Char('[')));  // never mistaken for the list form
        QVERIFY(checkPassword(QStringLiteral("1234"), a));
        QVERIFY(checkPassword(QStringLiteral("1234"), b));
        // The typed text only begins with the password; the whole of it has to match.
        QVERIFY(!checkPassword(QStringLiteral("12345"), a));
        // The empty password can be encoded and then matches itself. That differs from a missing
        // password, which nothing matches.
        QVERIFY(checkPassword(QString(), encodePassword(QString())));
    }

    void adminPinAndAttendantChecksTrim()
    {
        Preferences prefs(path());
        prefs.load();
        // With no admin PIN stored, even an empty input is refused.
        QVERIFY(!Credentials::read(prefs).acceptsAdmin(QString()));
        prefs.set(pref::adminPin, encodePassword(QStringLiteral("4321")));
        QVERIFY(Credentials::read(prefs).acceptsAdmin(QStringLiteral("  4321 ")));
        // Only spaces at the ends are dropped; one inside the PIN stays and makes it a different
        // PIN.
        QVERIFY(!Credentials::read(prefs).acceptsAdmin(QStringLiteral("43 21")));
        QVERIFY(!Credentials::read(prefs).hasAttendant());
        prefs.set(pref::pin, QStringLiteral("[112, 119]")); // an attendant from an earlier installation
        // 112 and 119 are the bytes of "pw", and the typed tab is trimmed away. The admin PIN is
        // 4321, so it is the attendant's password that matches here.
        QVERIFY(Credentials::read(prefs).acceptsAttendantOrAdmin(QStringLiteral("pw\t")));
        QCOMPARE(prefs.get(pref::pin), std::optional<QString>(QStringLiteral("[112, 119]"))); // never rewritten
    }

    // An admin PIN entry that cannot be read is a PIN nothing matches, never no PIN at all; it is
    // kept in the file as it was until the owner replaces it.
    void unreadableAdminPinOpensNothing_data()
    {
        // Raw JSON that goes into the file unchanged, so a row can hold an entry that Preferences
        // itself would not write.
        QTest::addColumn<QByteArray>("entry");
        QTest::newRow("stored as a number") << QByteArray(R"({"t": "int", "v": "1234"})");
        QTest::newRow("unknown type") << QByteArray(R"({"t": "pin", "v": "1234"})");
        QTest::newRow("not an object") << QByteArray(R"("1234")");
        // This entry reads well as text, but "1234" is neither a byte list nor an encoded
        // password, so it counts as unreadable too.
        QTest::newRow("text in no password form") << QByteArray(R"({"t": "text", "v": "1234"})");
        QTest::newRow("list out of range") << QByteArray(R"({"t": "text", "v": "[1e300]"})");
    }
    void unreadableAdminPinOpensNothing()
    {
        QFETCH(QByteArray, entry);
        {
            QFile f(path());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(R"({"values": {"adminPin": )" + entry + "}}");
        }
        Preferences prefs(path());
        prefs.load();
        // One bad entry does not make the file unreadable: the load reports no problem and the
        // file is not set aside.
        QVERIFY(prefs.loadProblem().isEmpty());
        QVERIFY(Credentials::adminPinUnreadable(prefs));
        const Credentials credentials = Credentials::read(prefs);
        // The entry counts as a PIN that is set, so code that asks whether one exists does not
        // treat the program as having none.
        QVERIFY(credentials.hasAdminPin());
        // The tries include the very texts found in some of the entries, so a plain comparison
        // with the stored text would be caught.
        for (const QString& typed : {QString(), QStringLiteral("1234"), QStringLiteral("[1e300]")})
            QVERIFY(!credentials.acceptsAdmin(typed));
        // Other writes keep the entry as it was.
        prefs.set(pref::volume, 0.5);
        // Storing the volume writes the file again, so the unreadable entry has to be carried over
        // although it has no value in memory.
        prefs.flush();
        Preferences again(path());
        again.load();
        QVERIFY(Credentials::adminPinUnreadable(again));
        // A new PIN replaces it.
        again.set(pref::adminPin, encodePassword(QStringLiteral("77")));
        QVERIFY(!Credentials::adminPinUnreadable(again));
        QVERIFY(Credentials::read(again).acceptsAdmin(QStringLiteral("77")));
    }

    // An unreadable file that cannot be set aside is the only copy of the owner's settings: the
    // program runs on defaults and never writes over it. A huge file counts as unreadable.
    void unreadableFileThatCannotBeMovedIsNeverWritten()
    {
        const QByteArray damaged = "{\"values\": {\"darkModeEnable\": tru";
        {
            QFile f(path());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(damaged);
        }
        // Every name the file could be set aside under in the next seconds is taken.
        const QDateTime now = QDateTime::currentDateTime();
        // The name ends in the time to the second. If now is 14:03:07, the files made here end in
        // 140307 to 140311, which covers a load that runs within those five seconds.
        for (int s = 0; s < 5; ++s) {
            QFile taken(path() + QStringLiteral(".unreadable-") + now.addSecs(s).toString(QStringLiteral("yyyyMMdd-HHmmss")));
            QVERIFY(taken.open(QIODevice::WriteOnly));
        }
        Preferences prefs(path());
        prefs.load();
        QVERIFY2(prefs.loadProblem().contains(QStringLiteral("could not be set aside")), qPrintable(prefs.loadProblem()));
        QVERIFY(!prefs.loadProblem().contains(QStringLiteral("kept as")));
        prefs.set(pref::darkModeEnable, false);
        QCOMPARE(prefs.get(pref::darkModeEnable), std::optional<bool>(false)); // works for this run
        // The changed setting would normally be written here; after the failed move the flush must
        // leave the file as it is.
        prefs.flush();
        QFile f(path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), damaged);
    }

    void hugeFileIsNotRead()
    {
        {
            QFile f(path());
            QVERIFY(f.open(QIODevice::WriteOnly));
            // One MiB above the limit of 16 MiB that the message names.
            QVERIFY(f.resize(17 * 1024 * 1024)); // sparse: no time spent writing it
        }
        Preferences prefs(path());
        prefs.load();
        QVERIFY2(prefs.loadProblem().contains(QStringLiteral("larger than 16 MiB")), qPrintable(prefs.loadProblem()));
        QVERIFY(!QFile::exists(path())); // set aside
    }

    void unreadableFileIsKeptAside()
    {
        {
            QFile f(path());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("{\"values\": {\"darkModeEnable\": tru");
        }
        Preferences prefs(path());
        prefs.load();
        QVERIFY(!prefs.loadProblem().isEmpty());
        QVERIFY(!prefs.get(pref::darkModeEnable));
        const QStringList aside = QDir(m_dir.path()).entryList({QStringLiteral("preferences.json.unreadable-*")});
        // Exactly one copy, so the load moved the file once and left no second one under another
        // name.
        QCOMPARE(aside.size(), 1);
        prefs.load(); // once only: the problem is told once
        QFile::remove(m_dir.filePath(aside.first()));
        // Writing now starts a fresh, readable file.
        prefs.set(pref::darkModeEnable, true);
        prefs.flush();
        Preferences again(path());
        again.load();
        // An empty problem shows that the new file was read as a whole; the value alone would not
        // tell that.
        QVERIFY(again.loadProblem().isEmpty());
        QCOMPARE(again.get(pref::darkModeEnable), std::optional<bool>(true));
    }
};

// Runs under a QCoreApplication, so no display is needed. The .moc include is required because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestPrefs)
#include "tst_prefs.moc"
