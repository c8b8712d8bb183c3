/*
 * Kills charging processes at random moments and checks that the books in the database still
 * agree. The test program starts itself again as a child with a flag; the child charges plays and
 * prints each charge, and the parent reads the file afterwards through plain SQLite, apart from
 * the program's own database code. The main check compares the day's sales total with the sum of
 * the costs on the records. The first and last tests share one database and the count m_committed,
 * while the restart test works in a folder of its own.
 */
#include "ChargeChild.h"
#include "PlayFixture.h"
#include "core/DecimalText.h"
#include "core/TimeOfDay.h"
#include "prefs/EncryptedStore.h"
#include "prefs/Preferences.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <sqlite3.h>

using namespace velmo;
using namespace velmo::test;

namespace {

// What a database file holds after a child ended, read with the plain C API.
struct Books {
    // "ok" for a sound file; stays empty when the file can't be opened, which fails the comparison
    // in checkBooks.
    QString integrity;
    int dayEntries = 0;
    double dayTotal = 0.0;
    double recordTotal = 0.0;
    int chargedRecords = 0;
    QHash<qint64, double> costs;
    // Whether a record bought an added half hour, which decides the only full cost it may hold.
    QHash<qint64, bool> twoPortions;
};

// Opened for writing although it only reads: after a kill SQLite may have to recover the file from
// its journal, and that needs write access. The file is not created when it is missing.
Books readBooks(const QString& path)
{
    Books b;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return b;
    // Calls `onRow` for every row of a query. SQL that can't be prepared leaves the statement
    // null, so no row is seen and the fields keep their defaults.
    auto each = [&](const char* sql, auto&& onRow) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW)
            onRow(st);
        sqlite3_finalize(st);
    };
    each("PRAGMA integrity_check", [&](sqlite3_stmt* st) {
        b.integrity += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    });
    each("SELECT money FROM financial WHERE date = 'December 16, 2026'", [&](sqlite3_stmt* st) {
        ++b.dayEntries;
        // Text that is no number counts as -1, which can't equal a sum of costs that are zero or
        // more.
        b.dayTotal = parseDecimal(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)))).value_or(-1);
    });
    each("SELECT id, time_cost, time_purchased FROM record", [&](sqlite3_stmt* st) {
        const qint64 id = sqlite3_column_int64(st, 0);
        const double cost = sqlite3_column_double(st, 1);
        b.costs.insert(id, cost);
        // An hour and a half bought: the hour and the added half hour.
        b.twoPortions.insert(id, DateTime::fromSeconds(sqlite3_column_int64(st, 2)).local().minute == 30);
        b.recordTotal += cost;
        // A cost of zero means the play was started but not charged yet.
        b.chargedRecords += cost > 0 ? 1 : 0;
    });
    sqlite3_close(db);
    return b;
}

// Maps record ids to amounts, so "charged 7 11" gives 7 → 11. Anything that isn't three parts
// starting with "charged" is skipped, such as the empty piece after the last line break.
QHash<qint64, double> reportedCharges(const QByteArray& output)
{
    QHash<qint64, double> reported;
    for (const QByteArray& line : output.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 3 && parts.at(0) == "charged")
            reported.insert(parts.at(1).toLongLong(), parts.at(2).toDouble());
    }
    return reported;
}

} // namespace

// Charges must survive the process being killed at any moment: the file stays sound, the day's
// total is exactly the sum of the charges the records hold (nothing lost, nothing counted twice),
// every charge the child saw committed is there, and no play is half charged.
class TestChargeCrash : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_dbPath;
    // Charged records seen at the last check of the shared database; later checks build on it.
    int m_committed = 0;

    // Runs this same executable; main() sees the flag and calls runChargeChild instead of the
    // tests. With `plays` at 0 the child must be killed by the caller.
    QProcess* child(int plays)
    {
        auto* p = new QProcess(this);
        p->setProgram(QCoreApplication::applicationFilePath());
        p->setArguments({QString::fromLatin1(kChargeChildFlag), m_dir.path(), QString::number(plays)});
        p->start();
        return p;
    }

    // A failed check returns from this method only, so a caller that loops must ask whether the
    // test has failed.
    void checkBooks(const QHash<qint64, double>& reported)
    {
        const Books b = readBooks(m_dbPath);
        QCOMPARE(b.integrity, QStringLiteral("ok"));
        // No entry is right as long as nothing has been charged; a second one would split the
        // day's total.
        QVERIFY(b.dayEntries <= 1);
        QCOMPARE(b.dayTotal, b.recordTotal);
        for (auto it = reported.cbegin(); it != reported.cend(); ++it)
            QCOMPARE(b.costs.value(it.key()), it.value());
        for (auto it = b.costs.cbegin(); it != b.costs.cend(); ++it) {
            const double cost = it.value();
            // An hour costs 11 and the added half hour 7, so a play with both holds 18 or nothing.
            // A cost of 11 on such a play would mean that only one portion was charged.
            QVERIFY2(cost == 0.0 || cost == (b.twoPortions.value(it.key()) ? 18.0 : 11.0),
                     qPrintable(QStringLiteral("record %1 holds %2").arg(it.key()).arg(cost)));
        }
        // Committed charges can't disappear. The count may grow by more than was reported, since a
        // child can die between the commit and its output.
        QVERIFY(b.chargedRecords >= m_committed);
        m_committed = b.chargedRecords;
    }

private slots:
    void initTestCase()
    {
        m_dbPath = m_dir.path() + QStringLiteral("/db.sqlite");
        LocalDatabase db(m_dbPath);
        Prices prices;
        // These extra prices are set to zero, so that a charge consists of the hour and half hour
        // prices alone.
        prices.uprising = prices.worrier = prices.masterChief = prices.predator = QStringLiteral("0.0");
        QVERIFY(addConsoleType(db, QStringLiteral("PS5"), at(2026, 12, 16), prices));
        QVERIFY(addConsole(db, QStringLiteral("PS5 A"), QStringLiteral("PS5"), at(2026, 12, 16)));
    }

    void killedAtRandomMoments()
    {
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        // The seed fixes the series of random delays, so it is logged with the run.
        qInfo("kill moments seed %u", seed);
        // How long a child takes to start and make one charge here (a sanitized build starts far
        // slower): the kills land from half that time on.
        QElapsedTimer first;
        first.start();
        QProcess* trial = child(1);
        QVERIFY(trial->waitForFinished(60'000));
        checkBooks(reportedCharges(trial->readAllStandardOutput()));
        delete trial;
        // Includes the check of the books as well as the child's run, so it is a slightly generous
        // estimate.
        const int firstMs = int(first.elapsed());
        const int afterTrial = m_committed;
        QElapsedTimer budget;
        budget.start();
        int kills = 0;
        // Ends after 25 kills or when the time is used up: with a first run of 400 ms that is
        // 12,000 + 25 × 400 = 22,000 ms.
        while (kills < 25 && budget.elapsed() < 12'000 + 25 * firstMs) {
            QProcess* p = child(0);
            QVERIFY(p->waitForStarted());
            // With a first run of 400 ms the kill comes 200 to 799 ms after the start, as the
            // upper bound is excluded.
            QTest::qSleep(int(random.bounded(firstMs / 2, firstMs + 400)));
            p->kill(); // SIGKILL
            QVERIFY(p->waitForFinished());
            // Shows that the child was still running when killed. One that had given up on an
            // error would have exited normally.
            QCOMPARE(p->exitStatus(), QProcess::CrashExit);
            ++kills;
            checkBooks(reportedCharges(p->readAllStandardOutput()));
            delete p;
            if (QTest::currentTestFailed())
                return;
        }
        QVERIFY(m_committed > afterTrial); // some of the killed children committed charges
        qInfo("%d kills, %d plays charged", kills, m_committed);
    }

    // Plays that ended while the program was not running are charged at its next start, each once,
    // however often that start is cut short: 60 plays due, the program killed at random moments 50
    // times and started again each time.
    void restartsChargeEveryDuePlayOnce()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.sqlite"));
        constexpr int kPlays = 60;
        {
            Preferences prefs(dir.filePath(QStringLiteral("prefs-setup.json")));
            prefs.load();
            EncryptedStore encrypted(prefs);
            // Goes out of scope with this block, before the file is copied and before a child
            // opens it.
            LocalDatabase db(path);
            Prices prices;
            prices.uprising = prices.worrier = prices.masterChief = prices.predator = QStringLiteral("0.0");
            QVERIFY(addConsoleType(db, QStringLiteral("PS5"), at(2026, 12, 16), prices));
            ManualClock clock(at(2026, 12, 16, 14, 3, 7));
            FixedAccount account(QStringLiteral("hub-owner-uid"));
            NoPlayCloud cloud;
            PlayOperations ops(db, prefs, encrypted, clock, account, cloud);
            for (int i = 0; i < kPlays; ++i) {
                // Every play gets its own console, as all 60 are running at the same time.
                const QString console = QStringLiteral("PS5 %1").arg(i);
                QVERIFY(addConsole(db, console, QStringLiteral("PS5"), at(2026, 12, 16)));
                StartPlayRequest start;
                start.console = console;
                start.customer = QStringLiteral("Due %1").arg(i);
                start.picked = timeofday::oneHour();
                const Result<qint64> id = ops.startPlay(start);
                QVERIFY(id);
                // Every odd play gets the half hour, which makes 30 plays of each kind.
                if (i % 2 == 1) {
                    AddTimeRequest add;
                    add.picked = timeofday::make(0, 30);
                    QVERIFY(ops.addTime(*db.getSingle<RecordData>(Query::filter(QStringLiteral("id = ?"), {*id})), add));
                }
            }
        }
        auto start = [&](const QString& folder) {
            auto* p = new QProcess(this);
            p->setProgram(QCoreApplication::applicationFilePath());
            p->setArguments({QString::fromLatin1(kStartChildFlag), folder});
            p->start();
            return p;
        };
        // How long a whole start takes here, on a copy: the kills land within that time.
        QTemporaryDir trial;
        // The timed start charges everything that is due, so it runs on a copy and leaves the real
        // plays uncharged.
        QVERIFY(QFile::copy(path, trial.filePath(QStringLiteral("db.sqlite"))));
        QElapsedTimer whole;
        whole.start();
        QProcess* timed = start(trial.path());
        QVERIFY(timed->waitForFinished(60'000));
        QCOMPARE(reportedCharges(timed->readAllStandardOutput()).size(), kPlays);
        delete timed;
        const int wholeMs = int(whole.elapsed());

        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        qInfo("restart kill moments seed %u; a whole start takes %d ms", seed, wholeMs);
        QHash<qint64, double> reported;
        int killedMidway = 0;
        for (int kill = 0; kill < 50; ++kill) {
            QProcess* p = start(dir.path());
            QVERIFY(p->waitForStarted());
            // The delay may be zero, so some kills can land before the child has opened the
            // database. Others may come after it has finished, which is why the exit status isn't
            // checked here.
            QTest::qSleep(int(random.bounded(0, wholeMs + 1)));
            p->kill();
            QVERIFY(p->waitForFinished());
            const QHash<qint64, double> now = reportedCharges(p->readAllStandardOutput());
            for (auto it = now.cbegin(); it != now.cend(); ++it)
                QVERIFY2(!reported.contains(it.key()), "a play was charged at two starts");
            reported.insert(now);
            delete p;
            const Books b = readBooks(path);
            QCOMPARE(b.dayTotal, b.recordTotal); // after every kill: nothing lost, nothing twice
            // Counts the kills that left plays still to charge, for the message at the end.
            killedMidway += b.chargedRecords < kPlays ? 1 : 0;
        }
        // One start runs to its end and charges whatever the killed ones left over.
        QProcess* last = start(dir.path());
        QVERIFY(last->waitForFinished(60'000));
        QCOMPARE(last->exitCode(), 0);
        reported.insert(reportedCharges(last->readAllStandardOutput()));
        delete last;

        const Books b = readBooks(path);
        QCOMPARE(b.integrity, QStringLiteral("ok"));
        QCOMPARE(b.chargedRecords, kPlays);
        QCOMPARE(b.dayEntries, 1);
        QCOMPARE(b.dayTotal, b.recordTotal);
        // 30 plays at 11 and 30 at 18 make 330 + 540 = 870.
        QCOMPARE(b.recordTotal, 30 * 11.0 + 30 * 18.0);
        // Only reported charges are compared, as the list may hold fewer than 60.
        for (auto it = reported.cbegin(); it != reported.cend(); ++it)
            QCOMPARE(b.costs.value(it.key()), it.value());
        qInfo("50 starts killed (%d before every due play was charged); %d plays charged once each, day total %s",
              killedMidway, int(b.chargedRecords), qPrintable(QString::number(b.dayTotal)));
    }

    // Two processes charging at the same moments on the same file: every charge is counted once.
    void twoWritersAtOnce()
    {
        const int before = m_committed;
        QProcess* a = child(15);
        QProcess* b = child(15);
        QVERIFY(a->waitForFinished(30'000));
        QVERIFY(b->waitForFinished(30'000));
        QCOMPARE(a->exitCode(), 0);
        QCOMPARE(b->exitCode(), 0);
        QHash<qint64, double> reported = reportedCharges(a->readAllStandardOutput());
        reported.insert(reportedCharges(b->readAllStandardOutput()));
        // Thirty different ids show that the two children never charged the same record.
        QCOMPARE(reported.size(), 30);
        checkBooks(reported);
        // Each child charges 8 single and 7 double plays, 88 + 126 = 214, so the day grows by 428
        // in all. A lost update would already have failed the comparison of totals in checkBooks.
        QCOMPARE(m_committed, before + 30);
    }
};

#include "tst_charge_crash.moc"

// The caller owns the object; main() puts it in a unique_ptr.
QObject* makeChargeCrashTests() { return new TestChargeCrash; }
