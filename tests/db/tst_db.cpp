/*
 * Exercises the SQLite layer against real files in a temporary directory: creating and upgrading
 * tables, refusing unusable files, reporting damage, storing rows, searching by regular
 * expression, redelivering live queries, paging lists on a reading connection, nesting
 * transactions and seeding. Files of older versions are built with the plain SQLite C API from
 * chained SQL scripts and then opened through LocalDatabase, so the code under test does not
 * prepare its own input. Tests that need a file take a new path from freshPath(), except the
 * pattern tests, which share one large file. Answers that come through the event loop are awaited
 * with QTRY_COMPARE or a signal spy; that nothing came is checked after a fixed wait.
 */
#include "core/Clock.h"
#include "db/LocalDatabase.h"
#include "db/ReadWorker.h"
#include "db/Records.h"
#include "db/RowFeed.h"
#include "db/Schema.h"
#include "db/Seeding.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <sqlite3.h>

#include <thread>

#include <time.h>
#include <unistd.h>

using namespace velmo;

namespace {

// Runs SQL on a file with the plain C API, as an older program (or a hand edit) would have.
void rawExec(const QString& path, const QString& sql)
{
    // sqlite3_open creates the file when the path names nothing yet, so the same helper both makes
    // an old database and alters an existing one. A failed check marks the running test as failed
    // but returns from this helper alone.
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    char* err = nullptr;
    // One call runs a whole script, statement by statement, and stops at the first error, leaving
    // its text in err. The scripts open no transaction, so the statements before the failing one
    // stay committed.
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    QVERIFY2(rc == SQLITE_OK, err);
    // Closing here gives up this connection's locks before a test opens the same path through
    // LocalDatabase or reads the bytes of the file.
    sqlite3_close(db);
}

// Digest of the whole file, used to show that a refused file was not touched. If the file cannot
// be opened the result is an empty array, which cannot equal a real SHA-256 digest of 32 bytes.
QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The tables as a version-2 program created them, with one row each in console_type, record, timer.
const char* kVersion2 = R"(
CREATE TABLE console (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, added_date INTEGER NOT NULL, status TEXT NOT NULL, console_type TEXT NOT NULL);
CREATE TABLE console_type (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, added_date INTEGER NOT NULL, thirty_minute TEXT NOT NULL, noble TEXT NOT NULL, uprising TEXT NOT NULL, worrier TEXT NOT NULL, master_chief TEXT NOT NULL, predator TEXT NOT NULL);
CREATE TABLE financial (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, money TEXT NOT NULL, date TEXT NOT NULL);
CREATE TABLE record (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, user TEXT NOT NULL, console TEXT NOT NULL, time_remaining INTEGER NOT NULL, time_purchased INTEGER NOT NULL, start_time INTEGER NOT NULL, end_time INTEGER NOT NULL, can_delete_record INTEGER NOT NULL CHECK (can_delete_record IN (0, 1)), timer TEXT NOT NULL, time_purchased_list TEXT NOT NULL, multiplayer INTEGER NOT NULL CHECK (multiplayer IN (0, 1)), mic_support INTEGER NOT NULL CHECK (mic_support IN (0, 1)), time_paused INTEGER NOT NULL CHECK (time_paused IN (0, 1)), time_up INTEGER NOT NULL CHECK (time_up IN (0, 1)), money_added INTEGER NOT NULL CHECK (money_added IN (0, 1)));
CREATE TABLE timer (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, added_date INTEGER NOT NULL);
CREATE TABLE user (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, added_date INTEGER NOT NULL DEFAULT 1600000000, play_time INTEGER NOT NULL DEFAULT 0, owning TEXT NOT NULL DEFAULT '00.00');
INSERT INTO console_type VALUES (1, 'PS5', 1700000000, '10', '15', '25', '35', '45', '55');
INSERT INTO record VALUES (1, 'Ama', 'PS 1', 0, 3600, 1700000000, 1700003600, 0, 'Timer', '', 0, 0, 0, 1, 1);
INSERT INTO timer VALUES (1, 'Kofi', 1700000000);
PRAGMA user_version = 2;
)";
// The kTo scripts build on one another: this one needs the tables of kVersion2, and each later one
// needs those before it. ADD COLUMN appends at the end, so record now ends in bonus, deleted, uid,
// photo_url. The inserts in kTo5 list their values by position and depend on that order, with
// time_cost as the twentieth and last value.
const char* kTo3 = R"(
CREATE TABLE online_user (uid TEXT NOT NULL, name TEXT NOT NULL, email TEXT NOT NULL, photo_url TEXT NOT NULL, added_date INTEGER NOT NULL DEFAULT 1600000000, play_time INTEGER NOT NULL DEFAULT 0, point INTEGER NOT NULL DEFAULT 0, owning TEXT NOT NULL DEFAULT '00.00', PRIMARY KEY (uid));
ALTER TABLE record ADD COLUMN bonus INTEGER NOT NULL DEFAULT 0 CHECK (bonus IN (0, 1));
ALTER TABLE record ADD COLUMN deleted INTEGER NOT NULL DEFAULT 0 CHECK (deleted IN (0, 1));
ALTER TABLE record ADD COLUMN uid TEXT NOT NULL DEFAULT '';
ALTER TABLE record ADD COLUMN photo_url TEXT NOT NULL DEFAULT '';
ALTER TABLE console_type ADD COLUMN microphone TEXT NOT NULL DEFAULT '0.0';
ALTER TABLE console_type ADD COLUMN multiplayer TEXT NOT NULL DEFAULT '0.0';
PRAGMA user_version = 3;
)";
// SQLite adds a NOT NULL column only with a default that is not null. The timer row already in the
// file takes that default, so an upgrade from here on meets an attendant who has a stored password
// value.
const char* kTo4 = R"(
ALTER TABLE timer ADD COLUMN password TEXT NOT NULL DEFAULT '[97, 98, 99, 100, 101]';
PRAGMA user_version = 4;
)";
// Version 5, with the lists' indexes, a console "PS 2" of type PS5, a play running on it, one
// paused on it and one finished, and a day's sales entry.
const char* kTo5 = R"(
ALTER TABLE record ADD COLUMN time_cost REAL NOT NULL DEFAULT 0.0;
INSERT INTO console VALUES (1, 'PS 2', 1700000000, 'Busy', 'PS5');
INSERT INTO record VALUES (2, 'Kwame', 'PS 2', 3600, 3600, 1700000000, 1700003600, 1, 'Kofi', '', 0, 0, 0, 0, 0, 0, 0, '', '', 0.0);
INSERT INTO record VALUES (3, 'Esi', 'PS 2', 600, 3600, 1700000000, 1700003000, 0, 'Kofi', '', 0, 0, 1, 0, 1, 0, 0, '', '', 11.0);
INSERT INTO record VALUES (4, 'Yaw', 'PS 2', 0, 3600, 1700000000, 1700003600, 0, 'Kofi', '', 0, 0, 0, 1, 1, 0, 0, '', '', 11.0);
INSERT INTO financial VALUES (1, '22.0', 'November 14, 2023');
PRAGMA user_version = 5;
)";
// Version 6, as a version-6 program left it: the desk's first tables, with a running play's type
// and a portion still owed.
const char* kTo6 = R"(
CREATE TABLE IF NOT EXISTS play_console_type (record_id INTEGER NOT NULL, console_type TEXT NOT NULL, PRIMARY KEY (record_id));
CREATE TABLE IF NOT EXISTS owed_portion (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, owed_at INTEGER NOT NULL, record_id INTEGER NOT NULL, console TEXT NOT NULL, console_type TEXT NOT NULL, user TEXT NOT NULL, portion INTEGER NOT NULL, multiplayer INTEGER NOT NULL CHECK (multiplayer IN (0, 1)), mic_support INTEGER NOT NULL CHECK (mic_support IN (0, 1)), reason TEXT NOT NULL DEFAULT '', charged_at INTEGER NOT NULL DEFAULT 0, charged_amount REAL NOT NULL DEFAULT 0.0);
CREATE INDEX IF NOT EXISTS owed_portion_uncharged ON owed_portion (owed_at) WHERE charged_at = 0;
INSERT INTO play_console_type VALUES (2, 'PS5');
INSERT INTO owed_portion VALUES (1, 1700003000, 3, 'PS 2', 'PS5', 'Esi', 1800, 0, 0, 'Invalid double', 0, 0.0);
PRAGMA user_version = 6;
)";
// Version 7, as a version-7 program left it: the books with a charge, a balance change and a shift.
const char* kTo7 = R"(
CREATE TABLE IF NOT EXISTS charge_item (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, charged_at INTEGER NOT NULL, day TEXT NOT NULL, record_id INTEGER NOT NULL, console TEXT NOT NULL, console_type TEXT NOT NULL, user TEXT NOT NULL, attendant TEXT NOT NULL, portion_seconds INTEGER NOT NULL, amount REAL NOT NULL, kind TEXT NOT NULL, shift_id INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS balance_change (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, changed_at INTEGER NOT NULL, customer_id INTEGER NOT NULL, customer TEXT NOT NULL, attendant TEXT NOT NULL, kind TEXT NOT NULL, amount REAL NOT NULL, balance_before TEXT NOT NULL, balance_after TEXT NOT NULL, shift_id INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS shift (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, attendant_id INTEGER NOT NULL, attendant TEXT NOT NULL, opened_at INTEGER NOT NULL, opening_float REAL NOT NULL, ended_at INTEGER NOT NULL DEFAULT 0, closed_at INTEGER NOT NULL DEFAULT 0, counted_cash REAL NOT NULL DEFAULT 0.0);
INSERT INTO shift VALUES (1, 1, 'Kofi', 1699990000, 50.0, 0, 0, 0.0);
INSERT INTO charge_item VALUES (1, 1700003600, 'November 14, 2023', 4, 'PS 2', 'PS5', 'Yaw', 'Kofi', 3600, 11.0, 'Time up', 1);
INSERT INTO balance_change VALUES (1, 1700004000, 1, 'Ama', 'Kofi', 'Pay', 5.0, '00.00', '5.0', 1);
PRAGMA user_version = 7;
)";

QStringList columnsOf(LocalDatabase& db, const QString& table)
{
    QStringList names;
    const auto rows = db.connection()->query(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
    for (const auto& row : *rows)
        names << std::get<QString>(row.first());
    return names;
}

// A console name as a list shows it.
struct NameLine {
    // This is the paging key. NameFeed::pageQuery begins at id > 0 and continues after the last
    // line's id, so a select given to the feed needs distinct ids above zero; a row with id -1
    // would not be listed.
    qint64 id = 0;
    QString name;
    bool operator==(const NameLine&) const = default;
    // Reads by position. That holds whatever the column order in a test's select, because
    // pageQuery wraps the select in an outer SELECT id, name.
    static NameLine fromRow(const sql::Statement& st, const NameLine*) { return {st.columnInt(0), st.columnText(1)}; }
};

// A list over whatever select of (id, name) a test gives it, paged by id.
class NameFeed final : public RowFeed<NameLine> {
public:
    // The table name ties the feed to console: after a write to that table through the
    // LocalDatabase the list reads again, which readingConnectionRetriesOpening depends on.
    NameFeed(LocalDatabase& db, ReadWorker& reader) : RowFeed(db, reader, QStringLiteral("console"), nullptr) {}
    void setSource(const QString& select, const QList<sql::Value>& args = {})
    {
        // The new select has to be stored before restart(), because the first page of the new run
        // is built by pageQuery from m_source.
        m_source = {select, args};
        restart();
    }

private:
    // Zero does not mean an empty list: with it the tests expect their two or three consoles to be
    // listed in full.
    int rowCap() const override { return 0; }
    // Pages by key instead of by offset: a page starts after the id of the last line held, so rows
    // inserted or removed earlier in the list do not shift it. With a last line of id 2 and a
    // limit of 50, the outer query becomes WHERE id > ? ORDER BY id LIMIT 50, with 2 bound to the
    // placeholder. A null after asks for the first page.
    PageQuery pageQuery(const NameLine* after, int limit) const override
    {
        // The limit is filled in by a second arg() call, which scans text that already contains
        // the select. A select passed to setSource must therefore hold no markers of its own such
        // as %1.
        PageQuery q {QStringLiteral("SELECT id, name FROM (%1) WHERE id > ? ORDER BY id LIMIT %2").arg(m_source.sql).arg(limit),
                     m_source.args};
        // The id goes last because its placeholder stands after those inside the wrapped select.
        // For the pattern '^ps' on the first page the bound values are '^ps' and then 0.
        q.args << (after ? after->id : qint64(0));
        return q;
    }

    // The default lets a feed list the console table as soon as it is built; the feed tests wait
    // for that first answer, or its failure, before they change the source.
    PageQuery m_source {QStringLiteral("SELECT id, name FROM console"), {}};
};

QStringList namesOf(const NameFeed& feed)
{
    QStringList names;
    for (const NameLine& line : feed.lines())
        names << line.name;
    return names;
}

} // namespace

// Qt Test calls the private slots one after another on a single object, and runs a slot that has a
// _data partner once per row of it. Fields therefore outlive a single test, which is why paths are
// numbered and the large file can be kept.
class TestDb : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Counted up before use, so the first path is db1.sqlite and no path is handed out twice.
    // Tests thus do not meet the -wal or -shm files of an earlier one.
    int m_n = 0;
    // Only names a path and creates nothing. readingConnectionRetriesOpening relies on the file
    // being absent at first.
    QString freshPath() { return m_dir.filePath(QStringLiteral("db%1.sqlite").arg(++m_n)); }
    // Path of the large file, empty until it was built completely. After a failed attempt it stays
    // empty, so the next caller tries again with a new path.
    QString m_manyNames;

    // A file with 10,000 consoles named like "aaa…a!42": 35 letters a, then a letter that ends every
    // run of them. Made once for the tests that need it.
    QString manyNames()
    {
        if (!m_manyNames.isEmpty())
            return m_manyNames;
        const QString path = freshPath();
        LocalDatabase db(path);
        if (!db.open())
            return {};
        // The recursive table n counts from 1 to 10000 inside SQLite, so a single statement, and
        // with it a single commit, writes the rows. The 35 letters are bound once and printf
        // appends the number. In the empty table the ids also run from 1 to 10000, which lets a
        // pattern test pick exactly 50 names with id <= 50.
        const auto inserted = db.connection()->run(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
            "INSERT INTO console (name, added_date, status, console_type) "
            "SELECT printf('%s!%d', ?, i), 1700000000, 'Free', 'Default' FROM n"),
            {QString(35, QLatin1Char('a'))});
        // The path is kept only if the full 10000 rows went in, because the expected counts of the
        // pattern tests depend on that number.
        if (inserted && *inserted == 10000)
            m_manyNames = path;
        return m_manyNames;
    }

private slots:
    void createStatements()
    {
        // The first argument ends up as the default of timer.password and the second as the
        // default of added_date in user and online_user. The apostrophe is there on purpose: the
        // statement for timer has to show it doubled, as 'it''s', or the SQL would end early.
        const auto tables = schema::tables(QStringLiteral("it's"), 1700000000);
        QStringList names;
        for (const auto& t : tables)
            names << t.name;
        QCOMPARE(names, (QStringList{"console", "console_type", "financial", "record", "timer", "user", "online_user"}));
        QCOMPARE(tables.at(0).createStatement(),
                 QStringLiteral("CREATE TABLE IF NOT EXISTS console (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, "
                                "added_date INTEGER NOT NULL, status TEXT NOT NULL, console_type TEXT NOT NULL);"));
        // A new file puts multiplayer before microphone, while kTo3 appends them the other way
        // round; record likewise has time_cost before deleted here and last in kTo5. Code that
        // reads these tables must go by column name, since the position depends on how the file
        // came to be.
        QCOMPARE(tables.at(1).createStatement(),
                 QStringLiteral("CREATE TABLE IF NOT EXISTS console_type (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, "
                                "added_date INTEGER NOT NULL, thirty_minute TEXT NOT NULL, noble TEXT NOT NULL, uprising TEXT NOT NULL, "
                                "worrier TEXT NOT NULL, master_chief TEXT NOT NULL, predator TEXT NOT NULL, multiplayer TEXT NOT NULL "
                                "DEFAULT '0.0', microphone TEXT NOT NULL DEFAULT '0.0');"));
        QCOMPARE(tables.at(2).createStatement(),
                 QStringLiteral("CREATE TABLE IF NOT EXISTS financial (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, money TEXT NOT NULL, "
                                "date TEXT NOT NULL);"));
        QCOMPARE(tables.at(3).createStatement(),
                 QStringLiteral(
                     "CREATE TABLE IF NOT EXISTS record (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, user TEXT NOT NULL, console TEXT NOT NULL, "
                     "time_remaining INTEGER NOT NULL, time_purchased INTEGER NOT NULL, start_time INTEGER NOT NULL, end_time INTEGER NOT NULL, "
                     "can_delete_record INTEGER NOT NULL CHECK (can_delete_record IN (0, 1)), timer TEXT NOT NULL, time_purchased_list TEXT NOT NULL, "
                     "multiplayer INTEGER NOT NULL CHECK (multiplayer IN (0, 1)), mic_support INTEGER NOT NULL CHECK (mic_support IN (0, 1)), "
                     "time_paused INTEGER NOT NULL CHECK (time_paused IN (0, 1)), time_up INTEGER NOT NULL CHECK (time_up IN (0, 1)), "
                     "money_added INTEGER NOT NULL CHECK (money_added IN (0, 1)), bonus INTEGER NOT NULL DEFAULT 0 CHECK (bonus IN (0, 1)), "
                     "time_cost REAL NOT NULL DEFAULT 0.0, deleted INTEGER NOT NULL DEFAULT 0 CHECK (deleted IN (0, 1)), "
                     "uid TEXT NOT NULL DEFAULT '', photo_url TEXT NOT NULL DEFAULT '');"));
        QCOMPARE(tables.at(4).createStatement(),
                 QStringLiteral("CREATE TABLE IF NOT EXISTS timer (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, "
                                "added_date INTEGER NOT NULL, password TEXT NOT NULL DEFAULT 'it''s');"));
        QCOMPARE(tables.at(5).createStatement(),
                 QStringLiteral("CREATE TABLE IF NOT EXISTS user (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, "
                                "added_date INTEGER NOT NULL DEFAULT 1700000000, play_time INTEGER NOT NULL DEFAULT 0, owning TEXT NOT NULL "
                                "DEFAULT '00.00');"));
        QCOMPARE(tables.at(6).createStatement(),
                 QStringLiteral("CREATE TABLE IF NOT EXISTS online_user (uid TEXT NOT NULL, name TEXT NOT NULL, email TEXT NOT NULL, "
                                "photo_url TEXT NOT NULL, added_date INTEGER NOT NULL DEFAULT 1700000000, play_time INTEGER NOT NULL DEFAULT 0, "
                                "point INTEGER NOT NULL DEFAULT 0, owning TEXT NOT NULL DEFAULT '00.00', PRIMARY KEY (uid));"));
        // Added columns are written from the same declaration as new tables, so the type and
        // default match those in the CREATE statement above.
        QCOMPARE(schema::addColumnStatement(tables.at(3), u"time_cost"),
                 QStringLiteral("ALTER TABLE record ADD COLUMN time_cost REAL NOT NULL DEFAULT 0.0;"));
        // A reserved word and a name with a space are the two cases in which an unquoted name
        // would break the SQL.
        QCOMPARE(schema::quoteIdentifier(QStringLiteral("order")), QStringLiteral("\"order\""));
        QCOMPARE(schema::quoteIdentifier(QStringLiteral("a b")), QStringLiteral("\"a b\""));
    }

    void upgrades_data()
    {
        QTest::addColumn<int>("from");
        // Version 1 has no step of its own: a file whose tables are those of version 2 is upgraded as one.
        QTest::newRow("from 1") << 1;
        // Each number is the version the file has before LocalDatabase opens it, so an upgrade
        // starts at every step, and the row from 2 passes through all of them in one opening.
        QTest::newRow("from 2") << 2;
        QTest::newRow("from 3") << 3;
        QTest::newRow("from 4") << 4;
        QTest::newRow("from 5") << 5;
        QTest::newRow("from 6") << 6;
        QTest::newRow("from 7") << 7;
    }
    void upgrades()
    {
        // Builds the file by running the scripts up to the wanted version: from 4 means kVersion2,
        // kTo3 and kTo4. Version 1 is made by setting the number back after the version-2 tables
        // exist. The checks that follow are the same whatever the starting point.
        QFETCH(int, from);
        const QString path = freshPath();
        rawExec(path, QString::fromLatin1(kVersion2));
        if (from == 1)
            rawExec(path, QStringLiteral("PRAGMA user_version = 1;"));
        if (from >= 3)
            rawExec(path, QString::fromLatin1(kTo3));
        if (from >= 4)
            rawExec(path, QString::fromLatin1(kTo4));
        if (from >= 5)
            rawExec(path, QString::fromLatin1(kTo5));
        if (from >= 6)
            rawExec(path, QString::fromLatin1(kTo6));
        if (from >= 7)
            rawExec(path, QString::fromLatin1(kTo7));

        LocalDatabase db(path);
        QVERIFY(db.open());
        QCOMPARE(std::get<qint64>(db.connection()->query(QStringLiteral("PRAGMA user_version"))->first().first()),
                 qint64(schema::kVersion));
        QVERIFY2(db.missingSchema().isEmpty(), qPrintable(db.missingSchema().join(u',')));
        // Every current column is there exactly once, in table order.
        for (const auto& t : schema::buildTables(0) + schema::deskTables()) {
            QStringList expected;
            for (const auto& c : t.columns)
                expected << c.name;
            QStringList actual = columnsOf(db, t.name);
            // Turning the names into a set drops repeats, so a column that was added twice makes
            // the sizes differ.
            QCOMPARE(QSet<QString>(actual.begin(), actual.end()).size(), actual.size());
            // Both lists are sorted because files from version 3 on hold some added columns in
            // another order than a new file. What is compared is which columns exist, not where
            // they stand.
            std::sort(actual.begin(), actual.end());
            std::sort(expected.begin(), expected.end());
            QCOMPARE(actual, expected);
        }
        // Rows are kept and new columns carry their defaults.
        const auto record = db.getSingle<RecordData>(Query::filter(QStringLiteral("id = 1")));
        QVERIFY2(record.ok(), qPrintable(record.error()));
        QCOMPARE(record->user, QStringLiteral("Ama"));
        // Ama's row was written before time_cost, deleted and uid existed, so the values read here
        // can only come from the defaults of the added columns.
        QCOMPARE(record->timeCost, 0.0);
        QCOMPARE(record->deleted, false);
        QCOMPARE(record->uid, QString());
        const auto type = db.getSingle<ConsoleTypeData>(Query::filter(QStringLiteral("id = 1")));
        QCOMPARE(type->predator, QStringLiteral("55"));
        QCOMPARE(type->multiplayer, QStringLiteral("0.0"));
        const auto timer = db.getSingle<TimerData>(Query::filter(QStringLiteral("id = 1")));
        QCOMPARE(timer->name, QStringLiteral("Kofi"));
        // Only presence is checked, because the origin differs: from version 4 on the file already
        // carries the default of kTo4, while below that the upgrade adds the column itself.
        QVERIFY(!timer->password.isEmpty());
        // Opening again changes nothing.
        LocalDatabase again(path);
        // The first connection is still open here, so this also covers a second one on an already
        // upgraded file. The count below is 1 for Ama alone, or 4 once kTo5 has added Kwame, Esi
        // and Yaw.
        QVERIFY(again.open());
        QCOMPARE(again.get<RecordData>()->size(), from >= 5 ? 4 : 1);
    }

    // The steps from 5, 6 and 7 only add the desk's own tables: every table, column, index and row of
    // the version found is exactly as it was, and from 5 the plays running or paused then keep their
    // console's type.
    void upgradeKeepsWhatWasThere_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<QStringList>("kept");  // the tables whose rows are compared
        QTest::addColumn<QStringList>("added"); // the names of the objects the upgrade adds
        const QStringList version5 = {"console", "console_type", "financial", "record", "timer", "user", "online_user"};
        // SQLite makes an index of its own for a primary key that is not the rowid, names it
        // sqlite_autoindex_<table>_1 and lists it in sqlite_master. Such names have to be among
        // the added ones, or the snapshot after the upgrade would show an extra line.
        const QStringList reportParts = QStringList{"report_partial", "sqlite_autoindex_report_partial_1"}
            + schema::triggerNames();
        const QStringList books = QStringList{"charge_item", "balance_change", "shift", "charge_item_by_time",
                                              "charge_item_by_record", "charge_item_by_shift", "balance_change_by_time",
                                              "balance_change_by_customer", "balance_change_by_shift",
                                              "shift_by_opening", "shift_current"}
            + reportParts;
        QTest::newRow("from 5") << 5 << version5
                                << QStringList{"play_console_type", "owed_portion", "owed_portion_uncharged",
                                               "sqlite_autoindex_play_console_type_1"} + books;
        // A file from version 6 already has the two desk tables, so they move from the added side
        // to the kept side and their rows are compared as well. The row for version 7 does the
        // same with the books.
        QTest::newRow("from 6") << 6 << version5 + QStringList{"play_console_type", "owed_portion"} << books;
        QTest::newRow("from 7") << 7
                                << version5
                + QStringList{"play_console_type", "owed_portion", "charge_item", "balance_change", "shift"}
                                << reportParts;
    }
    void upgradeKeepsWhatWasThere()
    {
        QFETCH(int, from);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, added);
        const QString path = freshPath();
        // The scripts are joined and run in one go; version 5 is the lowest start tested here, so
        // the first four are needed in every case.
        QString script = QString::fromLatin1(kVersion2) + QString::fromLatin1(kTo3) + QString::fromLatin1(kTo4)
            + QString::fromLatin1(kTo5);
        if (from >= 6)
            script += QString::fromLatin1(kTo6);
        if (from >= 7)
            script += QString::fromLatin1(kTo7);
        rawExec(path, script);
        QStringList earlierIndexes;
        // The scripts leave out most indexes. Every declared index that the upgrade is not
        // expected to add is created beforehand, so the file looks as its own version would have
        // left it. The name is searched with a space on either side, so that shift is not found
        // inside charge_item_by_shift.
        for (const QString& index : schema::indexStatements())
            if (std::none_of(added.cbegin(), added.cend(), [&](const QString& name) { return index.contains(u' ' + name + u' '); }))
                earlierIndexes << index;
        rawExec(path, earlierIndexes.join(u' '));
        // The schema text of every object and every row of every kept table, as SQLite reads them.
        auto snapshot = [&](const QString& file) {
            // The plain C API is used so that the comparison does not pass through the classes
            // being tested. Errors are not reported here; the size check on the first snapshot
            // covers that.
            sqlite3* raw = nullptr;
            sqlite3_open(file.toUtf8().constData(), &raw);
            QStringList lines;
            // The lambda captures nothing, which is what lets it convert to the C function pointer
            // sqlite3_exec expects; the list to fill comes in through the void pointer instead.
            // Returning 0 tells SQLite to go on with the next row.
            auto collect = [](void* out, int n, char** values, char**) {
                QStringList cells;
                for (int i = 0; i < n; ++i)
                    cells << (values[i] ? QString::fromUtf8(values[i]) : QStringLiteral("NULL"));
                // Cells are joined with a bar, and a null appears as the word NULL. Nulls do
                // occur: the sql column of an automatic index is null in sqlite_master.
                static_cast<QStringList*>(out)->append(cells.join(u'|'));
                return 0;
            };
            QStringList quoted;
            for (const QString& name : added)
                quoted << schema::textLiteral(name);
            // Leaving out the expected additions makes the lists from before and after comparable.
            // An object that is added but not named in the test's data therefore shows up as a
            // difference.
            sqlite3_exec(raw, QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master WHERE name NOT IN (%1) "
                                             "ORDER BY name").arg(quoted.join(u',')).toUtf8().constData(),
                         collect, &lines, nullptr);
            // Ordering by rowid gives the same sequence in both snapshots even if the upgrade adds
            // an index that SQLite might otherwise read the table through.
            for (const QString& table : kept)
                sqlite3_exec(raw, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table).toUtf8().constData(), collect,
                             &lines, nullptr);
            sqlite3_close(raw);
            return lines;
        };
        const QStringList before = snapshot(path);
        // Two empty lists would be equal too. Asking for more than 20 lines shows that the
        // snapshot really read the schema and the rows before it serves as the reference.
        QVERIFY(before.size() > 20);
        {
            // The inner scope closes the database before the second snapshot is taken, so the
            // comparison sees the file as the upgrade left it behind.
            LocalDatabase db(path);
            QVERIFY(db.open());
            QVERIFY2(db.missingSchema().isEmpty(), qPrintable(db.missingSchema().join(u',')));
            if (from == 5) {
                // Kwame runs and Esi is paused on PS 2; Yaw's play is finished.
                const auto types = db.connection()->query(
                    QStringLiteral("SELECT record_id, console_type FROM play_console_type ORDER BY record_id"));
                QVERIFY(types.ok());
                // Records 2 and 3 are expected: Kwame's play has neither flag set and Esi's has
                // time_paused = 1. Yaw's has time_up = 1 and is left out. The type PS5 comes from
                // the console row named PS 2, as the record itself holds only the console's name.
                QCOMPARE(types->size(), 2);
                QCOMPARE(std::get<qint64>(types->at(0).at(0)), qint64(2));
                QCOMPARE(std::get<QString>(types->at(0).at(1)), QStringLiteral("PS5"));
                QCOMPARE(std::get<qint64>(types->at(1).at(0)), qint64(3));
            }
            // The books start empty: days before the upgrade have no itemised charges. From 7 they
            // are kept, and no report's parts are stored yet.
            for (const char* table : {"owed_portion", "charge_item", "balance_change", "shift", "report_partial"}) {
                const bool owed = QLatin1String(table) == QLatin1String("owed_portion");
                const bool parts = QLatin1String(table) == QLatin1String("report_partial");
                // From 5 this gives 0 for each table. From 6 it gives 1 for owed_portion, the row
                // of kTo6, and 0 for the rest. From 7 it gives 1 for the first four tables and 0
                // for report_partial.
                const qint64 expected = (from == 6 && owed) || (from == 7 && !parts) ? 1 : 0;
                QCOMPARE(std::get<qint64>(db.connection()
                                              ->query(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table)))
                                              ->first()
                                              .first()),
                         expected);
            }
        }
        QCOMPARE(snapshot(path), before);
    }

    void unusableFilesAreLeftAlone_data()
    {
        QTest::addColumn<QByteArray>("content"); // written as it is when not empty
        QTest::addColumn<QString>("sql");        // else run on a new file
        QTest::addColumn<QString>("reason");
        const QString version2 = QString::fromLatin1(kVersion2);
        const QString asVersion1 = QStringLiteral("PRAGMA user_version = 1;");
        QTest::newRow("not a database") << QByteArray("this is a text file, not a database\n") << QString() << "not a database";
        // The number is computed from schema::kVersion, so the case stays one step ahead when the
        // schema gets a new version.
        QTest::newRow("newer version") << QByteArray()
                                       << QStringLiteral("CREATE TABLE console (id INTEGER); PRAGMA user_version = %1;")
                                              .arg(schema::kVersion + 1)
                                       << "newer version";
        QTest::newRow("unknown version") << QByteArray() << "CREATE TABLE console (id INTEGER); PRAGMA user_version = -3;"
                                         << "version -3 is unknown";
        QTest::newRow("version 1, other tables") << QByteArray() << "CREATE TABLE console (id INTEGER); PRAGMA user_version = 1;"
                                                 << "database version 1";
        // Version 1 is accepted only if its tables are those of version 2. This file differs from
        // an acceptable one by a single table and the next by a single column, which shows that
        // the comparison looks at both.
        QTest::newRow("version 1, a table missing") << QByteArray() << version2 + QStringLiteral("DROP TABLE financial;") + asVersion1
                                                    << "database version 1";
        QTest::newRow("version 1, a column missing")
            << QByteArray() << version2 + QStringLiteral("ALTER TABLE user DROP COLUMN play_time;") + asVersion1
            << "database version 1";
        // The version-2 step would add these columns a second time.
        QTest::newRow("version 1 with the columns of version 3")
            << QByteArray() << version2 + QString::fromLatin1(kTo3) + asVersion1 << "database version 1";
    }
    void unusableFilesAreLeftAlone()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, sql);
        QFETCH(QString, reason);
        const QString path = freshPath();
        if (content.isEmpty()) {
            rawExec(path, sql);
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        // The hash is taken before LocalDatabase touches the file. It covers the file header as
        // well, so a changed user_version or a switch of journal mode would be noticed, not just
        // changed rows.
        const QByteArray before = fileHash(path);
        LocalDatabase db(path);
        const Status s = db.open();
        QVERIFY(!s.ok());
        // The message has to name both the file and the cause, so that whoever reads it knows
        // which file was refused and why.
        QVERIFY2(s.error().contains(path) && s.error().contains(reason), qPrintable(s.error()));
        QVERIFY(!db.get<ConsoleData>().ok()); // every query fails with it
        QCOMPARE(fileHash(path), before);
    }

    // A file that lost tables or columns, or whose pages are damaged, is found out and said; reads
    // that fail because of the file are announced, those of a bad search pattern are not.
    void damageIsFoundAndTold()
    {
        const QString path = freshPath();
        {
            LocalDatabase db(path);
            QVERIFY(db.open());
            QVERIFY(db.missingSchema().isEmpty());
            QVERIFY(!db.isReadOnly());
        }
        // An empty text means that no problem was found. The check takes a path and runs here
        // after the connection above was closed.
        QCOMPARE(LocalDatabase::integrityProblem(path), QString());
        rawExec(path, QStringLiteral("DROP TABLE console; ALTER TABLE record DROP COLUMN time_cost;"));
        LocalDatabase db(path);
        // Opening still succeeds when parts are missing: the file has the current version number,
        // so no upgrade step runs and the gaps are reported by missingSchema instead of being
        // filled in.
        QVERIFY(db.open());
        QCOMPARE(db.missingSchema(), (QStringList{QStringLiteral("table console"), QStringLiteral("column time_cost of table record")}));
        // The spy has to be in place before the failing read, because it records only signals sent
        // after it was made.
        QSignalSpy failed(&db, &LocalDatabase::queryFailed);
        QVERIFY(!db.get<ConsoleData>().ok());
        QCOMPARE(failed.size(), 1);
        QVERIFY(failed.first().first().toString().contains(QStringLiteral("console")));
        // A row is needed for the pattern to matter: SQLite calls the REGEXP function while it
        // looks at rows, so on an empty table the unbalanced bracket would go unnoticed and the
        // query would succeed.
        FinancialCompanion day;
        day.money = QStringLiteral("40.0");
        day.date = QStringLiteral("December 15, 2026");
        QVERIFY(db.insert(day).ok());
        QVERIFY(!db.get<FinancialData>(Query::filter(QStringLiteral("date REGEXP ?"), {QStringLiteral("(")})).ok());
        QCOMPARE(failed.size(), 1); // the typed pattern's fault, said where it was typed

        // Damaged pages: the quick check names the fault.
        const QString broken = freshPath();
        {
            LocalDatabase fresh(broken);
            QVERIFY(fresh.open());
            // 300 rows make the file grow past the four pages that are required below. The date is
            // plain text to the table, so a day number such as 299 is accepted.
            for (int i = 0; i < 300; ++i) {
                FinancialCompanion f;
                f.money = QStringLiteral("40.0");
                f.date = QStringLiteral("December %1, 2026").arg(i);
                QVERIFY(fresh.insert(f).ok());
            }
        }
        // Moves what the write-ahead log may still hold into the main file and empties the log.
        // Otherwise intact copies of pages in the log could be read in place of the bytes
        // overwritten below.
        rawExec(broken, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);"));
        {
            QFile f(broken);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.size() > 4 * 4096);
            // The arithmetic counts on pages of 4096 bytes. In a file of 40960 bytes the last page
            // starts at 36864, writing starts at 36872 and ends before 38872, so the file keeps
            // its length and the damage stays within one page.
            f.seek(f.size() - 4096 + 8); // inside the last page, past its header
            f.write(QByteArray(2000, '\xff'));
        }
        // The inner scope has closed the QFile by now, which writes out its buffer, so the check
        // reads the damaged bytes.
        QVERIFY(!LocalDatabase::integrityProblem(broken).isEmpty());
    }

    // A file that cannot be written still opens, for reading, and says so.
    void readOnlyFileIsTold()
    {
        if (::geteuid() == 0)
            QSKIP("file permissions do not bind the superuser");
        const QString path = freshPath();
        {
            // The first opening creates the tables while writing is still allowed; the second one
            // below then finds nothing it would have to write.
            LocalDatabase db(path);
            QVERIFY(db.open());
        }
        // Permissions count when a file is opened, so they are changed between the two
        // connections. The companion files may not exist, and the result of setPermissions is
        // ignored for that reason.
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::setPermissions(path + suffix, QFileDevice::ReadOwner);
        LocalDatabase db(path);
        QVERIFY(db.open());
        QVERIFY(db.isReadOnly());
        // Reading works and finds no attendants, since opening creates tables but does not seed
        // them. The insert below has to come back as a failed result.
        QCOMPARE(db.get<TimerData>()->size(), 0);
        FinancialCompanion f;
        f.money = QStringLiteral("40.0");
        f.date = QStringLiteral("December 15, 2026");
        QVERIFY(!db.insert(f).ok());
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::setPermissions(path + suffix, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void twoConnectionsOpenAFreshFileAtOnce()
    {
        // Whether the two threads really collide depends on timing, so the race is repeated five
        // times, each on a file that does not exist yet.
        for (int round = 0; round < 5; ++round) {
            const QString path = freshPath();
            // Both threads may count a failure at the same moment, hence the atomic. The number is
            // read after both have been joined.
            std::atomic<int> failures = 0;
            // Each thread builds its own LocalDatabase and clock inside the lambda, so the two
            // share nothing but the file and the counter.
            auto openAndSeed = [&] {
                LocalDatabase db(path);
                SystemClock clock;
                if (!seedDatabase(db, clock))
                    ++failures;
            };
            std::thread a(openAndSeed);
            std::thread b(openAndSeed);
            a.join();
            b.join();
            QCOMPARE(failures.load(), 0);
            LocalDatabase db(path);
            // One row per table shows that the slower thread found the other's seed rows and added
            // none of its own.
            QCOMPARE(db.get<ConsoleTypeData>()->size(), 1);
            QCOMPARE(db.get<UserData>()->size(), 1);
            QCOMPARE(db.get<TimerData>()->size(), 1);
            // 20 is the 15 columns of version 2 plus bonus, time_cost, deleted, uid and photo_url;
            // two openings at once must not create or extend the table differently.
            QCOMPARE(columnsOf(db, QStringLiteral("record")).size(), 20);
        }
    }

    void insertValidationAndStorage()
    {
        LocalDatabase db(freshPath());
        // Only the name is set. The other fields are absent, which is not the same as null: an
        // absent column without a default is refused with the first message, an explicit null with
        // the second.
        ConsoleCompanion missing;
        missing.name = QStringLiteral("PS 1");
        QCOMPARE(db.insert(missing).error(), QStringLiteral("This value was required, but isn't present"));
        // std::monostate stands for SQL NULL here. insertValues takes bare column names and
        // values, so a null can be passed that a typed companion's text field would not show as
        // plainly.
        QCOMPARE(db.insertValues(QStringLiteral("financial"), {{QStringLiteral("money"), std::monostate()}, {QStringLiteral("date"), QStringLiteral("x")}},
                                 InsertMode::Plain)
                     .error(),
                 QStringLiteral("This column is not nullable and doesn't have a default value. Null fields thus can't be inserted."));

        // A customer inserted without a date gets the moment its table was created.
        UserCompanion user;
        user.name = QStringLiteral("Esi");
        // The name is enough, because added_date, play_time and owning have defaults in the user
        // table.
        const auto id = db.insert(user);
        QVERIFY(id.ok());
        const auto row = db.getSingle<UserData>(Query::filter(QStringLiteral("id = ?"), {*id}));
        QCOMPARE(row->owning, QStringLiteral("00.00"));
        QVERIFY(qAbs(row->addedDate.secondsSinceEpoch() - QDateTime::currentSecsSinceEpoch()) < 60);

        // Fractions of a second are lost on write, so the record read back differs from the one written.
        ConsoleCompanion c;
        c.name = QStringLiteral("PS 2");
        // Of the 1,714,572,187,123,456 microseconds the column keeps 1,714,572,187 whole seconds;
        // the remaining 0.123456 s is cut off. Code that compares a record it wrote with the one
        // it reads back has to allow for that.
        c.addedDate = DateTime::fromMicroseconds(1'714'572'187'123'456);
        c.status = QStringLiteral("Free");
        c.consoleType = QStringLiteral("Default");
        const auto cid = db.insert(c);
        const auto read1 = db.getSingle<ConsoleData>(Query::filter(QStringLiteral("id = ?"), {*cid}));
        const auto read2 = db.getSingle<ConsoleData>(Query::filter(QStringLiteral("id = ?"), {*cid}));
        QCOMPARE(read1->addedDate, DateTime::fromSeconds(1'714'572'187));
        // Two separate reads of one row must be equal and hash alike, so equality goes by field
        // values and not by object.
        QVERIFY(read1.value() == read2.value());
        QCOMPARE(qHash(read1.value()), qHash(read2.value()));
        // A copy of the stored row with the original date put back: the fraction of a second is
        // the sole difference, and it is enough to make the records unequal.
        ConsoleData written = read1.value();
        written.addedDate = *c.addedDate;
        QVERIFY(!(written == read1.value()));

        // Truth values are guarded by their CHECK constraints.
        QVERIFY(!db.connection()->run(QStringLiteral("INSERT INTO record (user, console, time_remaining, time_purchased, start_time, end_time, "
                                                     "can_delete_record, timer, time_purchased_list, multiplayer, mic_support, time_paused, time_up, "
                                                     "money_added) VALUES ('a','b',0,0,0,0,2,'t','',0,0,0,0,0)"))
                     .ok());
        // An empty change set leaves the row alone.
        QCOMPARE(db.update(ConsoleCompanion{}, QStringLiteral("id = ?"), {*cid}).value(), 0);
        // The count of 0 above does not prove that the columns survived, so the row is read again
        // and its name compared.
        QCOMPARE(db.getSingle<ConsoleData>(Query::filter(QStringLiteral("id = ?"), {*cid}))->name, QStringLiteral("PS 2"));
        // get-single wants exactly one row.
        QVERIFY(!db.getSingle<ConsoleData>(Query::filter(QStringLiteral("id = -99"))).ok());
    }

    void textAndJsonForms()
    {
        // The text form prints local time, so the zone is set to make 14:03:07 independent of the
        // machine. The variable belongs to the process and stays set for the tests that run after
        // this one.
        qputenv("TZ", "Africa/Accra");
        // Makes the C library read the changed TZ variable before a local time is worked out.
        tzset();
        ConsoleData c{3, QStringLiteral("PS 2"), DateTime::fromLocal(2024, 5, 1, 14, 3, 7), QStringLiteral("Free"), QStringLiteral("Default")};
        QCOMPARE(toText(c), QStringLiteral("ConsoleData(id: 3, name: PS 2, addedDate: 2024-05-01 14:03:07.000, status: Free, consoleType: Default)"));
        ConsoleCompanion cc;
        cc.id = 3;
        cc.status = QStringLiteral("Busy");
        // Absent fields are printed as such, so a change set in a log shows which columns it would
        // write: here id and status.
        QCOMPARE(toText(cc), QStringLiteral("ConsoleCompanion(id: Value(3), name: Value.absent(), addedDate: Value.absent(), "
                                            "status: Value(Busy), consoleType: Value.absent())"));
        RecordData r;
        // A whole number in a real column has to be printed as 25.0, with its decimal, and not as
        // 25.
        r.timeCost = 25;
        r.bonus = true;
        QVERIFY(toText(r).contains(QStringLiteral("bonus: true, timeCost: 25.0, deleted: false")));
        const QJsonObject json = toJson(c);
        // JSON carries the date in milliseconds, while the table stores seconds. The two numbers
        // for one date differ by a factor of 1000 and cannot be exchanged.
        QCOMPARE(json.value(u"addedDate").toInteger(), c.addedDate.millisecondsSinceEpoch());
        QCOMPARE(json.value(u"name").toString(), QStringLiteral("PS 2"));
        // QJsonObject holds its keys in sorted order, so the declared order of the fields can be
        // checked only on the text made by toJsonText.
        QCOMPARE(toJsonText(c), QStringLiteral("{\"id\":3,\"name\":\"PS 2\",\"addedDate\":%1,\"status\":\"Free\",\"consoleType\":\"Default\"}")
                                    .arg(c.addedDate.millisecondsSinceEpoch()));
        // The database names differ from the JSON names: added_date and console_type here,
        // addedDate and consoleType above.
        QCOMPARE(columnNames<ConsoleData>(), (QStringList{"id", "name", "added_date", "status", "console_type"}));
        // Change sets compare by the columns they present.
        ConsoleCompanion other = cc;
        QVERIFY(other == cc);
        other.name = QStringLiteral("x");
        QVERIFY(!(other == cc));
    }

    void regexpSearch()
    {
        LocalDatabase db(freshPath());
        for (const char* name : {"PS 5 Pro", "Xbox One", "ps4", "TV 1"}) {
            ConsoleCompanion c;
            c.name = QString::fromLatin1(name);
            c.addedDate = DateTime();
            c.status = QStringLiteral("Free");
            c.consoleType = QStringLiteral("Default");
            QVERIFY(db.insert(c).ok());
        }
        // A failed query is turned into the single entry "error", so an invalid pattern can be
        // told apart from a valid one that matches nothing. Ordering by id makes the result follow
        // the order of insertion.
        auto names = [&](const QString& pattern) {
            QStringList out;
            const auto rows = db.get<ConsoleData>(Query::filter(QStringLiteral("name REGEXP ?"), {pattern}).orderedBy(QStringLiteral("id")));
            if (!rows)
                return QStringList{QStringLiteral("error")};
            for (const auto& r : *rows)
                out << r.name;
            return out;
        };
        // The match ignores case and may begin anywhere in the name: "ps" finds both "PS 5 Pro"
        // and "ps4".
        QCOMPARE(names(QStringLiteral("ps")), (QStringList{"PS 5 Pro", "ps4"}));
        QCOMPARE(names(QStringLiteral("one$")), QStringList{"Xbox One"});
        QCOMPARE(names(QStringLiteral("(")), QStringList{"error"});
        // The pattern goes in as a bound value, so the quote in it cannot end the SQL. It is a
        // valid expression that occurs in no name, hence an empty list and not an error; the next
        // line still finds the four rows.
        QCOMPARE(names(QStringLiteral("'; DROP TABLE console; --")), QStringList());
        QCOMPARE(names(QString()).size(), 4);
    }

    // Searches run at every keystroke on the UI thread: whatever the pattern, a search of 10,000 names
    // answers quickly; a pattern too costly to match lists nothing, like an invalid one.
    // The bound on costly patterns counts the search engine's work, never time: the same pattern
    // over the same rows is always accepted or always refused, whatever else the statement or the
    // machine is doing (a loaded machine, a Debug build or the sanitizers only make it slower).
    void regexpWorkIsBounded_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("listed"); // -1: the query fails
        const QString byName = QStringLiteral("name REGEXP ?");
        // The names contain 35 letters a followed by "!", so $ cannot match after the run. A
        // backtracking engine could try every way to cut the run into groups, 2^34 or about 17
        // billion for 35 letters, before it gives up on a single name.
        QTest::newRow("nested plus") << "(a+)+$" << byName << -1;
        QTest::newRow("overlapping alternatives") << "(a|aa)+$" << byName << -1;
        QTest::newRow("words to the end") << "^(\\w+\\s?)*$" << byName << -1;
        // Just below the limit of one match on every name, but far too much work for all of them together.
        QTest::newRow("many dot-stars") << "(.*a){12}" << byName << -1;
        // The same work on a few names is fine.
        QTest::newRow("many dot-stars, few names") << "(.*a){12}"
                                                   << "id <= 50 AND name REGEXP ?" << 50;
        // PCRE accepts such settings at the start of a pattern. This one asks for a match limit of
        // 10,000,000, and the expected refusal shows that a pattern cannot raise the bound for
        // itself.
        QTest::newRow("lifting the limits") << "(*LIMIT_MATCH=10000000)(a+)+$" << byName << -1;
        // Switches off PCRE's just-in-time compiler for this pattern, so the bound has to hold for
        // the interpreter as well.
        QTest::newRow("without the compiler") << "(*NO_JIT)(a+)+$" << byName << -1;
        // Each name ends in "!" and digits, so all 10000 are listed: the bound must not stop an
        // ordinary search merely because the table is long.
        QTest::newRow("plain search") << "a!\\d+$" << byName << 10000;
        QTest::newRow("one name") << "!4242$" << byName << 1;
        // Slow work of the statement between the matches is not the pattern's.
        QTest::newRow("plain search in a slow statement")
            << "a!\\d+$"
            << "length(hex(zeroblob(8000 + id % 2))) > 0 AND name REGEXP ?" << 10000;
    }
    void regexpWorkIsBounded()
    {
        QFETCH(QString, pattern);
        // The condition's single placeholder takes the pattern. In the slow case the blob's size
        // depends on id % 2, so the text differs between rows and cannot be computed once for the
        // whole statement; hex turns 8000 bytes into 16000 characters per row.
        QFETCH(QString, where);
        QFETCH(int, listed);
        const QString path = manyNames();
        QVERIFY(!path.isEmpty());
        LocalDatabase db(path);
        for (int round = 0; round < 2; ++round) { // the budget starts again with every run
            const auto rows = db.get<ConsoleData>(Query::filter(where, {pattern}));
            // A failed query counts as -1, so a refusal cannot be mistaken for a search that found
            // 0 names.
            QCOMPARE(rows.ok() ? int(rows->size()) : -1, listed);
        }
        // The connection is fine afterwards.
        QCOMPARE(db.get<ConsoleData>(Query::filter(QStringLiteral("name REGEXP ?"), {QStringLiteral("!1$")}))->size(), 1);
    }

    void liveQueriesRedeliverAfterCommittedWrites()
    {
        LocalDatabase db(freshPath());
        // Stands in for a widget that owns a watch; the watch is bound to this object's lifetime.
        QObject screen;
        QList<int> deliveries;
        db.watch<FinancialData>(Query::all().orderedBy(QStringLiteral("id"), true), &screen,
                                [&](const Result<QList<FinancialData>>& r) { deliveries << (r.ok() ? int(r->size()) : -1); });
        // The first delivery, of the empty table, is awaited before anything is written. Otherwise
        // it could merge with the one for the inserts and the sequence would not begin with 0.
        QTRY_COMPARE(deliveries, QList<int>{0});

        FinancialCompanion f;
        f.money = QStringLiteral("10.0");
        f.date = QStringLiteral("December 16, 2026");
        QVERIFY(db.insert(f).ok());
        QVERIFY(db.insert(f).ok()); // two writes in one turn: one delivery
        QTRY_COMPARE(deliveries, (QList<int>{0, 2}));

        FinancialCompanion change;
        change.money = QStringLiteral("20.0");
        QVERIFY(db.update(change, QStringLiteral("id = 1")).ok());
        // The update leaves the number of rows at 2, so the number of deliveries is awaited
        // instead. Waiting here also keeps the update and the removal below from being merged into
        // one delivery.
        QTRY_COMPARE(deliveries.size(), 3);
        QVERIFY(db.remove(QStringLiteral("financial"), QStringLiteral("id = 2")).ok());
        QTRY_COMPARE(deliveries, (QList<int>{0, 2, 2, 1}));

        // A committed transaction delivers once; a rolled-back one not at all.
        QVERIFY(db.transaction([&] {
            (void)db.insert(f);
            (void)db.insert(f);
            // An empty Status means success and lets the transaction commit; one row was left, so
            // the two inserts make the next delivery 3.
            return Status();
        }));
        QTRY_COMPARE(deliveries, (QList<int>{0, 2, 2, 1, 3}));
        const Status failed = db.transaction([&] {
            (void)db.insert(f);
            // Returning a failure is how a body asks for its writes to be undone. The same message
            // comes back from transaction().
            return Status::failure(QStringLiteral("stop"));
        });
        QCOMPARE(failed.error(), QStringLiteral("stop"));
        // Deliveries come through the event loop, so it must run for a while before the unchanged
        // count means anything.
        QTest::qWait(20);
        QCOMPARE(deliveries.size(), 5);
        QCOMPARE(db.get<FinancialData>()->size(), 3);

        // Writes to another table do not disturb the watch; a watch ends with its owner.
        UserCompanion u;
        u.name = QStringLiteral("x");
        QVERIFY(db.insert(u).ok());
        QTest::qWait(20);
        QCOMPARE(deliveries.size(), 5);
    }

    // A list read on the reading connection: a newer select stops an older one that would never end
    // (the worker runs one job at a time, so the newer answer comes only if the older SQL was
    // interrupted), the older answer never shows, and the answer comes on the UI thread.
    void feedsAnswerTheNewestSelectOnly()
    {
        LocalDatabase db(freshPath());
        for (const char* name : {"PS 1", "PS 2", "Xbox"})
            QVERIFY(db.connection() && db.connection()->run(QStringLiteral("INSERT INTO console (name, added_date, status, "
                                                                           "console_type) VALUES (?, 0, 'Free', 'PS5')"),
                                                            {QString::fromLatin1(name)}));
        // The worker reads the file through its own connection, given only the path, so it sees
        // the rows because they were committed before.
        ReadWorker reader(db.path());
        NameFeed feed(db, reader);
        // Waiting for the default list first means that the counter connected below starts after
        // that answer and counts just those of the two later selects.
        QTRY_COMPARE(namesOf(feed), (QStringList {"PS 1", "PS 2", "Xbox"}));
        int replaced = 0;
        bool onUiThread = true;
        connect(&feed, &ListFeed::replaced, this, [&] {
            ++replaced;
            onUiThread = onUiThread && QThread::currentThread() == thread();
        });
        // i starts at 1 and only grows, so i < 0 holds for no row: the select produces nothing and
        // has no end of its own.
        feed.setSource(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                                      "SELECT i AS id, 'endless' AS name FROM n WHERE i < 0"));
        QTest::qWait(50); // the endless select is running
        feed.setSource(QStringLiteral("SELECT id, name FROM console WHERE name REGEXP ?"), {QStringLiteral("^ps")});
        QTRY_COMPARE(namesOf(feed), (QStringList {"PS 1", "PS 2"}));
        // Leaves time for a late answer of the interrupted select. If it came through, the counter
        // would reach 2.
        QTest::qWait(100);
        QCOMPARE(replaced, 1);
        QVERIFY(onUiThread);
        QVERIFY(!feed.reading());
    }

    // A read that fails: a search pattern that is no regular expression lists nothing, quietly;
    // a fault of the database is announced and the rows shown stay. Either way a later read recovers.
    void feedFailures_data()
    {
        QTest::addColumn<QString>("select");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("patternError");
        QTest::addColumn<QStringList>("shown");
        const QString byName = QStringLiteral("SELECT id, name FROM console WHERE name REGEXP ?");
        // The bracket is never closed, so the pattern is invalid and the list becomes empty. The
        // next case names a column that does not exist, and there the two consoles already shown
        // have to stay.
        QTest::newRow("invalid pattern") << byName << "(" << true << QStringList {};
        QTest::newRow("fault of the database") << "SELECT id, nothing AS name FROM console" << "" << false
                                               << QStringList {"PS 1", "Xbox"};
    }
    void feedFailures()
    {
        QFETCH(QString, select);
        QFETCH(QString, pattern);
        QFETCH(bool, patternError);
        QFETCH(QStringList, shown);
        LocalDatabase db(freshPath());
        for (const char* name : {"PS 1", "Xbox"})
            QVERIFY(db.connection() && db.connection()->run(QStringLiteral("INSERT INTO console (name, added_date, status, "
                                                                           "console_type) VALUES (?, 0, 'Free', 'PS5')"),
                                                            {QString::fromLatin1(name)}));
        ReadWorker reader(db.path());
        NameFeed feed(db, reader);
        QTRY_COMPARE(namesOf(feed).size(), 2);
        // Both spies are attached after the first list has arrived and before the faulty select is
        // set, so they record this failure alone.
        QSignalSpy failed(&feed, &ListFeed::failed);
        QSignalSpy announced(&db, &LocalDatabase::queryFailed);
        // The select with the missing column has no placeholder, so it must be given no values;
        // the empty pattern in its row marks that case.
        feed.setSource(select, pattern.isEmpty() ? QList<sql::Value>() : QList<sql::Value> {pattern});
        QVERIFY(failed.wait(3000));
        QCOMPARE(failed.first().at(1).toBool(), patternError);
        // The feed reports both kinds of failure, with its second argument telling them apart, but
        // the database announces only a fault of its own.
        QCOMPARE(announced.size(), patternError ? 0 : 1);
        QCOMPARE(namesOf(feed), shown);
        // After a failure the list must not offer another page, or a view that scrolls would run
        // the same failing select again.
        QVERIFY(!feed.canFetchMore());
        feed.setSource(QStringLiteral("SELECT id, name FROM console WHERE name REGEXP ?"), {QStringLiteral("x")});
        QTRY_COMPARE(namesOf(feed), QStringList {"Xbox"});
    }

    // The reading connection that could not open (here: no file yet) tries again at the next read,
    // rather than failing every list until the program restarts.
    void readingConnectionRetriesOpening()
    {
        const QString path = freshPath();
        // Constructing the LocalDatabase does not create the file; the insert further down does.
        // The worker's first attempt to open it therefore fails.
        LocalDatabase db(path);
        ReadWorker reader(path);
        NameFeed feed(db, reader);
        // The spy can be attached after the feed was built because the failure arrives later,
        // through the event loop.
        QSignalSpy failed(&feed, &ListFeed::failed);
        QVERIFY(failed.wait(3000));
        QVERIFY(!failed.first().at(1).toBool());
        QVERIFY(namesOf(feed).isEmpty());

        ConsoleCompanion console;
        console.name = QStringLiteral("PS 1");
        console.addedDate = DateTime::fromSeconds(1700000000);
        console.status = QStringLiteral("Free");
        console.consoleType = QStringLiteral("PS5");
        QVERIFY(db.insert(console).ok()); // creates the file; the list reads again after the write
        QTRY_COMPARE(namesOf(feed), QStringList {"PS 1"});
        // Still one failure: the read that followed the insert opened the file and succeeded at
        // once.
        QCOMPARE(failed.size(), 1);
    }

    // Transactions nest as savepoints whose statements the connection keeps compiled: a failing
    // inner level undoes only its own writes, every level behaves the same when run again, and a
    // failing outer level undoes everything. Writes of kept statements reach the live queries.
    void nestedTransactionsUndoTheirOwnWrites()
    {
        LocalDatabase db(freshPath());
        QObject screen;
        QList<int> deliveries;
        db.watch<FinancialData>(Query::all(), &screen,
                                [&](const Result<QList<FinancialData>>& r) { deliveries << (r.ok() ? int(r->size()) : -1); });
        QTRY_COMPARE(deliveries, QList<int>{0});
        // Wraps the insert's result as a Status, so that a transaction body can return it
        // directly.
        auto add = [&](const QString& money) {
            FinancialCompanion f;
            f.money = money;
            f.date = QStringLiteral("December 16, 2026");
            return Status::of(db.insert(f));
        };
        // Each round adds "outer" and "kept" and undoes "undone", so the rows go from 0 to 2 to 4.
        // The second round runs the kept savepoint statements again.
        for (int round = 0; round < 2; ++round) {
            const Status done = db.transaction([&] {
                (void)add(QStringLiteral("outer"));
                return db.transaction([&] {
                    (void)add(QStringLiteral("kept"));
                    const Status innermost = db.transaction([&] {
                        (void)add(QStringLiteral("undone"));
                        return Status::failure(QStringLiteral("inner"));
                    });
                    // The innermost failure is expected, so it is turned into success here and the
                    // middle level commits. If it carried another message, or had succeeded, the
                    // round would fail with "not undone".
                    return innermost.error() == u"inner" ? Status() : Status::failure(QStringLiteral("not undone"));
                });
            });
            QVERIFY2(done, qPrintable(done.error()));
            // One delivery came at the start and one follows per round, so after round 0 there are
            // 2. Waiting here keeps the rounds from being merged.
            QTRY_COMPARE(deliveries.size(), round + 2);
        }
        // The inner transaction succeeds, but its savepoint lies within the outer one, so its row
        // disappears when the outer body fails.
        const Status undone = db.transaction([&] {
            (void)db.transaction([&] { return add(QStringLiteral("inner of a failed outer")); });
            return Status::failure(QStringLiteral("outer"));
        });
        QCOMPARE(undone.error(), QStringLiteral("outer"));
        QStringList kept;
        const auto rows = db.get<FinancialData>(Query::all().orderedBy(QStringLiteral("id")));
        for (const FinancialData& f : *rows)
            kept << f.money;
        QCOMPARE(kept, (QStringList{"outer", "kept", "outer", "kept"}));
        QTRY_COMPARE(deliveries, (QList<int>{0, 2, 4}));

        // Hand-written SQL names its table as the first argument, and watches of that table are
        // delivered again. The result is the number of changed rows; a failure would show as -1.
        QCOMPARE(db.write(QStringLiteral("financial"), QStringLiteral("UPDATE financial SET money = ? WHERE id = ?"),
                          {QStringLiteral("changed"), qint64(1)})
                     .valueOr(-1),
                 1);
        QTRY_COMPARE(deliveries, (QList<int>{0, 2, 4, 4}));
        QCOMPARE(db.get<FinancialData>(Query::filter(QStringLiteral("id = 1")))->first().money, QStringLiteral("changed"));
    }

    // A cloud mirror's transaction commits without waiting for the disk, and only it: the setting
    // is back to waiting before any other write, whether the mirror's body succeeded or failed, and
    // a mirror nested in a desk's own transaction leaves that commit waiting.
    void onlyMirrorTransactionsSkipTheDisksFlush()
    {
        LocalDatabase db(freshPath());
        const auto synchronous = [&] {
            const auto rows = db.connection()->query(QStringLiteral("PRAGMA synchronous"));
            return rows && !rows->isEmpty() ? std::get<qint64>(rows->first().first()) : -1;
        };
        QVERIFY(db.open());
        QCOMPARE(synchronous(), 2); // FULL
        for (const bool succeeds : {true, false}) {
            qint64 inside = -1;
            const Status done = db.transaction(
                [&] {
                    inside = synchronous();
                    return succeeds ? Status() : Status::failure(QStringLiteral("body"));
                },
                LocalDatabase::Durability::Mirror);
            // With a write-ahead log, NORMAL leaves out the flush at each commit and FULL keeps
            // it. The setting has to be back at 2 after a failed body too, or later sales would be
            // committed without waiting for the disk.
            QCOMPARE(done.ok(), succeeds);
            QCOMPARE(inside, 1); // NORMAL
            QCOMPARE(synchronous(), 2);
        }
        qint64 nested = -1;
        QVERIFY(db.transaction([&] {
            // SQLite does not allow synchronous to be changed inside a transaction, so a nested
            // mirror has to run with what the outer transaction began with. Hence 2 is expected
            // within it, and not 1.
            return db.transaction(
                [&] {
                    nested = synchronous();
                    return Status();
                },
                LocalDatabase::Durability::Mirror);
        }));
        QCOMPARE(nested, 2);
        QCOMPARE(synchronous(), 2);
    }

    void seedingTwiceAddsNothing()
    {
        const QString path = freshPath();
        LocalDatabase db(path);
        SystemClock clock;
        QVERIFY(seedDatabase(db, clock));
        QVERIFY(seedDatabase(db, clock));
        const auto timers = db.get<TimerData>();
        QCOMPARE(timers->size(), 1);
        // The seeded attendant has a fixed id of -1, which is below the ids that SQLite hands out
        // itself and can be recognised by code that looks for it.
        QCOMPARE(timers->first().id, qint64(-1));
        QCOMPARE(timers->first().name, QStringLiteral("Timer"));
        QCOMPARE(db.get<UserData>()->first().name, QStringLiteral("Guest"));
        QCOMPARE(db.get<ConsoleTypeData>()->first().name, QStringLiteral("Default"));
        // A new attendant row without a password gets the default password in hash form.
        TimerCompanion t;
        // The password is left absent, so the insert leaves that column to the DEFAULT clause of
        // the timer table, the one createStatements checks with its own text.
        t.name = QStringLiteral("Kofi");
        t.addedDate = clock.now();
        const auto id = db.insert(t);
        QVERIFY(db.getSingle<TimerData>(Query::filter(QStringLiteral("id = ?"), {*id}))->password.startsWith(QStringLiteral("$argon2id$")));
    }
};

// Creates a QCoreApplication, whose event loop the live queries and feeds need, but no GUI
// application, so the tests also run without a display.
QTEST_GUILESS_MAIN(TestDb)
#include "tst_db.moc"
