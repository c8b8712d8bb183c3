#include "core/DateFormats.h"
#include "core/TimeOfDay.h"
#include "db/LocalDatabase.h"
#include "play/RecordsQuery.h"
#include "play/screens/RecordsPage.h"
#include "play/screens/RecordsTableModel.h"
#include "play/screens/SalesPage.h"
#include "support/TestContext.h"
#include "widgets/LiveTableView.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

using namespace velmo;

namespace {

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

QTableView* tableOf(QWidget* page) { return page->findChild<QTableView*>(QStringLiteral("table")); }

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
        RecordsView v;
        v.clickHeading(QStringLiteral("sort-record-user"));
        QCOMPARE(v.descending, false);
        v.clickHeading(QStringLiteral("sort-record-user"));
        QCOMPARE(v.descending, true);
        v.clickHeading(QStringLiteral("sort-record-console"));
        QCOMPARE(v.sortKey, QStringLiteral("sort-record-console"));
        QCOMPARE(v.descending, false);
        QCOMPARE(v.query().limit, 100);
        v.search = QStringLiteral("a");
        QCOMPARE(v.query().limit, -1);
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
        addRecord(db, QStringLiteral("Gone"), base + std::chrono::hours(500), true);
        addRecord(db, QStringLiteral("Ama"), base - std::chrono::hours(1), false, true, QStringLiteral("Xbox"));

        RecordsPage page(t.ctx());
        page.resize(1280, 800);
        page.show();
        QTableView* table = tableOf(&page);
        QTRY_COMPARE(table->model()->rowCount(), 100);
        // Newest first, the deleted one never listed, the formats of each column.
        QCOMPARE(cell(table, 0, RecordsTableModel::User), QStringLiteral("Customer 104"));
        QCOMPARE(cell(table, 0, RecordsTableModel::Number), QStringLiteral("1"));
        QCOMPARE(cell(table, 0, RecordsTableModel::Purchased), QStringLiteral("01:30:00"));
        QCOMPARE(cell(table, 0, RecordsTableModel::Cost), QStringLiteral("GH₵ 0.0"));
        QCOMPARE(cell(table, 0, RecordsTableModel::Date), QStringLiteral("Dec 5, 2026"));
        QCOMPARE(table->model()->headerData(RecordsTableModel::Purchased, Qt::Horizontal).toString(), QStringLiteral("Time\nPurchased"));

        // Typing lifts the limit; a paused record shows its box ticked.
        auto* search = page.findChild<QLineEdit*>(QStringLiteral("searchField"));
        search->setText(QStringLiteral("  ama "));
        QTRY_COMPARE(table->model()->rowCount(), 1);
        QCOMPARE(table->model()->index(0, RecordsTableModel::Paused).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        search->setText(QStringLiteral("customer"));
        QTRY_COMPARE(table->model()->rowCount(), 105);

        // An invalid pattern lists nothing and shows no error; a valid one recovers.
        search->setText(QStringLiteral("custom(er"));
        QTRY_COMPARE(table->model()->rowCount(), 0);
        QVERIFY(page.findChild<QLabel*>(QStringLiteral("emptyLabel"))->isVisible());
        search->setText(QStringLiteral("customer 10[34]"));
        QTRY_COMPARE(table->model()->rowCount(), 2);

        // Sorting by clicking headings.
        search->clear();
        QTRY_COMPARE(table->model()->rowCount(), 100);
        table->horizontalHeader()->sectionClicked(RecordsTableModel::User);
        QTRY_COMPARE(cell(table, 0, RecordsTableModel::User), QStringLiteral("Ama"));
        QVERIFY(!table->model()->headerData(RecordsTableModel::User, Qt::Horizontal, Qt::DecorationRole).isNull());
        table->horizontalHeader()->sectionClicked(RecordsTableModel::User);
        QTRY_COMPARE(cell(table, 0, RecordsTableModel::User), QStringLiteral("Customer 99"));

        // The page follows the database.
        RecordCompanion cost;
        cost.timeCost = 25.0;
        QVERIFY(db.update(cost, QStringLiteral("user = ?"), {QStringLiteral("Customer 99")}).ok());
        QTRY_COMPARE(cell(table, 0, RecordsTableModel::Cost), QStringLiteral("GH₵ 25.0"));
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
        const int before = table->horizontalHeader()->sectionSize(RecordsTableModel::User);
        const QString longName = QStringLiteral("Nana Akosua Agyeiwaa Boateng-Mensah");
        addRecord(t.ctx().db(), longName, t.clock().now() + std::chrono::minutes(1));
        QTRY_COMPARE(table->model()->rowCount(), 2);
        QTRY_VERIFY(table->horizontalHeader()->sectionSize(RecordsTableModel::User) > before);
        QVERIFY(table->horizontalHeader()->sectionSize(RecordsTableModel::User)
                >= table->fontMetrics().horizontalAdvance(longName));
    }

    void salesPage()
    {
        test::TestContext t;
        SalesPage page(t.ctx());
        page.show();
        auto* empty = page.findChild<QLabel*>(QStringLiteral("emptyLabel"));
        QTRY_VERIFY(empty->isVisible());
        QCOMPARE(empty->text(), QStringLiteral("No Record Added"));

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
        QCOMPARE(cell(table, 0, 1), QStringLiteral("December 16, 2026"));
        QCOMPARE(cell(table, 0, 2), QStringLiteral("GH₵ 40.5"));
        QCOMPARE(cell(table, 1, 2), QStringLiteral("GH₵ 25.0"));
        QVERIFY(table->isVisible());
    }
};

QTEST_MAIN(TestHistoryPages)
#include "tst_history_pages.moc"
