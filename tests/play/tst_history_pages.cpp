/*
 * Tests the record, paused play, deleted record and sales lists from their SQL up to the painted
 * table. The query tests read SQLite's plans or compare pages with an expected order worked out
 * separately, while the feed and page tests write to a fresh database and wait for the lists to
 * follow. Reads are answered through the event loop, so results are awaited with QTRY macros or
 * signal spies; a plain comparison right after a write could still see the old rows. Later tests
 * drive the table view and its model directly, with no database, to check column widths, painting
 * and the sort arrow.
 */
#include "admin/DeletedRecordsDialog.h"
#include "admin/DeletedRecordsFeed.h"
#include "books/BooksWriter.h"
#include "core/DateFormats.h"
#include "core/TimeOfDay.h"
#include "db/FaultHooks.h"
#include "db/LocalDatabase.h"
#include "db/ReadWorker.h"
#include "db/Records.h"
#include "db/Regexp.h"
#include "play/PausedFeed.h"
#include "play/RecordsFeed.h"
#include "play/RecordsQuery.h"
#include "play/screens/PlayChargesDialog.h"
#include "play/screens/RecordsPage.h"
#include "play/screens/RecordsTableModel.h"
#include "play/screens/SalesPage.h"
#include "support/Fixtures.h"
#include "support/GuiHelpers.h"
#include "support/TestContext.h"
#include "widgets/ListFrame.h"
#include "widgets/LiveTableView.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

using namespace velmo;

namespace {

// Inserts one play and returns its id. The end is the start plus 80 minutes, in step with the 1:20
// purchased; other tests rely on both, one for the billed time shown and one for the order by end.
// No cost is set, and the timer text is the same for every record made here.
qint64 addRecord(LocalDatabase& db, const QString& user, DateTime start, bool deleted = false, bool paused = false,
                 const QString& console = QStringLiteral("PS 1"))
{
    RecordCompanion r;
    r.user = user;
    r.console = console;
    r.timeRemaining = timeofday::make(1, 0);
    r.timePurchased = timeofday::make(1, 20);
    r.startTime = start;
    r.endTime = start + std::chrono::minutes(80);
    r.canDeleteRecord = false;
    r.timer = QStringLiteral("Timer");
    r.timePurchasedList = QString();
    r.multiplayer = r.micSupport = r.timeUp = r.moneyAdded = false;
    r.timePaused = paused;
    r.deleted = deleted;
    return db.insert(r).value();
}

// A row in the middle of the list, for the select of a later page.
const RecordLine& laterPage()
{
    // Built on the first call and kept for the rest of the run, so callers may hold its address.
    // Besides the id it carries the sort column's value and the start time, the values by which
    // the page order is decided.
    static const RecordLine after = [] {
        RecordLine line;
        line.sortValue = QStringLiteral("Customer 5");
        line.startValue = qint64(1'700'000'000);
        line.id = 10;
        return line;
    }();
    return after;
}

// What SQLite plans for `q`, one step a line.
QString planOf(sql::Connection& connection, const PageQuery& q)
{
    // EXPLAIN QUERY PLAN describes how SQLite would run the statement without running it, so no
    // records are needed. The readable step is the last column of each row. If the statement
    // cannot be prepared, the error text is returned in place of a plan, which puts it into the
    // caller's failure message.
    const auto plan = connection.query(QStringLiteral("EXPLAIN QUERY PLAN ") + q.sql, q.args);
    if (!plan)
        return plan.error();
    QString text;
    for (const sql::Row& row : *plan)
        text += sql::valueText(row.last()) + QLatin1Char('\n');
    return text;
}

// Looks the table up by object name, so the pages have to keep "table" as the name of their view.
QTableView* tableOf(QWidget* page) { return page->findChild<QTableView*>(QStringLiteral("table")); }

// Reads through the model, not the painted view, so rows scrolled off the screen can be checked
// too.
QString cell(QTableView* t, int row, int column, int role = Qt::DisplayRole)
{
    return t->model()->index(row, column).data(role).toString();
}

} // namespace

class TestHistoryPages : public QObject {
    Q_OBJECT
private slots:
    void billedDurations_data()
    {
        QTest::addColumn<int>("hours");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("shown");
        // Billed time goes up to the next half hour: 80 minutes become 90 and 105 become 120. A
        // time already on a half hour stays as it is, so 0:30 remains 30 minutes while 0:31
        // becomes a full hour.
        QTest::newRow("1:20") << 1 << 20 << "01:30:00";
        QTest::newRow("1:45") << 1 << 45 << "02:00:00";
        QTest::newRow("2:00") << 2 << 0 << "02:00:00";
        QTest::newRow("0:30") << 0 << 30 << "00:30:00";
        QTest::newRow("0:31") << 0 << 31 << "01:00:00";
    }
    void billedDurations()
    {
        QFETCH(int, hours);
        QFETCH(int, minutes);
        QFETCH(QString, shown);
        QCOMPARE(formatDate(billedDuration(timeofday::make(hours, minutes)), DateFormat::HourMinuteSecond), shown);
    }

    void headingClicksFlipTheDirection()
    {
        // A click on the heading already sorted by reverses the direction. A click on another one
        // changes the key and starts ascending again, even though the previous column was
        // descending, so the direction is not carried over between these columns.
        RecordsView v;
        v.clickHeading(QStringLiteral("sort-record-user"));
        QCOMPARE(v.descending, false);
        v.clickHeading(QStringLiteral("sort-record-user"));
        QCOMPARE(v.descending, true);
        v.clickHeading(QStringLiteral("sort-record-console"));
        QCOMPARE(v.sortKey, QStringLiteral("sort-record-console"));
        QCOMPARE(v.descending, false);
    }

    // Every matching row is reached, once and in order, page after page, for each sortable
    // column in both directions, with many ties in the sort column and in the start time.
    void feedPagesReachEveryRowInOrder_data()
    {
        QTest::addColumn<QString>("sortKey");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QString>("search");
        // Four keys in two directions give eight cases. Their pattern matches customers 1 to 4 out
        // of the seven names used, so the feed has to page through a filtered list.
        for (const char* key : {"sort-record-user", "sort-record-console", "sort-record-startTime", "sort-record-timer"})
            for (bool descending : {true, false})
                QTest::addRow("%s %s", key, descending ? "descending" : "ascending") << key << descending << "er [1-4]";
        QTest::newRow("empty search: the newest 100") << "sort-record-startTime" << true << "";
    }
    void feedPagesReachEveryRowInOrder()
    {
        QFETCH(QString, sortKey);
        QFETCH(bool, descending);
        QFETCH(QString, search);
        test::TestContext t;
        LocalDatabase& db = t.ctx().db();
        const DateTime base = test::at(2026, 12, 1, 10, 0, 0);
        struct Row {
            qint64 id;
            QString user, console;
            qint64 start;
        };
        QList<Row> kept;
        // One transaction for the 520 inserts, committed as a whole when the lambda returns an ok
        // Status.
        QVERIFY(db.transaction([&] {
            for (int i = 0; i < 520; ++i) {
                const QString user = QStringLiteral("Customer %1").arg(i % 7);
                const QString console = QStringLiteral("PS %1").arg(i % 3);
                // 520 records over 40 different hours put 13 on each start time, so a page that
                // resumed by start time alone would repeat or lose rows.
                const DateTime start = base + std::chrono::hours(i % 40); // many equal start times
                const qint64 id = addRecord(db, user, start, i % 11 == 0, false, console);
                // The expected rows are picked without the pattern: the last character of the name
                // is compared with the digits of "er [1-4]". That works because i % 7 gives
                // one-digit customers. Of the 520 records, 48 are deleted, and 270 of the
                // remaining 472 match.
                if (i % 11 != 0 && (search.isEmpty() || QStringLiteral("1234").contains(user.back())))
                    kept.append({id, user, console, start.secondsSinceEpoch()});
            }
            return Status();
        }));
        // The order the page promises: the column in its direction, then the newest start, then
        // the highest id (by start and id alone when sorting by start).
        const auto column = [&](const Row& r) {
            // addRecord() gives every record the same timer text, so sorting by timer is one large
            // tie decided by start time and id alone. The start time key never gets here, as the
            // comparison below handles it first.
            return sortKey == "sort-record-user" ? r.user : sortKey == "sort-record-console" ? r.console : QStringLiteral("Timer");
        };
        // The id comes last in every branch, so no two rows compare equal. That matters because
        // std::sort does not keep the order of equal elements, and the expected list must have
        // exactly one right answer.
        std::sort(kept.begin(), kept.end(), [&](const Row& a, const Row& b) {
            if (sortKey == "sort-record-startTime")
                return descending ? std::tie(a.start, a.id) > std::tie(b.start, b.id)
                                  : std::tie(a.start, a.id) < std::tie(b.start, b.id);
            if (column(a) != column(b))
                return descending ? column(a) > column(b) : column(a) < column(b);
            return std::tie(a.start, a.id) > std::tie(b.start, b.id);
        });
        // Cut only after sorting: the limit keeps the first rows of the page's order, which for
        // this case are the newest.
        if (search.isEmpty())
            kept = kept.mid(0, RecordsFeed::kUnsearchedRows);

        RecordsView view;
        view.sortKey = sortKey;
        view.descending = descending;
        view.search = search;
        RecordsFeed feed(db, t.ctx().reader(), view);
        // The feed is read to its end here, so lines() below holds the rows of every page joined
        // together.
        const int pages = test::readEveryPage(feed);
        QVERIFY(pages > 0);
        QList<qint64> got;
        for (const RecordLine& line : feed.lines())
            got.append(line.id);
        QList<qint64> expected;
        for (const Row& r : kept)
            expected.append(r.id);
        QCOMPARE(got, expected);
        // Checks that paging really took place whenever the rows exceed one page; a feed that read
        // everything in one go would otherwise pass the comparison above.
        QCOMPARE(pages > 1, expected.size() > RecordsFeed::kPageRows);
    }

    // No order of the records page sorts: each, in either direction, on its first page and on any
    // later one, reads an index of the kept records in the page's own order.
    void everyOrderReadsItsIndexWithoutSorting()
    {
        test::TestContext t;
        sql::Connection* connection = t.ctx().db().connection();
        QVERIFY(connection);
        // Four keys, two directions and two starting points make 16 plans. A null row asks for the
        // first page, while laterPage() stands for the last row already read, after which the next
        // page begins.
        for (const char* key :
            {"sort-record-user", "sort-record-console", "sort-record-startTime", "sort-record-timer"}) {
            for (bool descending : {true, false}) {
                RecordsView view;
                view.sortKey = QString::fromLatin1(key);
                view.descending = descending;
                for (const RecordLine* from : std::initializer_list<const RecordLine*> {nullptr, &laterPage()}) {
                    const QString plan = planOf(*connection, recordsPageQuery(view, from, 201));
                    const QString where
                        = QStringLiteral("%1 %2 %3:\n%4")
                              .arg(key, descending ? "down" : "up", from ? "later page" : "first page", plan);
                    // The names of the indexes over kept records share this prefix, so the check
                    // accepts whichever one fits the sort key.
                    QVERIFY2(plan.contains(QStringLiteral("INDEX record_kept_by_")), qPrintable(where));
                    // SQLite reports a separate sorting step as a TEMP B-TREE. Such a step would
                    // have to gather all matching rows before giving out the first, so the cost of
                    // a page would grow with the table.
                    QVERIFY2(!plan.contains(QStringLiteral("TEMP B-TREE")), qPrintable(where));
                }
            }
        }
    }

    // A search walks the order's index (testing names there) or reads the names' rows by their
    // index; only the latter sorts, and never in the order by name.
    void searchPlansReadAnIndex()
    {
        test::TestContext t;
        sql::Connection* connection = t.ctx().db().connection();
        QVERIFY(connection);
        // The matching names are handed to the query as one JSON array, the form that
        // matchingUsers() produces.
        const QString users = QStringLiteral("[\"Customer 1\",\"Customer 12\"]");
        for (const char* key : {"sort-record-user", "sort-record-console", "sort-record-startTime", "sort-record-timer"}) {
            for (bool descending : {true, false}) {
                RecordsView view;
                view.sortKey = QString::fromLatin1(key);
                view.descending = descending;
                view.search = QStringLiteral("Customer 1");
                // In the order by name both plans read the same index, so this key expects it
                // whatever the plan and never allows a sort.
                const bool byUser = view.sortKey == QLatin1String("sort-record-user");
                for (SearchPlan searchPlan : {SearchPlan::ByOrder, SearchPlan::ByName}) {
                    for (const RecordLine* from : std::initializer_list<const RecordLine*> {nullptr, &laterPage()}) {
                        const QString plan = planOf(*connection, recordsPageQuery(view, from, 201, users, searchPlan));
                        const QString where = QStringLiteral("%1 %2 %3 %4:\n%5")
                                                  .arg(key, descending ? "down" : "up",
                                                      searchPlan == SearchPlan::ByOrder ? "by order" : "by name",
                                                      from ? "later page" : "first page", plan);
                        // Each read of the table (two, merged, for a later page upwards) uses
                        // the index the plan says: the names' by name, else the order's.
                        const QString index = byUser || searchPlan == SearchPlan::ByName
                            ? QStringLiteral("INDEX record_kept_by_user")
                            : QStringLiteral("INDEX record_kept_by_%1").arg(recordsSortColumn(view.sortKey).section(u'_', 0, 0));
                        // Steps that read something other than the record table, such as the list
                        // of names, are passed over; they have no record index to use.
                        for (const QString& step : plan.split(u'\n'))
                            if (step.startsWith(QLatin1String("SEARCH record")) || step.startsWith(QLatin1String("SCAN record")))
                                QVERIFY2(step.contains(index), qPrintable(where));
                        // The one combination left out is reading by name while sorting by another
                        // column: rows then arrive grouped by name and have to be sorted
                        // afterwards.
                        if (byUser || searchPlan == SearchPlan::ByOrder)
                            QVERIFY2(!plan.contains(QStringLiteral("TEMP B-TREE")), qPrintable(where));
                    }
                }
            }
        }
    }

    // The search finds the names first and then their records, by either plan; the rows and their
    // order are exactly those of the pattern tested on every record, page after page.
    void searchByNamesMatchesThePlainSearch_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("invalid");
        // The patterns are regular expressions matched without regard to case. Each row is run in
        // all four orders, both directions and both plans.
        QTest::newRow("broad: every customer") << "customer" << false;
        QTest::newRow("broad: one letter") << "a" << false;
        QTest::newRow("rare: one name") << "o'brien" << false;
        // The anchors keep Customer 10 and Customer 12 out, which a search by prefix or by
        // substring would let in.
        QTest::newRow("rare: a prefix of others") << "^customer 1$" << false;
        QTest::newRow("absent") << "nobody" << false;
        // The one Ghost record is inserted as deleted, so its name must not lead to any row.
        QTest::newRow("absent: deleted records only") << "ghost" << false;
        // Finds both "a.b" and "a+b", whereas the escaped forms in the next two rows find one name
        // each.
        QTest::newRow("dot is any character") << "a.b" << false;
        QTest::newRow("escaped dot") << "a\\.b" << false;
        QTest::newRow("escaped plus") << "a\\+b" << false;
        QTest::newRow("parentheses") << "\\(vip\\)" << false;
        // Two levels of escaping: the C++ literal holds x\\y, which as a pattern means x, one
        // backslash, y.
        QTest::newRow("backslash") << "x\\\\y" << false;
        QTest::newRow("brackets") << "\\[x\\]" << false;
        QTest::newRow("quotes") << "\"q\"" << false;
        QTest::newRow("any case, beyond ASCII") << "ÜNAL" << false;
        // A record may have an empty user name, and it can be searched for; an empty match must
        // not be confused with an empty search.
        QTest::newRow("the empty name") << "^$" << false;
        QTest::newRow("everything") << ".*" << false;
        QTest::newRow("alternatives") << "guest|ana" << false;
        QTest::newRow("trimmed") << "  guest  " << false;
        QTest::newRow("empty: the newest 100") << "" << false;
        QTest::newRow("blank: the newest 100") << "   " << false;
        QTest::newRow("invalid") << "custom(er" << true;
        // PCRE reads a leading group of this kind as a setting for the matching engine, not as
        // text to find. Both the plain search and the paged one are expected to refuse it like a
        // malformed pattern.
        QTest::newRow("engine settings") << "(*LIMIT_MATCH=1)a" << true;
    }
    void searchByNamesMatchesThePlainSearch()
    {
        QFETCH(QString, search);
        QFETCH(bool, invalid);
        test::TestContext t;
        LocalDatabase& db = t.ctx().db();
        sql::Connection* connection = db.connection();
        QVERIFY(connection);
        // Fifteen names chosen for characters that mean something to SQL, JSON or regular
        // expressions, such as quotes, a backslash, brackets and a plus. The two spellings of Ünal
        // differ only in the case of a letter beyond ASCII, so one search has to find both.
        const QStringList names
            = {QStringLiteral("Customer 1"), QStringLiteral("Customer 10"), QStringLiteral("Customer 12"),
                QStringLiteral("Customer 2"), QStringLiteral("Guest"), QStringLiteral("O'Brien"), QStringLiteral("a.b"),
                QStringLiteral("a+b"), QStringLiteral("Ünal"), QStringLiteral("ünal"), QStringLiteral("Ana (VIP)"),
                QStringLiteral("x\\y"), QStringLiteral(""), QStringLiteral("[x]"), QStringLiteral("Kofi \"Q\" Mensah")};
        const DateTime base = test::at(2026, 12, 1, 10, 0, 0);
        const Status made = db.transaction([&] {
            // 330 records give each name 22 plays. Every thirteenth record is deleted, 26 in all,
            // which leaves 304 for the pattern that matches everything.
            for (int i = 0; i < 330; ++i) {
                const qint64 id = addRecord(db, names.at(i % names.size()), base + std::chrono::hours(i % 40),
                    i % 13 == 0, false, QStringLiteral("PS %1").arg(i % 3));
                // Gives the timer column two values, as addRecord() writes the same one
                // everywhere. With every fourth record set to "Ama", the order by timer has two
                // long runs of ties to page through.
                RecordCompanion timer;
                timer.timer = i % 4 == 0 ? QStringLiteral("Ama") : QStringLiteral("Timer");
                (void)db.update(timer, QStringLiteral("id = ?"), {id});
            }
            addRecord(db, QStringLiteral("Ghost"), base, true);
            return Status();
        });
        QVERIFY2(made, qPrintable(made.ok() ? QString() : made.error()));
        // The plain search gets the trimmed pattern while the view below keeps the text as typed,
        // so the comparison also proves that the page query trims it.
        const QString pattern = search.trimmed();
        for (const char* key :
            {"sort-record-user", "sort-record-console", "sort-record-startTime", "sort-record-timer"}) {
            for (bool descending : {true, false}) {
                RecordsView view;
                view.sortKey = QString::fromLatin1(key);
                view.descending = descending;
                view.search = search;
                // The plain search: the pattern tested on every record, in the page's order.
                const QString column = recordsSortColumn(view.sortKey);
                // Written out separately from recordsPageQuery(), so that an error in the page's
                // ORDER BY shows up as a difference. When sorting by start time the id follows the
                // same direction; for the other columns ties stay newest first in both directions.
                const QString dir = descending ? QStringLiteral("DESC") : QStringLiteral("ASC");
                const QString order = column == QLatin1String("start_time")
                    ? QStringLiteral("start_time %1, id %1").arg(dir)
                    : QStringLiteral("%1 %2, start_time DESC, id DESC").arg(column, dir);
                // A blank search applies no pattern but takes the first 100 rows in the order
                // being tested. Sorted by user, these are the first 100 by name, not the 100
                // latest plays.
                const auto plain = pattern.isEmpty()
                    ? connection->query(
                        QStringLiteral("SELECT id FROM record WHERE deleted = 0 ORDER BY %1 LIMIT 100").arg(order))
                    : connection->query(
                        QStringLiteral("SELECT id FROM record WHERE deleted = 0 AND user REGEXP ? ORDER BY %1")
                            .arg(order),
                        {pattern});
                const QString where = QStringLiteral("%1 %2").arg(key, descending ? "down" : "up");
                // The expected validity is checked against the plain search as well, so both kinds
                // of search must agree on which patterns are errors.
                QCOMPARE(!plain.ok(), invalid);
                QList<qint64> expected;
                if (plain)
                    for (const sql::Row& row : *plain)
                        expected.append(std::get<qint64>(row.first()));
                // Both plans are forced in turn instead of letting the choice depend on the number
                // of matches: the plan may affect the speed but never the rows or their order.
                for (SearchPlan plan : {SearchPlan::ByOrder, SearchPlan::ByName}) {
                    QList<qint64> got;
                    if (pattern.isEmpty()) {
                        const auto page = readRecordsPage(*connection, view, nullptr, RecordsFeed::kUnsearchedRows);
                        QVERIFY2(page, qPrintable(where));
                        for (const RecordLine& line : *page)
                            got.append(line.id);
                    } else {
                        // Small pages, so that many start after a row of the middle of a value.
                        constexpr int kPage = 9;
                        // Holds its own copy of the last row, because the page it came from is
                        // gone by the next round of the loop, when its address is passed on as the
                        // starting point.
                        std::optional<RecordLine> last;
                        for (;;) {
                            const auto page
                                = readRecordsPage(*connection, view, last ? &*last : nullptr, kPage, {}, plan);
                            if (invalid) {
                                // A bad pattern has to be reported as a pattern error on the first
                                // read, distinguishable from a failing database.
                                QVERIFY2(!page && isSearchPatternError(page.error()), qPrintable(where));
                                break;
                            }
                            QVERIFY2(page, qPrintable(where + QLatin1Char(' ') + (page ? QString() : page.error())));
                            for (const RecordLine& line : *page)
                                got.append(line.id);
                            // A page that is not full is the last one: the 304 rows of ".*" take
                            // 33 full pages and one of 7. When the matches are an exact multiple
                            // of nine, one more read returns nothing and ends the loop here,
                            // before last() would be called on an empty page.
                            if (page->size() < kPage)
                                break;
                            last = page->last();
                        }
                    }
                    QCOMPARE(got, expected);
                }
            }
        }
    }

    // A search whose names hold many records walks the order; one whose names hold few reads them
    // by name; the order by name always reads by name.
    void searchPlanFollowsTheMatchingRecords()
    {
        test::TestContext t;
        LocalDatabase& db = t.ctx().db();
        sql::Connection* connection = db.connection();
        QVERIFY(connection);
        const DateTime base = test::at(2026, 12, 1, 10, 0, 0);
        // Every fiftieth of the 1,200 records belongs to Customer 3, which makes 24 of them
        // against 1,176 for Guest: one name well below the 201 rows asked for and one far above.
        QVERIFY(db.transaction([&] {
            for (int i = 0; i < 1'200; ++i)
                addRecord(db, i % 50 == 0 ? QStringLiteral("Customer 3") : QStringLiteral("Guest"),
                    base + std::chrono::minutes(i));
            return Status();
        }));
        // Follows the steps of a search: first the matching names, then the choice of plan from
        // how many records they hold. The last argument is the number of rows wanted.
        const auto planFor = [&](const char* key, const QString& search) {
            RecordsView view;
            view.sortKey = QString::fromLatin1(key);
            view.search = search;
            const auto users = matchingUsers(*connection, search);
            return users ? chooseSearchPlan(*connection, view, users->json, 201).value() : SearchPlan::ByOrder;
        };
        // With 1,176 matches, walking the newest records soon fills a page, so there is no reason
        // to collect and sort them all.
        QCOMPARE(planFor("sort-record-startTime", QStringLiteral("guest")), SearchPlan::ByOrder);
        QCOMPARE(planFor("sort-record-console", QStringLiteral("e")), SearchPlan::ByOrder);
        // Here only 24 records match, spread thinly over the start times. Walking that order would
        // pass about 50 records for each hit, so fetching them by name and sorting them is
        // cheaper.
        QCOMPARE(planFor("sort-record-startTime", QStringLiteral("customer")), SearchPlan::ByName);
        // The number of matches plays no part in this order, as the index by name already delivers
        // the rows sorted.
        QCOMPARE(planFor("sort-record-user", QStringLiteral("guest")), SearchPlan::ByName);
        const auto users = matchingUsers(*connection, QStringLiteral("  E  "));
        QVERIFY(users);
        // Counts distinct names, not records: Customer 3 appears once in spite of its 24 plays.
        // The search is trimmed and ignores case, so "  E  " finds the e in both names.
        QCOMPARE(users->count, 2);
        QCOMPARE(users->json, QStringLiteral("[\"Customer 3\",\"Guest\"]"));
    }

    // The paused plays list reaches every paused play that matches its search, once, the latest
    // end first and the newest record first among equal ends, page after page.
    void pausedFeedReachesEveryMatchInOrder_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("paged"); // more matches than one page holds: read in several
        // Of 700 records, 466 are paused, so the empty search needs several pages; customers 1 to
        // 4 have 267 of them and customer 6 has 66, which fit on one page.
        QTest::newRow("empty search") << "" << true;
        QTest::newRow("some customers") << " er [1-4] " << true;
        QTest::newRow("one customer, any case") << "CUSTOMER 6$" << false;
    }
    void pausedFeedReachesEveryMatchInOrder()
    {
        QFETCH(QString, search);
        QFETCH(bool, paged);
        test::TestContext t;
        LocalDatabase& db = t.ctx().db();
        const DateTime base = test::at(2026, 12, 1, 10, 0, 0);
        struct Row {
            qint64 id;
            qint64 end;
        };
        QList<Row> paused;
        // The expected matches come from Qt's own regular expressions, applied to the trimmed
        // search and ignoring case. An empty pattern matches every name.
        const QRegularExpression pattern(search.trimmed(), QRegularExpression::CaseInsensitiveOption);
        QVERIFY(db.transaction([&] {
            for (int i = 0; i < 700; ++i) {
                const QString user = QStringLiteral("Customer %1").arg(i % 7);
                // Only 30 different start minutes, and every play is 80 minutes long, so more than
                // 20 records share each end and the id has to decide between them.
                const DateTime start = base + std::chrono::minutes(i % 30); // many equal ends
                const bool isPaused = i % 3 != 0;
                const qint64 id = addRecord(db, user, start, i % 11 == 0, isPaused);
                // The deleted flag is left out of this condition on purpose of the expected list:
                // every eleventh record is deleted, and those that are paused still belong to the
                // paused plays.
                if (isPaused && pattern.match(user).hasMatch())
                    paused.append({id, (start + std::chrono::minutes(80)).secondsSinceEpoch()});
            }
            return Status();
        }));
        // Both parts run downwards: the latest end comes first, and among equal ends the highest
        // id.
        std::sort(paused.begin(), paused.end(),
                  [](const Row& a, const Row& b) { return std::tie(a.end, a.id) > std::tie(b.end, b.id); });
        QList<qint64> expected;
        for (const Row& r : paused)
            expected.append(r.id);

        PausedFeed feed(db, t.ctx().reader());
        // The search is set after the feed is built, so the pages counted below have to be those
        // of this search and not of an earlier read without one.
        feed.setSearch(search);
        const int pages = test::readEveryPage(feed);
        QVERIFY(pages > 0);
        QList<qint64> got;
        for (const PausedLine& line : feed.lines())
            got.append(line.id);
        QCOMPARE(got, expected);
        QCOMPARE(pages > 1, paged);
    }

    // The paused plays' and the deleted records' lists read their own partial index in its order,
    // never the whole table, never a sort.
    void pausedAndDeletedListsReadTheirIndex_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QList<sql::Value>>("args");
        QTest::addColumn<QString>("index");
        PausedLine after;
        // Only the id and the end are filled in, as they are what the order of this list is
        // decided by.
        after.id = 10;
        after.endValue = qint64(1'700'000'000);
        for (const char* search : {"", "Customer 1"}) {
            for (const PausedLine* from : std::initializer_list<const PausedLine*> {nullptr, &after}) {
                // The statements are built here and travel to the test as plain text and
                // arguments, so one test body can check queries from different lists. Two searches
                // at two starting points, plus the deleted records, make five cases.
                const PageQuery q = pausedPageQuery(QString::fromLatin1(search), from, 201);
                QTest::addRow("paused, \"%s\", %s", search, from ? "later page" : "first page")
                    << q.sql << q.args << "record_paused_by_end";
            }
        }
        const PageQuery deleted = deletedRecordsQuery(DeletedRecordsFeed::kLimit);
        QTest::newRow("deleted") << deleted.sql << deleted.args << "record_deleted_by_start";
    }
    void pausedAndDeletedListsReadTheirIndex()
    {
        QFETCH(QString, sql);
        QFETCH(QList<sql::Value>, args);
        QFETCH(QString, index);
        test::TestContext t;
        const auto plan = t.ctx().db().connection()->query(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, args);
        QVERIFY2(plan, qPrintable(plan.ok() ? QString() : plan.error()));
        QString text;
        for (const sql::Row& row : *plan)
            text += sql::valueText(row.last()) + QLatin1Char('\n');
        // Looks for the exact index name. SQLite words a read answered from the index alone as
        // USING COVERING INDEX, which this text would not match.
        QVERIFY2(text.contains(QStringLiteral("USING INDEX ") + index), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("TEMP B-TREE")), qPrintable(text));
    }

    // A write redraws only the rows it changed; a newer view's answer replaces an older one that
    // was still running, whose answer never shows.
    void feedFollowsWritesAndNewerViews()
    {
        test::TestContext t;
        LocalDatabase& db = t.ctx().db();
        const DateTime base = test::at(2026, 12, 1, 10, 0, 0);
        QList<qint64> ids;
        for (int i = 0; i < 5; ++i)
            ids.append(addRecord(db, QStringLiteral("Customer %1").arg(i), base + std::chrono::hours(i)));
        RecordsFeed feed(db, t.ctx().reader(), RecordsView());
        // The signals are connected only after the first answer is in, so that the initial filling
        // of the list is not counted as a change or a replacement.
        QTRY_COMPARE(feed.lines().size(), 5);
        QList<QList<int>> changes;
        int replaced = 0;
        connect(&feed, &RecordsFeed::rowsChanged, this, [&](const QList<int>& rows) { changes.append(rows); });
        connect(&feed, &RecordsFeed::replaced, this, [&] { ++replaced; });
        RecordCompanion cost;
        cost.timeCost = 12.5;
        // The feed lists the newest start first, so the five records stand in the reverse order of
        // their insertion: ids.at(1) is at index 3.
        QVERIFY(db.update(cost, QStringLiteral("id = ?"), {ids.at(1)}));
        QTRY_COMPARE(changes, (QList<QList<int>> {{3}})); // the second oldest is the fourth row
        QCOMPARE(feed.lines().at(3).cost, QStringLiteral("GH₵ 12.5"));
        // A replacement would make a view rebuild itself, with its selection and scroll position
        // at stake, so a changed cost must not cause one.
        QCOMPARE(replaced, 0);

        RecordsView older;
        older.search = QStringLiteral("Customer [0-2]");
        RecordsView newer;
        newer.search = QStringLiteral("Customer 4");
        // Both views are set without returning to the event loop, so the second arrives before the
        // first can be answered. Their results differ in size, three rows against one, which makes
        // a stale answer easy to notice.
        feed.setView(older);
        feed.setView(newer);
        QTRY_COMPARE(replaced, 1);
        // Gives a late answer to the older view time to arrive; without the pause the checks below
        // could pass before it did.
        QTest::qWait(100);
        QCOMPARE(replaced, 1);
        QCOMPARE(feed.lines().size(), 1);
        QCOMPARE(feed.lines().at(0).user, QStringLiteral("Customer 4"));
    }

    // With a search, scrolling down reads the next pages until every match is listed.
    void recordsPageReadsOnAsItScrolls()
    {
        test::TestContext t;
        LocalDatabase& db = t.ctx().db();
        const DateTime base = test::at(2026, 12, 1, 10, 0, 0);
        QVERIFY(db.transaction([&] {
            for (int i = 0; i < 450; ++i)
                addRecord(db, QStringLiteral("Customer %1").arg(i), base + std::chrono::minutes(i));
            return Status();
        }));
        RecordsPage page(t.ctx());
        page.resize(1280, 800);
        page.show();
        QTableView* table = tableOf(&page);
        QTRY_COMPARE(table->model()->rowCount(), RecordsFeed::kUnsearchedRows);
        // The search is needed because an unsearched page stops at its first 100 rows, however far
        // it is scrolled.
        page.findChild<QLineEdit*>(QStringLiteral("searchField"))->setText(QStringLiteral("customer"));
        QTRY_COMPARE(table->model()->rowCount(), RecordsFeed::kPageRows);
        // Each jump to the bottom brings in one more page: the list grows to 400 rows and then by
        // the last 50. The row count must be awaited before scrolling again, as the bottom moves
        // with it.
        for (int shown : {400, 450}) {
            table->scrollToBottom();
            QTRY_COMPARE(table->model()->rowCount(), shown);
        }
        // The page shows the newest first, so the earliest of the 450 records is at the last
        // index.
        QCOMPARE(cell(table, 449, RecordsTableModel::User), QStringLiteral("Customer 0"));
    }

    void recordsPage()
    {
        test::TestContext t;
        LocalDatabase& db = t.ctx().db();
        const DateTime base = test::at(2026, 12, 1, 10, 0, 0);
        QVERIFY(db.transaction([&] {
            for (int i = 0; i < 105; ++i)
                addRecord(db, QStringLiteral("Customer %1").arg(i), base + std::chrono::hours(i));
            return Status();
        }));
        // The deleted record has the latest start and would head the list if it were let in. Ama's
        // play is the oldest, which puts it outside the first 100 rows until a search or another
        // order brings it up.
        addRecord(db, QStringLiteral("Gone"), base + std::chrono::hours(500), true);
        addRecord(db, QStringLiteral("Ama"), base - std::chrono::hours(1), false, true, QStringLiteral("Xbox"));

        RecordsPage page(t.ctx());
        page.resize(1280, 800);
        page.show();
        QTableView* table = tableOf(&page);
        QTRY_COMPARE(table->model()->rowCount(), 100);
        // Newest first, the deleted one never listed, the formats of each column.
        QCOMPARE(cell(table, 0, RecordsTableModel::User), QStringLiteral("Customer 104"));
        // The number column counts from 1, while the model's rows count from 0.
        QCOMPARE(cell(table, 0, RecordsTableModel::Number), QStringLiteral("1"));
        // Shows the billed time: the 1:20 stored by addRecord() is rounded up to an hour and a
        // half.
        QCOMPARE(cell(table, 0, RecordsTableModel::Purchased), QStringLiteral("01:30:00"));
        // No cost was ever stored for this record; the page shows that as zero instead of leaving
        // the cell blank.
        QCOMPARE(cell(table, 0, RecordsTableModel::Cost), QStringLiteral("GH₵ 0.0"));
        // The start lies 104 hours after December 1, 10:00, which is 4 days and 8 hours later.
        QCOMPARE(cell(table, 0, RecordsTableModel::Date), QStringLiteral("Dec 5, 2026"));
        QCOMPARE(table->model()->headerData(RecordsTableModel::Purchased, Qt::Horizontal).toString(), QStringLiteral("Time\nPurchased"));

        // Typing lifts the limit; a paused record shows its box ticked.
        auto* search = page.findChild<QLineEdit*>(QStringLiteral("searchField"));
        // The spaces around the text are ignored. The match is the oldest record, so finding it
        // proves that the search covers the whole table and not just the 100 rows listed before.
        search->setText(QStringLiteral("  ama "));
        QTRY_COMPARE(table->model()->rowCount(), 1);
        QCOMPARE(table->model()->index(0, RecordsTableModel::Paused).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        search->setText(QStringLiteral("customer"));
        // All 105 customers are listed, five more than an unsearched page would show; Ama does not
        // match.
        QTRY_COMPARE(table->model()->rowCount(), 105);

        // An invalid pattern lists nothing and shows no error; a valid one recovers.
        search->setText(QStringLiteral("custom(er"));
        QTRY_COMPARE(table->model()->rowCount(), 0);
        QVERIFY(page.findChild<QLabel*>(QStringLiteral("emptyLabel"))->isVisible());
        search->setText(QStringLiteral("customer 10[34]"));
        // Only customers 103 and 104 fit the bracketed digits, so the field is read as a pattern
        // and not as literal text.
        QTRY_COMPARE(table->model()->rowCount(), 2);

        // Sorting by clicking headings.
        search->clear();
        QTRY_COMPARE(table->model()->rowCount(), 100);
        // Emitting the header's signal directly stands in for a mouse click, which would need the
        // exact position of the heading.
        table->horizontalHeader()->sectionClicked(RecordsTableModel::User);
        QTRY_COMPARE(cell(table, 0, RecordsTableModel::User), QStringLiteral("Ama"));
        QVERIFY(!table->model()->headerData(RecordsTableModel::User, Qt::Horizontal, Qt::DecorationRole).isNull());
        table->horizontalHeader()->sectionClicked(RecordsTableModel::User);
        // Names are compared as text, so "Customer 99" is above "Customer 104" because 9 comes
        // after 1.
        QTRY_COMPARE(cell(table, 0, RecordsTableModel::User), QStringLiteral("Customer 99"));

        // The page follows the database.
        RecordCompanion cost;
        cost.timeCost = 25.0;
        // Nothing is called on the page after this update; it has to notice the write by itself
        // and read the row again.
        QVERIFY(db.update(cost, QStringLiteral("user = ?"), {QStringLiteral("Customer 99")}).ok());
        QTRY_COMPARE(cell(table, 0, RecordsTableModel::Cost), QStringLiteral("GH₵ 25.0"));
    }

    // Choosing a play (a click on its row, or Enter on it) opens what it was charged, portion by
    // portion, and follows new charges while open; a play with no items says so, and heading
    // clicks still only sort.
    void recordsPageShowsAPlaysCharges()
    {
        test::TestContext t;
        LocalDatabase& db = t.ctx().db();
        const DateTime base = test::at(2026, 12, 1, 10, 0, 0);
        // Ama's play starts an hour after Kofi's, so it is row 0 and Kofi's is row 1 once the list
        // is ordered by date, newest first.
        const qint64 ama = addRecord(db, QStringLiteral("Ama"), base + std::chrono::hours(1));
        addRecord(db, QStringLiteral("Kofi"), base);
        RecordCompanion cost;
        // Equal to the two charges below, 30.0 + 12.5, so the items account for the whole cost and
        // the dialog needs no note about a difference.
        cost.timeCost = 42.5;
        QVERIFY(db.update(cost, QStringLiteral("id = ?"), {ama}).ok());
        BooksWriter books(db);
        auto charge = [&](int hour, const char* kind, const char* attendant, qint64 seconds, double amount) {
            ChargeItemData item;
            item.chargedAt = base + std::chrono::hours(hour);
            item.day = formatDate(item.chargedAt, DateFormat::YearMonthDayLong);
            item.recordId = ama;
            item.console = QStringLiteral("PS 1");
            item.consoleType = QStringLiteral("PS5");
            item.user = QStringLiteral("Ama");
            item.attendant = QString::fromLatin1(attendant);
            item.portionSeconds = seconds;
            item.amount = amount;
            item.kind = QString::fromLatin1(kind);
            QVERIFY(books.recordCharge(item));
        };
        // Recorded out of time order, the later charge first, so that the dialog has to sort by
        // the time charged and not by insertion.
        charge(3, "Owed", "Yaw", 1800, 12.5);
        charge(2, "Time up", "Esi", 3600, 30.0);

        RecordsPage page(t.ctx());
        page.resize(1280, 800);
        page.show();
        QTableView* table = tableOf(&page);
        QTRY_COMPARE(table->model()->rowCount(), 2);
        // Two heading clicks, ending on the date order. They must change the sort without opening
        // the dialog for a play.
        table->horizontalHeader()->sectionClicked(RecordsTableModel::Console);
        table->horizontalHeader()->sectionClicked(RecordsTableModel::Date);
        QTRY_COMPARE(page.view().sortKey, QStringLiteral("sort-record-startTime"));
        QVERIFY(!test::visibleWindow<PlayChargesDialog>());
        QTRY_COMPARE(cell(table, 0, RecordsTableModel::User), QStringLiteral("Ama"));

        // visualRect() is given in the viewport's coordinates, so the click has to be sent to the
        // viewport and not to the table itself.
        const QRect amaRow = table->visualRect(table->model()->index(0, RecordsTableModel::Console));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, amaRow.center());
        QTRY_VERIFY(test::visibleWindow<PlayChargesDialog>());
        PlayChargesDialog* dialog = test::visibleWindow<PlayChargesDialog>();
        QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("chargesPlay"))
                    ->text()
                    .startsWith(QStringLiteral("Ama on PS 1, Dec 1, 2026")));
        QTableWidget* list = dialog->list()->table();
        // The dialog opens before its items are read, so the rows are awaited.
        QTRY_COMPARE(list->rowCount(), 2);
        const QStringList expected[] = {{formatDate(base + std::chrono::hours(2), DateFormat::DayMonthYearTime),
                                            "01:00:00", "GH₵ 30.0", "Time up", "Esi"},
            {formatDate(base + std::chrono::hours(3), DateFormat::DayMonthYearTime), "00:30:00", "GH₵ 12.5", "Owed",
                "Yaw"}};
        // The loop covers every column of the dialog, so a column added there needs a matching
        // entry in the expected lists above.
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < PlayChargesDialog::ColumnCount; ++column)
                QCOMPARE(test::cellText(list, row, column), expected[row].at(column));
        QCOMPARE(dialog->total()->text(), QStringLiteral("Total GH₵ 42.5"));
        QVERIFY(dialog->note()->isHidden());

        // A charge made while it is open is shown; its play's total has not caught up: the part
        // beyond the items is never invented.
        charge(4, "Pause", "Esi", 600, 2.0);
        // Charged an hour after the latest item, so it is added at the end of the list.
        QTRY_COMPARE(list->rowCount(), 3);
        QCOMPARE(test::cellText(list, 2, PlayChargesDialog::Kind), QStringLiteral("Pause"));
        // The total is the sum of the items, 30.0 + 12.5 + 2.0, and not the play's stored cost,
        // which is still 42.5.
        QCOMPARE(dialog->total()->text(), QStringLiteral("Total GH₵ 44.5"));
        QVERIFY(dialog->note()->isHidden());
        test::click(dialog->findChild<QPushButton*>(QStringLiteral("closeButton")));
        QTRY_VERIFY(!test::visibleWindow<PlayChargesDialog>());

        // Kofi's play, never itemised, chosen with the keyboard.
        table->setFocus();
        // Return acts on the current cell, so the row has to be made current first; focus alone
        // does not choose one.
        table->setCurrentIndex(table->model()->index(1, RecordsTableModel::User));
        QTest::keyClick(table, Qt::Key_Return);
        QTRY_VERIFY(test::visibleWindow<PlayChargesDialog>());
        // Fetched again because the pointer from Ama's play refers to the dialog that was closed
        // above.
        dialog = test::visibleWindow<PlayChargesDialog>();
        QTRY_VERIFY(dialog->list()->findChild<QLabel*>(QStringLiteral("emptyText"))->isVisible());
        // Without items there is no sum to show, so the total is hidden instead of reading zero,
        // and the note gives the reason.
        QVERIFY(dialog->total()->isHidden());
        QVERIFY2(dialog->note()->text().contains(QStringLiteral("not been charged yet")),
            qPrintable(dialog->note()->text()));
        dialog->close();
    }

    // A list with nothing to show says so at its first answer rather than staying busy.
    void emptyListsSaySo()
    {
        test::TestContext t;
        RecordsPage page(t.ctx());
        page.show();
        QTRY_VERIFY(page.findChild<QLabel*>(QStringLiteral("emptyLabel"))->isVisible());
        // Made without a parent, so the unique_ptr is its only owner and deletes it at the end of
        // the test. It is opened with show(), which returns at once, leaving the test free to wait
        // for the label.
        std::unique_ptr<DeletedRecordsDialog> deleted(new DeletedRecordsDialog(t.ctx(), nullptr));
        deleted->show();
        QTRY_VERIFY(deleted->findChild<QLabel*>(QStringLiteral("emptyText"))->isVisible());
    }

    // Columns fitted at the first result widen when a later row's text no longer fits.
    void columnsWidenForLaterRows()
    {
        test::TestContext t;
        addRecord(t.ctx().db(), QStringLiteral("Ama"), t.clock().now());
        RecordsPage page(t.ctx());
        page.resize(1280, 800);
        page.show();
        QTableView* table = tableOf(&page);
        QTRY_COMPARE(table->model()->rowCount(), 1);
        // Taken after the first row has arrived, when the column is already fitted to "Ama"; an
        // earlier width would not show that the later row caused the growth.
        const int before = table->horizontalHeader()->sectionSize(RecordsTableModel::User);
        const QString longName = QStringLiteral("Nana Akosua Agyeiwaa Boateng-Mensah");
        addRecord(t.ctx().db(), longName, t.clock().now() + std::chrono::minutes(1));
        QTRY_COMPARE(table->model()->rowCount(), 2);
        QTRY_VERIFY(table->horizontalHeader()->sectionSize(RecordsTableModel::User) > before);
        // Growing a little is not enough: the column has to be at least as wide as the whole name
        // in the table's font.
        QVERIFY(table->horizontalHeader()->sectionSize(RecordsTableModel::User)
                >= table->fontMetrics().horizontalAdvance(longName));
    }

    // After a write, only the rows that changed are measured for the columns' widths, not every
    // row on screen; a changed row that no longer fits still widens its column.
    void changedRowsAloneAreMeasured()
    {
        // Counts how often the view asks for a cell's size and otherwise behaves like the standard
        // delegate. It declares no signals or slots, so it can be a local class without Q_OBJECT.
        class CountingDelegate : public QStyledItemDelegate {
        public:
            using QStyledItemDelegate::QStyledItemDelegate;
            QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
            {
                ++measured;
                return QStyledItemDelegate::sizeHint(option, index);
            }
            // Mutable because sizeHint() is const, as the base class declares it.
            mutable int measured = 0;
        };
        QStandardItemModel model(40, 4);
        for (int r = 0; r < 40; ++r)
            for (int c = 0; c < 4; ++c)
                model.setItem(r, c, new QStandardItem(QStringLiteral("%1 %2").arg(r).arg(c)));
        LiveTableView view(&model, QStringLiteral("Nothing"));
        // The table is made the delegate's parent because setItemDelegate() does not take
        // ownership.
        auto* delegate = new CountingDelegate(view.table());
        view.table()->setItemDelegate(delegate);
        view.resize(800, 600);
        view.show();
        view.showResult(model.rowCount());
        // Proves that the count below means something: with only a few rows visible, measuring all
        // of them would hardly differ from measuring one. It also makes sure that row 3 is on
        // screen.
        QVERIFY(view.table()->rowAt(view.table()->viewport()->height() - 1) > 5); // many rows on screen

        // Drops the measurements made for the first result, which fitted the columns to the rows
        // on screen.
        delegate->measured = 0;
        const QString longText = QStringLiteral("Nana Akosua Agyeiwaa Boateng-Mensah");
        // The item reports its change through the model, which is how the view can tell which row
        // to measure again.
        model.item(3, 1)->setText(longText);
        view.showResult(model.rowCount());
        // Four columns less the last, which takes up the remaining width and needs no fitting.
        // Measuring every visible row would give a multiple of this.
        QCOMPARE(delegate->measured, 3); // one row, the stretched last column aside
        QVERIFY(view.table()->horizontalHeader()->sectionSize(1)
            >= view.table()->fontMetrics().horizontalAdvance(longText));

        delegate->measured = 0;
        view.showResult(model.rowCount()); // an answer that changed nothing
        QCOMPARE(delegate->measured, 0);
    }

    // Rows below the screen at the first result are measured once they scroll into view: a longer
    // text there still widens its column.
    void rowsScrolledIntoViewWidenTheirColumn()
    {
        QStandardItemModel model(80, 3);
        for (int r = 0; r < 80; ++r)
            for (int c = 0; c < 3; ++c)
                model.setItem(r, c, new QStandardItem(QStringLiteral("%1 %2").arg(r).arg(c)));
        const QString longText = QStringLiteral("Nana Akosua Agyeiwaa Boateng-Mensah");
        // Placed near the end of 80 rows and set before the view exists, so no later change signal
        // can draw attention to it; scrolling alone has to.
        model.item(75, 1)->setText(longText);
        LiveTableView view(&model, QStringLiteral("Nothing"));
        view.resize(800, 400);
        view.show();
        view.showResult(model.rowCount());
        QTableView* table = view.table();
        QVERIFY(table->rowAt(table->viewport()->height() - 1) < 70); // the long row is below the screen
        const int advance = table->fontMetrics().horizontalAdvance(longText);
        // The column must still be too narrow at this point, or the growth checked after scrolling
        // would prove nothing.
        QVERIFY(table->horizontalHeader()->sectionSize(1) < advance);
        table->scrollToBottom();
        QTRY_VERIFY(table->horizontalHeader()->sectionSize(1) >= advance);
    }

    // The table's cells measure as the standard delegate measures them, and a cell whose text
    // changed is painted with its new text, as a table that showed it from the start paints it.
    void plainCellsMeasureAndPaintTheirText_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("money") << QStringLiteral("GH₵ 25.0") << QStringLiteral("GH₵ 1250.5");
        QTest::newRow("name") << QStringLiteral("Ama") << QStringLiteral("Nana Akosua Agyeiwaa Boateng-Mensah");
        // The character before AM and PM is a narrow no-break space, not an ordinary one, so it
        // also has to be measured and painted like the rest of the text.
        QTest::newRow("time") << QStringLiteral("3:05\u202fPM GMT") << QStringLiteral("11:45\u202fAM GMT");
        // The new text is shorter here, so remains of the old one would stay visible if the cell
        // were not repainted in full.
        QTest::newRow("shorter") << QStringLiteral("Console Room 12") << QStringLiteral("PS 1");
    }
    void plainCellsMeasureAndPaintTheirText()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        // Only the middle cell carries the text under test; its neighbours are the same in both
        // tables, so a difference in the pictures points to that cell.
        const auto makeModel = [](QStandardItemModel& model, const QString& text) {
            model.setRowCount(3);
            model.setColumnCount(3);
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    model.setItem(r, c, new QStandardItem(r == 1 && c == 1 ? text : QStringLiteral("x%1").arg(r)));
        };
        QStandardItemModel changing;
        makeModel(changing, before);
        LiveTableView view(&changing, QStringLiteral("Nothing"));
        view.table()->setFocusPolicy(Qt::NoFocus); // no focus frame on either table
        view.resize(800, 300);
        view.show();
        view.showResult(changing.rowCount());
        QTableView* table = view.table();
        QStyledItemDelegate standard;
        // Takes font, style and widget from the real table, so the standard delegate measures
        // under the same conditions as the table's own.
        QStyleOptionViewItem option;
        option.initFrom(table->viewport());
        option.font = table->font();
        option.widget = table;
        // Measures the old text before the new one, so a width remembered for the cell must not be
        // reused once its text has changed. After the loop the model holds the new text, ready for
        // the painting check.
        for (const QString& text : {before, after}) {
            changing.item(1, 1)->setText(text);
            QCOMPARE(table->itemDelegate()->sizeHint(option, changing.index(1, 1)).width(),
                standard.sizeHint(option, changing.index(1, 1)).width());
        }
        view.showResult(changing.rowCount());
        // A fixed width, wide enough for the comparison not to depend on how the column was fitted
        // to the earlier text.
        table->horizontalHeader()->resizeSection(1, 400);

        QStandardItemModel fresh;
        makeModel(fresh, after);
        LiveTableView other(&fresh, QStringLiteral("Nothing"));
        other.table()->setFocusPolicy(Qt::NoFocus);
        other.resize(800, 300);
        other.show();
        other.showResult(fresh.rowCount());
        // Columns do not shrink or grow alike in the two tables, as they have shown different
        // texts, so the widths are copied to leave the painting as the one possible difference.
        for (int c = 0; c < 3; ++c)
            other.table()->horizontalHeader()->resizeSection(c, table->horizontalHeader()->sectionSize(c));
        // Compares the viewports pixel by pixel and tries again until pending layout and repaints
        // have settled.
        QTRY_COMPARE(table->viewport()->grab().toImage(), other.table()->viewport()->grab().toImage());
    }

    // The heading's arrow is made once per direction, not at each paint of the heading.
    void sortArrowIsMadeOnce()
    {
        RecordsTableModel model;
        const auto arrow = [&] {
            return model.headerData(RecordsTableModel::User, Qt::Horizontal, Qt::DecorationRole).value<QIcon>();
        };
        // The second argument is the descending flag, so this asks for the arrow pointing down.
        model.setSortIndicator(QStringLiteral("sort-record-user"), true);
        const QIcon down = arrow();
        QVERIFY(!down.isNull());
        // Copies of a QIcon share their cache key, while an icon built anew gets its own. Equal
        // keys therefore mean that the model returned the stored arrow again.
        QCOMPARE(arrow().cacheKey(), down.cacheKey());
        model.setSortIndicator(QStringLiteral("sort-record-user"), false);
        const QIcon up = arrow();
        // The two directions need separate icons; a single stored one would keep showing the old
        // direction after the order was reversed.
        QVERIFY(up.cacheKey() != down.cacheKey());
        QCOMPARE(arrow().cacheKey(), up.cacheKey());
        // A column that is not sorted by has no decoration at all, so its heading shows no arrow.
        QVERIFY(model.headerData(RecordsTableModel::Console, Qt::Horizontal, Qt::DecorationRole).isNull());
    }

    void salesPage()
    {
        test::TestContext t;
        SalesPage page(t.ctx());
        page.show();
        auto* empty = page.findChild<QLabel*>(QStringLiteral("emptyLabel"));
        QTRY_VERIFY(empty->isVisible());
        QCOMPARE(empty->text(), QStringLiteral("No Record Added"));

        // The same object is inserted several times with new values; each insert makes a row of
        // its own.
        FinancialCompanion day;
        day.money = QStringLiteral("25.0");
        day.date = QStringLiteral("December 15, 2026");
        QVERIFY(t.ctx().db().insert(day).ok());
        day.money = QStringLiteral("40.5");
        day.date = QStringLiteral("December 16, 2026");
        QVERIFY(t.ctx().db().insert(day).ok());
        QTableView* table = tableOf(&page);
        QTRY_COMPARE(table->model()->rowCount(), 2);
        QCOMPARE(cell(table, 0, 0), QStringLiteral("1"));
        // The later day was inserted last and is listed first.
        QCOMPARE(cell(table, 0, 1), QStringLiteral("December 16, 2026"));
        QCOMPARE(cell(table, 0, 2), QStringLiteral("GH₵ 40.5"));
        QCOMPARE(cell(table, 1, 2), QStringLiteral("GH₵ 25.0"));
        QVERIFY(table->isVisible());

        // A read that fails keeps the days shown; the failure goes to the message bar.
        QSignalSpy failed(&t.ctx().db(), &LocalDatabase::queryFailed);
        day.money = QStringLiteral("12.0");
        day.date = QStringLiteral("December 17, 2026");
        QVERIFY(t.ctx().db().insert(day).ok());
        // Set after the insert has returned, so the write succeeds and it is the page's own read,
        // caused by that write, that fails.
        sql::faults::failNextSelects();
        // Runs the event loop until the failure is reported; checking earlier would look at the
        // page before it had tried to read.
        QVERIFY(failed.wait(3000));
        QCOMPARE(table->model()->rowCount(), 2);
        QVERIFY(table->isVisible());
        // A failed read must not look like an empty table, so the label stays hidden and the old
        // rows remain.
        QVERIFY(!empty->isVisible());
        QCOMPARE(cell(table, 0, 2), QStringLiteral("GH₵ 40.5"));
        // The next read shows them all.
        QVERIFY(t.ctx().db().insert(day).ok());
        // The two days shown before, the one whose read failed and the one just inserted. The last
        // two carry the same date and are listed separately, so days are not merged.
        QTRY_COMPARE(table->model()->rowCount(), 4);
        QCOMPARE(cell(table, 0, 2), QStringLiteral("GH₵ 12.0"));
    }
};

// Supplies main() with the application object that the pages, dialogs and fonts in these tests
// need.
QTEST_MAIN(TestHistoryPages)
#include "tst_history_pages.moc"
