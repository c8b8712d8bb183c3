/*
 * Runs the play operations against a fixture that holds a database, preferences, an account, a
 * cloud that records its calls and a clock set by hand, then checks what each call leaves behind:
 * the play record, the console's status, the day's sales entry, the owed portions and the cloud
 * calls. Unless a test sets it otherwise, the clock stands at 14:03:07 on December 16, 2026. An
 * operation takes the caller's copy of a record, so tests read the stored one again to judge a
 * result, and pass an old copy on purpose where the stored state must decide. Slots with a
 * matching _data slot run once per row. The random walk near the end ties the single cases
 * together by comparing itemised charges with day totals after every step.
 */
#include "PlayFixture.h"
#include "books/ChargeItemData.h"
#include "catalogue/ConsoleOperations.h"
#include "core/DecimalText.h"
#include "core/TimeOfDay.h"
#include "play/Countdown.h"
#include "play/CountdownTicker.h"
#include "play/PortionList.h"
#include "play/SalesLedger.h"
#include "play/StartPlayRules.h"
#include "prefs/Credentials.h"
#include "prefs/PasswordEncoding.h"
#include "prefs/Preferences.h"

#include <QRandomGenerator>
#include <QtTest>

#include <sqlite3.h>

using namespace velmo;
using namespace velmo::test;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

namespace {

// A duration is carried as a DateTime near year -1, so its count from 1970 is a negative number.
// The portion list stores this same number as text, which is why the expected lists below are
// built from it.
qint64 micros(DateTime t) { return t.microsecondsSinceEpoch(); }

// Builds a request for h hours and m minutes more. In Purchased mode picked is a duration, while
// in EndTime mode the same field holds the new end, so a test that switches the mode must replace
// picked as well. Fields left alone, such as openedAt and announce, keep the defaults of
// AddTimeRequest.
AddTimeRequest purchasedAddition(int h, int m, bool fromAlert = false, bool bonus = false)
{
    AddTimeRequest r;
    r.fromAlert = fromAlert;
    r.picked = timeofday::make(h, m);
    r.mode = TimeMode::Purchased;
    r.bonus = bonus;
    return r;
}

// Tells where an addition comes from and whether the hour before it is already paid. That decides
// the portion list: an unpaid hour has to go in front of the added half hour, while a paid one
// must stay out or it would be charged a second time.
enum class AddCase { FromAlert, TileUncharged, TileCharged };

// The statements the desk's connection starts while this lives, as written (values left out).
class StatementLog {
public:
    // Keep one log at a time on a connection, because SQLite holds a single trace callback per
    // connection and a second registration replaces the first. The database must outlive the log,
    // since the destructor uses the handle again.
    explicit StatementLog(LocalDatabase& db) : m_db(db.connection()->handle())
    {
        // Passing this lets the static callback find its log, so the object must stay at one
        // address while the trace is on.
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &StatementLog::traced, this);
    }
    // A mask of 0 with a null callback turns tracing off. Without it SQLite would go on calling
    // into a destroyed object at the next statement.
    ~StatementLog() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    // A copy would share the handle, and whichever object died first would switch off the trace
    // for the other.
    StatementLog(const StatementLog&) = delete;
    StatementLog& operator=(const StatementLog&) = delete;

    // Counts the statements that start with one of the beginnings, each statement once even if
    // several match. The match is case-sensitive, and a beginning that ends in a space, such as
    // "UPDATE record ", keeps out tables whose names merely start with that word.
    int count(const QStringList& beginnings) const
    {
        return int(std::count_if(m_sql.begin(), m_sql.end(), [&](const QString& sql) {
            return std::any_of(
                beginnings.begin(), beginnings.end(), [&](const QString& b) { return sql.startsWith(b); });
        }));
    }
    // Joins the statements one to a line as the failure text, so a wrong count shows what was
    // really run.
    QString all() const { return m_sql.join(QLatin1Char('\n')); }

private:
    // For SQLITE_TRACE_STMT the third argument is the prepared statement and the fourth its SQL
    // text with placeholders unexpanded, or a comment when a trigger starts. Such a comment begins
    // with two dashes, so no beginning used here matches it.
    static int traced(unsigned, void* self, void*, void* sql)
    {
        // fromUtf8 makes a copy, which is needed because the text belongs to SQLite and is not
        // ours to keep after the callback returns.
        static_cast<StatementLog*>(self)->m_sql << QString::fromUtf8(static_cast<const char*>(sql));
        return 0;
    }

    // Borrowed from the LocalDatabase, so it is never closed here.
    sqlite3* m_db;
    QStringList m_sql;
};

} // namespace

// QTest data columns carry their values through QVariant, which needs the types known as
// metatypes. The macro specialises a Qt template and so has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(AddCase)
Q_DECLARE_METATYPE(TimeMode)

// Prices: 30 min 7, hour 11, 2 h 23.
class TestPlayOperations : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs each private slot as a test, taking its rows from the slot of the same name
    // with _data added. These three are defined after the class because their bodies are long.
    void booksMatchTheSalesEntriesThroughADesksDays_data();
    void booksMatchTheSalesEntriesThroughADesksDays();
    void aChargeTheBooksCannotTakeIsNotMade();
    void startPlayWritesRecordAndBusyConsole()
    {
        PlayFixture f;
        f.setAttendant(QStringLiteral("Kofi"));
        StartPlayRequest request;
        request.console = QStringLiteral("PS5 A");
        request.customer = QStringLiteral("Ama");
        request.uid = QStringLiteral("uid-1");
        request.photoUrl = QStringLiteral("https://photos/ama.png");
        request.picked = timeofday::make(1, 30, 20); // seconds of the picked value do not move the end
        request.multiplayer = true;
        const Result<qint64> id = f.ops().startPlay(request);
        // QVERIFY2 leaves the test when the start fails, so *id below is read only from a result
        // that holds a value.
        QVERIFY2(id.ok(), qPrintable(id.error()));

        const RecordData r = f.record(*id);
        const DateTime now = f.clock().now();
        QCOMPARE(r.user, QStringLiteral("Ama"));
        QCOMPARE(r.console, QStringLiteral("PS5 A"));
        // The picked 1:30:20 is stored whole in both durations, while the end is 14:03:07 plus 90
        // minutes, 15:33:07. The 20 seconds therefore show in the record but not in the end.
        QCOMPARE(micros(r.timeRemaining), micros(timeofday::make(1, 30, 20)));
        QCOMPARE(micros(r.timePurchased), micros(timeofday::make(1, 30, 20)));
        QCOMPARE(r.startTime, now);
        QCOMPARE(r.endTime, now + minutes(90));
        QVERIFY(r.canDeleteRecord);
        QCOMPARE(r.timer, QStringLiteral("Kofi"));
        // A fresh play has an empty list: timePurchased itself stands for the one unpaid portion,
        // and the list is first written by an addition.
        QCOMPARE(r.timePurchasedList, QString());
        QVERIFY(r.multiplayer);
        QVERIFY(!r.micSupport);
        QVERIFY(!r.timePaused && !r.timeUp && !r.moneyAdded && !r.bonus && !r.deleted);
        QCOMPARE(r.timeCost, 0.0);
        QCOMPARE(r.uid, QStringLiteral("uid-1"));
        QCOMPARE(r.photoUrl, QStringLiteral("https://photos/ama.png"));
        QCOMPARE(f.consoleStatus(QStringLiteral("PS5 A")), QStringLiteral("Busy"));
        QCOMPARE(f.consoleStatus(QStringLiteral("PS5 B")), QStringLiteral("Free"));
        QVERIFY(f.sales().isEmpty()); // starting charges nothing
    }

    void startWithoutCustomerChoiceIsGuest()
    {
        PlayFixture f;
        // Without this preference no console status is sent and the check of the recorded cloud
        // call below would find nothing.
        f.prefs().set(pref::uploadedConsole, true);
        StartPlayRequest request;
        request.console = QStringLiteral("PS5 A");
        request.customerOffered = false;
        request.picked = timeofday::oneHour();
        const Result<qint64> id = f.ops().startPlay(request);
        QVERIFY(id.ok());
        QCOMPARE(f.record(*id).user, QStringLiteral("Guest"));
        // The cloud gets the (empty) customer selection as it was, not "Guest".
        QCOMPARE(f.cloud().calls, QStringList{QStringLiteral("busy PS5 A||2026-12-16 15:03:07.000")});
    }

    // 22:00, end picked at 01:00: three hours bought, the end is 01:00 of today (already past as an
    // instant), and the time left wraps to three hours.
    void endTimeModeStart()
    {
        PlayFixture f(at(2026, 12, 16, 22, 0, 0));
        StartPlayRequest request;
        request.console = QStringLiteral("PS5 A");
        request.customer = QStringLiteral("Ama");
        request.picked = at(2026, 12, 16, 1, 0, 0);
        request.mode = TimeMode::EndTime;
        const Result<qint64> id = f.ops().startPlay(request);
        QVERIFY(id.ok());
        const RecordData r = f.record(*id);
        QCOMPARE(timeofday::hms(r.timeRemaining), seconds(hours(3)));
        QCOMPARE(timeofday::hms(r.timePurchased), seconds(hours(3)));
        QCOMPARE(r.endTime, at(2026, 12, 16, 1, 0, 0));

        // remainingTime looks at the time of day alone: 01:00 minus 22:00 is -21 hours, and adding
        // a day gives 3. The countdown has to be started with now plus this value, because the
        // stored end lies 21 hours in the past and would count as over.
        const seconds left = f.ops().remainingTime(r);
        QCOMPARE(left, seconds(hours(3)));
        CountdownTicker ticker(f.clock());
        Countdown countdown(ticker);
        countdown.start(f.clock().now() + left);
        QCOMPARE(countdown.text(), QStringLiteral("03:00:00"));

        // The start charges at time-up what it bought: 3 hours.
        const Result<double> charged = f.ops().chargeTimeUp(r);
        QVERIFY(charged.ok());
        // 31 is neither three times the hour price, 33, nor two hours plus one, 34, so three hours
        // must be priced as a length of their own.
        QCOMPARE(*charged, 31.0);
    }

    void remainingTime_data()
    {
        // The rule behind the rows is the end's time of day minus the current one, with a day
        // added when the result is negative. It therefore lies from 0 up to just under 24 hours
        // and cannot tell a play that ended five minutes ago from one that ends in 23:55:00.
        QTest::addColumn<DateTime>("end");
        QTest::addColumn<qint64>("expectedSeconds");
        const DateTime now = at(2026, 12, 16, 14, 3, 7);
        QTest::newRow("ends in 90 minutes") << now + minutes(90) << qint64(90 * 60);
        QTest::newRow("ended 5 minutes ago wraps to 23:55:00") << now - minutes(5) << qint64(23 * 3600 + 55 * 60);
        QTest::newRow("ends now") << now << qint64(0);
        // 15:00:00 minus 14:03:07 is 56 minutes 53 seconds, whatever the date of the end. The next
        // row is the wrapped form: 9:56:53 to midnight plus one hour makes 10:56:53.
        QTest::newRow("only the time of day counts") << DateTime::fromLocal(0, 0, 0, 15, 0, 0) << qint64(56 * 60 + 53);
        QTest::newRow("tomorrow, less than a day away") << at(2026, 12, 17, 1, 0, 0) << qint64(10 * 3600 + 56 * 60 + 53);
    }
    void remainingTime()
    {
        QFETCH(DateTime, end);
        QFETCH(qint64, expectedSeconds);
        const DateTime now = at(2026, 12, 16, 14, 3, 7);
        // This overload is static and gets both instants, so the rule is checked without a fixture
        // or a clock.
        QCOMPARE(PlayOperations::remainingTime(end, now).count(), expectedSeconds);
    }

    // The real end of a running play, from its start (or last resume) and its stored end; an end
    // written by an addition in end-time mode keeps only its time of day, on an early date.
    void realEnd_data()
    {
        // In each row the expected value is the first instant after the start that has the end's
        // time of day. Code that needs to know whether a play is over has to use this, since the
        // stored end may lie before the start or carry an early date.
        QTest::addColumn<DateTime>("start");
        QTest::addColumn<DateTime>("end");
        QTest::addColumn<DateTime>("expected");
        const DateTime start = at(2026, 12, 16, 14, 3, 7);
        QTest::newRow("dated end") << start << at(2026, 12, 16, 15, 3, 7) << at(2026, 12, 16, 15, 3, 7);
        QTest::newRow("dated end past midnight")
            << at(2026, 12, 16, 22, 0, 0) << at(2026, 12, 16, 1, 0, 0) << at(2026, 12, 17, 1, 0, 0);
        QTest::newRow("early date, later that day") << start << timeofday::make(16, 30) << at(2026, 12, 16, 16, 30, 0);
        QTest::newRow("early date, past midnight")
            << at(2026, 12, 16, 22, 0, 0) << timeofday::make(1, 0) << at(2026, 12, 17, 1, 0, 0);
        // The end must be strictly later than the start: an end at the very time of day of the
        // start means a full day, 14:00 to 14:00 tomorrow, and not a play of no length.
        QTest::newRow("early date, at the start's time of day")
            << at(2026, 12, 16, 14, 0, 0) << timeofday::make(14, 0) << at(2026, 12, 17, 14, 0, 0);
    }
    void realEnd()
    {
        QFETCH(DateTime, start);
        QFETCH(DateTime, end);
        QFETCH(DateTime, expected);
        RecordData r;
        r.startTime = start;
        r.endTime = end;
        const std::optional<DateTime> real = PlayOperations::realEnd(r);
        // realEnd returns an optional, so it has to hold a value before it is read; each row here
        // has a usable start and end.
        QVERIFY(real);
        QCOMPARE(*real, expected);
    }

    void tileFiveMinutesLateShowsWrappedTime()
    {
        PlayFixture f;
        const RecordData r = f.startPurchase(1, 0);
        // 65 minutes after 14:03:07 it is 15:08:07, five minutes past the end at 15:03:07. The
        // tile shows the wrapped value instead of zero or a negative time.
        f.clock().advance(minutes(65));
        CountdownTicker ticker(f.clock());
        Countdown countdown(ticker);
        countdown.start(f.clock().now() + f.ops().remainingTime(r));
        QCOMPARE(countdown.text(), QStringLiteral("23:55:00"));
    }

    // Every case of an addition of time, in both time modes: what the record says afterwards, and
    // what the next time-up charges. The customer always pays for the first hour (11) plus the
    // paid addition of 30 minutes (7); a bonus addition is free.
    void addTime_data()
    {
        // The expected list is what remains to be paid after the addition, and expectedMoneyAdded
        // is true exactly in the rows where that list is empty. Both are the same for either time
        // mode, so the mode changes how the end is written but not what is owed.
        QTest::addColumn<AddCase>("addCase");
        QTest::addColumn<bool>("bonus");
        QTest::addColumn<TimeMode>("mode");
        QTest::addColumn<QString>("expectedList");
        QTest::addColumn<bool>("expectedMoneyAdded");
        const QString hour = QString::number(micros(timeofday::oneHour()));
        const QString half = QString::number(micros(timeofday::make(0, 30)));
        struct Row {
            const char* name;
            AddCase addCase;
            bool bonus;
            QString list;
            bool moneyAdded;
        };
        // After an alert or an earlier pause the hour is paid, so only the half hour is listed, or
        // nothing when it is a bonus. On an uncharged tile the hour must be listed by the
        // addition: "hour,half" when paid for, and "hour" alone with a bonus, which leaves the
        // free half hour out while the hour stays due.
        const Row rows[] = {
            {"alert", AddCase::FromAlert, false, half, false},
            {"alert bonus", AddCase::FromAlert, true, QString(), true},
            {"tile uncharged", AddCase::TileUncharged, false, hour + u',' + half, false},
            {"tile uncharged bonus", AddCase::TileUncharged, true, hour, false},
            {"tile charged", AddCase::TileCharged, false, half, false},
            {"tile charged bonus", AddCase::TileCharged, true, QString(), true},
        };
        for (const Row& r : rows) {
            // Each of the six cases runs in both modes, giving twelve rows whose names end in the
            // mode.
            for (TimeMode mode : {TimeMode::Purchased, TimeMode::EndTime}) {
                const QByteArray name = QByteArray(r.name) + (mode == TimeMode::Purchased ? ", purchased" : ", end time");
                QTest::newRow(name.constData()) << r.addCase << r.bonus << mode << r.list << r.moneyAdded;
            }
        }
    }
    void addTime()
    {
        QFETCH(AddCase, addCase);
        QFETCH(bool, bonus);
        QFETCH(TimeMode, mode);
        QFETCH(QString, expectedList);
        QFETCH(bool, expectedMoneyAdded);

        PlayFixture f;
        RecordData r = f.startPurchase(1, 0); // 14:03:07 to 15:03:07
        if (addCase == AddCase::TileCharged) {
            // Paused at 14:23:07 with 40 minutes left (charged then), resumed at once: ends 15:03:07 again.
            f.clock().advance(minutes(20));
            // The pause charges the whole hour that was bought, 11, and not the 20 minutes played.
            // Pausing is thus how this case gets a play that is paid but still running.
            QVERIFY(f.ops().pause(r));
            QVERIFY(f.ops().resume(f.record(r.id), QStringLiteral("PS5 B")));
            r = f.record(r.id);
        }
        // The clock is set to the play's end, 15:03:07, in all cases. This lets the picked end of
        // 15:33 come 30 minutes later by the clock's hour and minute, matching the purchased
        // duration.
        f.clock().set(at(2026, 12, 16, 15, 3, 7));
        if (addCase == AddCase::FromAlert)
            QCOMPARE(*f.ops().chargeTimeUp(r), 11.0);
        // Takes the permission away first, so that the check for canDeleteRecord further down
        // proves that an addition gives it back.
        f.ops().withdrawDeletePermission(r.id);
        // Reads the record again because addTime is handed the state after the charge and the
        // withdrawal; the copy from the start no longer matches the stored play.
        r = f.record(r.id);

        AddTimeRequest request;
        request.fromAlert = addCase == AddCase::FromAlert;
        request.bonus = bonus;
        request.mode = mode;
        // Thirty minutes either way: bought as a duration, or picked as a new end of 15:33 (dated in
        // year -1, as the dialog's default is).
        request.picked = mode == TimeMode::Purchased ? timeofday::make(0, 30) : DateTime::fromLocal(0, 0, 0, 15, 33);
        QVERIFY(f.ops().addTime(r, request));

        const RecordData after = f.record(r.id);
        // One hour plus 30 minutes in both modes: for a picked end the addition is worked out as
        // 15:33 against 15:03, without the seconds.
        QCOMPARE(micros(after.timePurchased), micros(timeofday::make(1, 30)));
        // A purchase moves the old end on by 30 minutes, to 15:33:07. An end-time addition stores
        // the picked value as it is, with its early date, so later readers depend on realEnd to
        // place it on a day.
        QCOMPARE(after.endTime, mode == TimeMode::Purchased ? r.endTime + minutes(30) : request.picked);
        QCOMPARE(after.timePurchasedList, expectedList);
        QCOMPARE(after.moneyAdded, expectedMoneyAdded);
        QVERIFY(after.canDeleteRecord);
        QCOMPARE(after.bonus, bonus);
        // An addition leaves timeRemaining as it was; the new length shows in timePurchased and
        // the end.
        QCOMPARE(after.timeRemaining, r.timeRemaining);

        QVERIFY(f.ops().chargeTimeUp(after).ok());
        // The total is checked rather than the last call's result, because the hour may have been
        // charged earlier. An alert play pays 11 and then 7, an uncharged tile pays 18 at once,
        // and both must end at 18.
        const double paid = bonus ? 11.0 : 18.0;
        QCOMPARE(f.record(r.id).timeCost, paid);
        QCOMPARE(f.dayTotal(f.clock().now()), decimalText(paid));
    }

    void timeUpChargesFreshPurchaseOnce()
    {
        PlayFixture f;
        const RecordData r = f.startPurchase(2, 15);
        f.clock().advance(minutes(135));
        const Result<double> charged = f.ops().chargeTimeUp(r);
        QVERIFY(charged.ok());
        // Two hours cost 23, and the remaining 15 minutes are charged at the half-hour price of 7.
        QCOMPARE(*charged, 7.0 + 23.0);
        const RecordData after = f.record(r.id);
        QCOMPARE(after.timeCost, 30.0);
        QCOMPARE(f.dayTotal(f.clock().now()), QStringLiteral("30.0"));
        // The record says it is paid: a second time-up of the same play (after a rebuild or a
        // restart) charges nothing.
        QCOMPARE(after.timePurchasedList, QString());
        QVERIFY(after.moneyAdded);
        // The record passed here is the one read after the charge, with moneyAdded set and an
        // empty list, so nothing is left to price.
        QCOMPARE(*f.ops().chargeTimeUp(after), 0.0);
        QVERIFY(f.ops().stop(after));
        QCOMPARE(f.record(r.id).timeCost, 30.0);
        // One sales row for the day shows that neither the second time-up nor the stop opened
        // another entry.
        QCOMPARE(f.sales().size(), 1);
    }

    void twoTileAdditionsAreAllChargedAtTimeUp()
    {
        PlayFixture f;
        const RecordData r = f.startPurchase(1, 0);
        // Each addition gets a record read just before it. The copy from the start would be
        // refused the second time, as the stored play has changed since.
        QVERIFY(f.ops().addTime(f.record(r.id), purchasedAddition(0, 30)));
        QVERIFY(f.ops().addTime(f.record(r.id), purchasedAddition(1, 0)));
        const RecordData after = f.record(r.id);
        const auto list = PortionList::parse(after.timePurchasedList);
        QVERIFY(list.ok());
        // The first addition writes the original hour and its own half hour, and the second
        // appends only its own hour. The order of purchase is kept.
        QCOMPARE(list->portions(), (QList<DateTime>{timeofday::oneHour(), timeofday::make(0, 30), timeofday::oneHour()}));
        QCOMPARE(micros(after.timePurchased), micros(timeofday::make(2, 30)));
        // Portions are priced one by one: 11 + 7 + 11 makes 29. The same two and a half hours
        // bought in one piece would use the two-hour price of 23 instead, so joining portions
        // before pricing would change the bill.
        QCOMPARE(*f.ops().chargeTimeUp(after), 11.0 + 7.0 + 11.0);
        QCOMPARE(f.record(r.id).timeCost, 29.0);
    }

    // A charge writes the play record once and the day's sales entry once, however many portions
    // it books, in one transaction with no savepoints inside it.
    void aChargeWritesEachRowOnce_data()
    {
        // The text picks the operation that does the charging, and the cost doubles as the
        // expected result, record cost and day total. That works because each play is charged
        // once, on a fresh day.
        QTest::addColumn<QString>("charge");
        QTest::addColumn<double>("cost"); // the record's time_cost after it
        // Portions: 1 h (11), then 30 min (7) and 1 h (11) added from the tile.
        QTest::newRow("time-up of one portion") << "time-up 1" << 11.0;
        QTest::newRow("time-up of three portions") << "time-up 3" << 29.0;
        QTest::newRow("pause of three portions") << "pause" << 29.0;
        QTest::newRow("stop of three portions") << "stop" << 29.0;
        QTest::newRow("an owed portion") << "owed" << 11.0;
    }
    void aChargeWritesEachRowOnce()
    {
        QFETCH(QString, charge);
        QFETCH(double, cost);
        PlayFixture f;
        const RecordData r = f.startPurchase(1, 0);
        // The single-portion rows skip the additions and so take the path where the list is empty
        // and timePurchased is the portion.
        if (charge != u"time-up 1" && charge != u"owed") {
            QVERIFY(f.ops().addTime(f.record(r.id), purchasedAddition(0, 30)));
            QVERIFY(f.ops().addTime(f.record(r.id), purchasedAddition(1, 0)));
        }
        qint64 owedId = 0;
        if (charge == u"owed") {
            // Nobody signed in, nor ever here: the time-up keeps the hour as owed.
            f.account().setUid({});
            f.prefs().remove(pref::deskOwnerUid);
            // valueOr(-1) turns a failed call into a number that no row expects, so an error
            // cannot pass for a charge of 0.0. Here 0.0 means that the call succeeded and the hour
            // was kept as owed.
            QCOMPARE(f.ops().chargeTimeUp(f.record(r.id)).valueOr(-1), 0.0);
            // Signing in again mends the cause before the log starts, so the charge of the owed
            // portion below can be priced and is the work that gets counted.
            f.account().setUid(QStringLiteral("hub-owner-uid"));
            const auto kept = f.ops().owed().listOwed();
            QCOMPARE(int(kept.valueOr({}).size()), 1);
            owedId = kept->first().id;
        }
        const RecordData before = f.record(r.id);
        {
            // The log lives only in this block, so neither the setup above nor the reads after it
            // are counted.
            StatementLog log(f.db());
            if (charge.startsWith(u"time-up"))
                QCOMPARE(f.ops().chargeTimeUp(before).valueOr(-1), cost);
            else if (charge == u"pause")
                QVERIFY(f.ops().pause(before));
            else if (charge == u"stop")
                QVERIFY(f.ops().stop(before));
            else
                QCOMPARE(f.ops().owed().charge(owedId).valueOr(-1), cost);
            QVERIFY2(log.count({QStringLiteral("UPDATE record ")}) == 1, qPrintable(log.all()));
            // The day's entry may be opened with an INSERT or raised with an UPDATE. Both forms
            // are counted together, so writing it once per portion would give 3 instead of 1.
            QVERIFY2(log.count({QStringLiteral("UPDATE financial "), QStringLiteral("INSERT INTO financial ")}) == 1,
                qPrintable(log.all()));
            QVERIFY2(log.count({QStringLiteral("SAVEPOINT")}) == 0, qPrintable(log.all()));
        }
        QCOMPARE(f.record(r.id).timeCost, cost);
        QCOMPARE(f.dayTotal(f.clock().now()), decimalText(cost));
        QVERIFY(f.record(r.id).moneyAdded);
        QVERIFY(f.record(r.id).timePurchasedList.isEmpty());
    }

    void pauseChargesThenResumeAndPauseAgainChargesNothing()
    {
        PlayFixture f;
        f.setAttendant(QStringLiteral("Kofi"));
        const RecordData r = f.startPurchase(1, 0);
        f.clock().advance(minutes(20));
        QVERIFY(f.ops().pause(r));
        RecordData paused = f.record(r.id);
        QVERIFY(paused.timePaused);
        QVERIFY(paused.moneyAdded);
        // Paused at 14:23:07 with the end at 15:03:07, the play keeps 40 minutes. From here on
        // timeRemaining holds the time left and the end is only the moment of the pause.
        QCOMPARE(timeofday::hms(paused.timeRemaining), seconds(minutes(40)));
        QCOMPARE(paused.endTime, f.clock().now());
        QCOMPARE(paused.timeCost, 11.0);
        QCOMPARE(f.consoleStatus(QStringLiteral("PS5 A")), QStringLiteral("Free"));

        f.clock().advance(minutes(10));
        f.setAttendant(QStringLiteral("Esi"));
        QVERIFY(f.ops().resume(paused, QStringLiteral("PS5 B")));
        const RecordData resumed = f.record(r.id);
        QVERIFY(!resumed.timePaused);
        QCOMPARE(resumed.console, QStringLiteral("PS5 B"));
        // Resuming starts a new stretch at 14:33:07 that ends 40 minutes later, at 15:13:07. The
        // ten minutes spent paused cost the customer nothing.
        QCOMPARE(resumed.startTime, f.clock().now());
        QCOMPARE(resumed.endTime, f.clock().now() + minutes(40));
        QVERIFY(!resumed.canDeleteRecord);
        // The attendant on the record becomes the one who resumed the play, not the one who
        // started it.
        QCOMPARE(resumed.timer, QStringLiteral("Esi"));
        QCOMPARE(resumed.timeCost, 11.0); // same day: kept
        QCOMPARE(f.consoleStatus(QStringLiteral("PS5 B")), QStringLiteral("Busy"));
        QCOMPARE(f.consoleStatus(QStringLiteral("PS5 A")), QStringLiteral("Free"));

        f.clock().advance(minutes(15));
        QVERIFY(f.ops().pause(resumed));
        // 15 of the 40 minutes were played, leaving 25. The cost stays at 11 because moneyAdded
        // survived the resume, so the second pause finds nothing to charge.
        QCOMPARE(timeofday::hms(f.record(r.id).timeRemaining), seconds(minutes(25)));
        QCOMPARE(f.record(r.id).timeCost, 11.0);
        QCOMPARE(f.dayTotal(f.clock().now()), QStringLiteral("11.0"));
    }

    void resumeDay_data()
    {
        // The record's cost belongs to one day: resuming on a later date sets it back to 0, while
        // the money already taken stays in the entry of the day it was charged.
        QTest::addColumn<int>("daysLater");
        QTest::addColumn<double>("expectedCost");
        QTest::newRow("same day keeps the cost") << 0 << 11.0;
        QTest::newRow("next day starts afresh") << 1 << 0.0;
        QTest::newRow("two days later starts afresh") << 2 << 0.0;
    }
    void resumeDay()
    {
        QFETCH(int, daysLater);
        QFETCH(double, expectedCost);
        PlayFixture f;
        const RecordData r = f.startPurchase(1, 0);
        f.clock().advance(minutes(20));
        QVERIFY(f.ops().pause(r));
        // Resuming at 23:00 keeps the 40 minutes that are left within the same date, so the end at
        // 23:40 does not bring midnight into this test.
        f.clock().set(at(2026, 12, 16 + daysLater, 23, 0, 0));
        QVERIFY(f.ops().resume(f.record(r.id), QStringLiteral("PS5 A")));
        const RecordData resumed = f.record(r.id);
        QCOMPARE(resumed.timeCost, expectedCost);
        QCOMPARE(resumed.endTime, f.clock().now() + minutes(40));
        QCOMPARE(f.dayTotal(at(2026, 12, 16)), QStringLiteral("11.0")); // the day's sales keep the charge
    }

    void dayEntries()
    {
        PlayFixture f;
        const RecordData a = f.startPurchase(1, 0);
        const RecordData b = f.startPurchase(0, 30, QStringLiteral("PS5 B"));
        const QString ps5 = QStringLiteral("PS5");
        // chargePortion books one portion to the day and to the play's cost but does not mark the
        // play as paid. That is why the time-up of the same play further down charges its hour
        // again and brings its cost to 22.
        QCOMPARE(*f.ops().chargePortion(timeofday::oneHour(), ps5, false, false, a.id), 11.0);
        QCOMPARE(f.sales().size(), 1);
        QCOMPARE(f.sales().first().date, QStringLiteral("December 16, 2026"));
        QCOMPARE(f.sales().first().money, QStringLiteral("11.0"));
        // Two tiles reaching zero in the same second: both charges are in the day's total.
        f.clock().advance(minutes(30));
        QVERIFY(f.ops().chargeTimeUp(b).ok());
        QVERIFY(f.ops().chargeTimeUp(f.record(a.id)).ok());
        QCOMPARE(f.sales().size(), 1);
        // 11 from the direct charge, 7 for the half hour and 11 for the hour make 29, all in one
        // row for the day.
        QCOMPARE(f.sales().first().money, QStringLiteral("29.0"));
        QCOMPARE(f.record(a.id).timeCost, 22.0);
        QCOMPARE(f.record(b.id).timeCost, 7.0);
        // The first charge after midnight opens the next day's entry.
        f.clock().set(at(2026, 12, 17, 0, 0, 1));
        // One second past midnight is enough to open a new entry. The day comes from the clock at
        // the time of the charge, not from the start of the play, which was on the 16th.
        QVERIFY(f.ops().chargePortion(timeofday::make(0, 30), ps5, false, false, a.id).ok());
        QCOMPARE(f.sales().size(), 2);
        QCOMPARE(f.sales().last().date, QStringLiteral("December 17, 2026"));
        QCOMPARE(f.sales().last().money, QStringLiteral("7.0"));
        QCOMPARE(f.sales().first().money, QStringLiteral("29.0"));
    }

    // A portion that cannot be charged when the time is up is kept as owed, in the same transaction
    // that marks the play charged: the play ends all the same, the owner is told, nothing is
    // dropped, and once the cause is mended each owed portion is charged exactly once.
    void unchargeablePortionsAreOwed_data()
    {
        // In each row the amount charged at time-up and the owed portions make up the same 29 in
        // the end: 22 + 7 with a broken half-hour price, 0 + 29 when nothing can be booked, and 29
        // + 0 when only the console is gone.
        QTest::addColumn<QString>("breakage");
        QTest::addColumn<double>("chargedAtTimeUp");
        QTest::addColumn<int>("owed");
        QTest::addColumn<QString>("reason");
        // Portions: 1 h (11), 30 min (7), 1 h (11).
        QTest::newRow("half-hour price not a number") << "price" << 22.0 << 1 << "Invalid double";
        QTest::newRow("nobody signed in") << "account" << 0.0 << 3 << "User signed out";
        QTest::newRow("day total not a number") << "total" << 0.0 << 3 << "Invalid double";
        // The database refusing the day's entry alone.
        QTest::newRow("sales entry refused") << "write" << 0.0 << 3 << "database or disk is full";
        // The console was deleted while the play ran: the type it was sold on prices it.
        QTest::newRow("console deleted") << "console" << 29.0 << 0 << "";
    }
    void unchargeablePortionsAreOwed()
    {
        QFETCH(QString, breakage);
        QFETCH(double, chargedAtTimeUp);
        QFETCH(int, owed);
        QFETCH(QString, reason);
        PlayFixture f;
        QStringList notices;
        // The lambda holds notices by reference, so the list is declared in the same test and
        // collects each text as it is sent.
        f.ops().setNotice([&notices](const QString& text) { notices << text; });
        const RecordData r = f.startPurchase(1, 0);
        QVERIFY(f.ops().addTime(f.record(r.id), purchasedAddition(0, 30)));
        QVERIFY(f.ops().addTime(f.record(r.id), purchasedAddition(1, 0)));
        if (breakage == u"price") {
            // Only the half-hour price is unreadable, so the two hours can still be priced and
            // charged. One bad price must not hold back the other portions.
            Prices p;
            p.thirtyMinute = QStringLiteral("abc");
            f.setPrices(p);
        } else if (breakage == u"console") {
            QVERIFY(f.db().remove(QStringLiteral("console"), QStringLiteral("name = ?"), {QStringLiteral("PS5 A")}));
        } else if (breakage == u"account") {
            // The desk prices by the owner who last signed in here; this one never saw a sign-in.
            f.account().setUid({});
            f.prefs().remove(pref::deskOwnerUid);
        } else if (breakage == u"write") {
            // A temporary trigger belongs to the connection that made it, so only the desk's own
            // writes are refused. It fires on INSERT alone, which is enough because the day has no
            // entry yet and the first charge has to open one.
            QVERIFY(f.db().connection()->run(QStringLiteral(
                "CREATE TEMP TRIGGER full_insert BEFORE INSERT ON financial BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;")));
        } else {
            // Puts an entry for today with unreadable money in place before the charge. Adding to
            // it is impossible, so each portion becomes owed instead of overwriting the text.
            FinancialCompanion broken;
            broken.date = SalesLedger::dayText(f.clock().now());
            broken.money = QStringLiteral("lots");
            QVERIFY(f.db().insert(broken));
        }
        const RecordData before = f.record(r.id);
        // The call succeeds although portions could not be charged: ok means that the play was
        // settled, and the value is only the part that was booked.
        const Result<double> charged = f.ops().chargeTimeUp(before);
        QVERIFY2(charged.ok(), qPrintable(charged.error()));
        QCOMPARE(*charged, chargedAtTimeUp);
        const RecordData after = f.record(r.id);
        QCOMPARE(after.timeCost, chargedAtTimeUp);
        QVERIFY(after.moneyAdded);
        QVERIFY(after.timePurchasedList.isEmpty());
        const auto kept = f.ops().owed().listOwed();
        QVERIFY(kept.ok());
        QCOMPARE(int(kept->size()), owed);
        // One notice covers the whole time-up, even with three portions owed, and none is sent
        // when everything was charged.
        QCOMPARE(notices.size(), owed ? 1 : 0);
        if (owed) {
            QVERIFY2(notices.first().contains(reason) && notices.first().contains(QStringLiteral("Owed Charges")),
                     qPrintable(notices.first()));
            const OwedPortionData& first = kept->first();
            QCOMPARE(first.recordId, r.id);
            QCOMPARE(first.user, QStringLiteral("Ama"));
            QCOMPARE(first.console, QStringLiteral("PS5 A"));
            QCOMPARE(first.consoleType, QStringLiteral("PS5"));
            QCOMPARE(first.reason, reason);
            QVERIFY(!first.charged());
        }
        // A second time-up (a rebuild, a restart) charges nothing and keeps nothing more.
        QCOMPARE(f.ops().chargeTimeUp(before).valueOr(-1), 0.0);
        QCOMPARE(int(f.ops().owed().listOwed()->size()), owed);
        // Stop ends the play at once, charging nothing more.
        QVERIFY(f.ops().stop(before));
        QVERIFY(f.record(r.id).timeUp);
        QCOMPARE(f.record(r.id).timeCost, chargedAtTimeUp);
        // The owed portions outlive the program: a second connection to the file sees them.
        {
            // Opens the same database file through an object of its own, with no state shared with
            // the desk's operations, so the rows it sees must come from the file.
            LocalDatabase reopened(f.db().path());
            OwedPortions again(reopened, f.account(), f.clock());
            QCOMPARE(int(again.listOwed().valueOr({}).size()), owed);
        }
        // While the cause lasts, charging an owed portion is refused and writes nothing.
        if (owed) {
            QVERIFY(!f.ops().owed().charge(kept->first().id).ok());
            QCOMPARE(f.record(r.id).timeCost, chargedAtTimeUp);
        }
        if (breakage == u"price") {
            f.setPrices(Prices {});
        } else if (breakage == u"account") {
            f.account().setUid(QStringLiteral("hub-owner-uid"));
        } else if (breakage == u"write") {
            QVERIFY(f.db().connection()->run(QStringLiteral("DROP TRIGGER full_insert;")));
        } else if (breakage == u"total") {
            QVERIFY(f.db().remove(QStringLiteral("financial"), QStringLiteral("money = ?"), {QStringLiteral("lots")}));
        }
        // Charges from the list read earlier, before any portion was settled. In the console row
        // that list is empty, and the totals below already hold from the time-up.
        for (const OwedPortionData& portion : *kept)
            QVERIFY(f.ops().owed().charge(portion.id));
        QCOMPARE(f.record(r.id).timeCost, 29.0);
        QCOMPARE(f.dayTotal(f.clock().now()), QStringLiteral("29.0"));
        QVERIFY(f.ops().owed().listOwed()->isEmpty());
        // Exactly once.
        for (const OwedPortionData& portion : *kept) {
            const Result<double> twice = f.ops().owed().charge(portion.id);
            QVERIFY(!twice.ok());
            // The portion's id still exists after it was charged, so the second attempt gets this
            // particular message and not one about a missing portion.
            QCOMPARE(twice.error(), QStringLiteral("This portion was charged already."));
        }
        QCOMPARE(f.dayTotal(f.clock().now()), QStringLiteral("29.0"));
        // listOwed leaves out settled portions, so the play's portions are read by record id here;
        // each one found must show a charge above zero.
        for (const OwedPortionData& portion : f.ops().owed().ofRecord(r.id).valueOr({})) {
            QVERIFY(portion.charged());
            QVERIFY(portion.chargedAmount > 0.0);
        }
    }

    // A console whose type is known nowhere (deleted, and its play's type never kept): the play
    // still ends, the portion is owed with no type, and charging it says why it cannot be.
    void unknownConsoleTypeIsOwedAndSaid()
    {
        PlayFixture f;
        const RecordData r = f.startPurchase(1, 0);
        QVERIFY(f.db().remove(QStringLiteral("console"), QStringLiteral("name = ?"), {QStringLiteral("PS5 A")}));
        // The type a play was sold on is kept in this table as well as with the console. Both have
        // to go, or the hour would still be priced as in the deleted-console row above.
        QVERIFY(f.db().connection()->run(QStringLiteral("DELETE FROM play_console_type")));
        // Stop settles what is still unpaid by itself. No time-up came before it, so the hour is
        // kept as owed by this very call.
        QVERIFY(f.ops().stop(r));
        QVERIFY(f.record(r.id).timeUp);
        const auto kept = f.ops().owed().listOwed();
        QCOMPARE(int(kept->size()), 1);
        QCOMPARE(kept->first().consoleType, QString());
        QCOMPARE(kept->first().reason, QStringLiteral("The console PS5 A no longer exists."));
        // With no additions the one portion is the whole time bought, so the owed row keeps the
        // exact duration for pricing later.
        QCOMPARE(micros(kept->first().portion), micros(r.timePurchased));
        const Result<double> charged = f.ops().owed().charge(kept->first().id);
        QVERIFY(!charged.ok());
        QVERIFY2(charged.error().contains(QStringLiteral("No console type")), qPrintable(charged.error()));
    }

    // A pause whose charge cannot be priced still pauses: the priced portions are charged, the rest
    // owed; only a write the database refuses undoes the pause.
    void pauseWithAnUnpricedPortion()
    {
        PlayFixture f;
        f.prefs().set(pref::uploadedConsole, true);
        const RecordData r = f.startPurchase(1, 0);
        QVERIFY(f.ops().addTime(r, purchasedAddition(0, 30)));
        const RecordData extended = f.record(r.id);
        Prices p;
        p.thirtyMinute = QStringLiteral("seven"); // the hour is charged, the half hour is owed
        f.setPrices(p);
        // Clears the call made by the start and any from the addition, leaving only what the pause
        // sends.
        f.cloud().calls.clear();
        f.clock().advance(minutes(20));
        QVERIFY(f.ops().pause(extended));
        const RecordData after = f.record(r.id);
        QVERIFY(after.timePaused);
        QVERIFY(after.moneyAdded);
        QCOMPARE(after.timeCost, 11.0);
        QCOMPARE(f.consoleStatus(QStringLiteral("PS5 A")), QStringLiteral("Free"));
        QCOMPARE(f.dayTotal(f.clock().now()), QStringLiteral("11.0"));
        // The console is reported free although a portion is owed, because the pause itself
        // succeeded.
        QCOMPARE(f.cloud().calls, QStringList {QStringLiteral("free PS5 A")});
        const auto kept = f.ops().owed().listOwed();
        QCOMPARE(int(kept->size()), 1);
        QCOMPARE(kept->first().reason, QStringLiteral("Invalid double"));
        f.setPrices(Prices {});
        QVERIFY(f.ops().owed().charge(kept->first().id));
        QCOMPARE(f.dayTotal(f.clock().now()), QStringLiteral("18.0"));
        // 11 charged at the pause plus 7 for the owed half hour. Settling it adds to the record of
        // a play that is still paused.
        QCOMPARE(f.record(r.id).timeCost, 18.0);
    }

    // A pause whose charge cannot be written is undone as a whole.
    void pauseWithARefusedWriteKeepsThePlayRunning()
    {
        PlayFixture f;
        const RecordData r = f.startPurchase(1, 0);
        // The refusal is placed on owed_portion, the last place a portion can go when it has no
        // price. With that closed, finishing the pause would lose the hour, so the call has to
        // fail.
        QVERIFY(f.db().connection()->run(QStringLiteral(
            "CREATE TEMP TRIGGER full_owed BEFORE INSERT ON owed_portion BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;")));
        // Nobody signed in, nor ever here: the portion cannot be priced and goes to the refused table.
        f.account().setUid({});
        f.prefs().remove(pref::deskOwnerUid);
        const Status paused = f.ops().pause(r);
        QVERIFY(!paused.ok());
        QVERIFY2(paused.error().contains(QStringLiteral("database or disk is full")), qPrintable(paused.error()));
        // The whole record is compared, so any field written before the refusal, such as the pause
        // mark, the end or moneyAdded, would show up here if it had not been rolled back.
        QCOMPARE(f.record(r.id), r);
        QCOMPARE(f.consoleStatus(QStringLiteral("PS5 A")), QStringLiteral("Busy"));
    }

    // A console renamed or deleted with the password while a play runs on it, or while it is
    // paused: the play follows the rename, and a deleted console's play is priced by the type it
    // was sold on. Time-up, Stop, Add Extra Time, Cancel (a stop), pause and resume all work.
    void renamedOrDeletedConsole_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<QString>("answer");
        QTest::newRow("rename busy, stop") << "rename" << false << "stop";
        QTest::newRow("rename busy, add extra time") << "rename" << false << "add";
        QTest::newRow("rename busy, pause") << "rename" << false << "pause";
        QTest::newRow("delete busy, stop") << "delete" << false << "stop";
        QTest::newRow("delete busy, add extra time") << "delete" << false << "add";
        QTest::newRow("delete busy, pause") << "delete" << false << "pause";
        QTest::newRow("rename paused") << "rename" << true << "resume";
        QTest::newRow("delete paused") << "delete" << true << "resume";
    }
    void renamedOrDeletedConsole()
    {
        QFETCH(QString, change);
        QFETCH(bool, paused);
        QFETCH(QString, answer);
        PlayFixture f;
        const QString pin = QStringLiteral("4321");
        const Credentials admin(encodePassword(pin), std::nullopt);
        // Works on the same database and clock as the fixture, so a rename or removal is seen by
        // the running play's operations at once.
        ConsoleOperations consoles(f.db(), f.clock());
        RecordData r = f.startPurchase(1, 0);
        if (paused) {
            QVERIFY(f.ops().pause(r));
            QCOMPARE(f.dayTotal(f.clock().now()), QStringLiteral("11.0"));
        }
        // Looks the id up before the change, while the name still finds the row.
        const qint64 consoleId =
            f.db().getSingle<ConsoleData>(Query::filter(QStringLiteral("name = ?"), {QStringLiteral("PS5 A")}))->id;
        const QString console = change == u"rename" ? QStringLiteral("PS5 Z") : QStringLiteral("PS5 A");
        if (change == u"rename")
            QVERIFY(consoles.rename(admin, pin, consoleId, console).ok());
        else
            QVERIFY(consoles.remove(admin, pin, consoleId).ok());
        // After a rename the stored play carries the new name, so the record must be read again
        // before it is used. After a removal it keeps the old name, though no console answers to
        // it.
        r = f.record(r.id);
        QCOMPARE(r.console, console);
        if (paused) {
            QVERIFY(f.ops().resume(r, QStringLiteral("PS5 B")));
            r = f.record(r.id);
            // The play was paused at once with its full hour left, so 61 minutes after the resume
            // it is over. It moved to PS5 B, which exists whatever became of the first console.
            f.clock().advance(minutes(61));
            QCOMPARE(f.ops().chargeTimeUp(r).valueOr(-1), 0.0); // charged at the pause
            QVERIFY(f.ops().stop(r));
            QCOMPARE(f.consoleStatus(QStringLiteral("PS5 B")), QStringLiteral("Free"));
            QCOMPARE(f.dayTotal(f.clock().now()), QStringLiteral("11.0"));
            QVERIFY(f.ops().owed().listOwed()->isEmpty());
            return;
        }
        if (answer == u"pause") {
            QVERIFY(f.ops().pause(r));
            QVERIFY(f.record(r.id).timePaused);
            QCOMPARE(f.dayTotal(f.clock().now()), QStringLiteral("11.0"));
            QVERIFY(f.ops().owed().listOwed()->isEmpty());
            return;
        }
        f.clock().advance(minutes(60));
        QCOMPARE(f.ops().chargeTimeUp(r).valueOr(-1), 11.0);
        // r is still the copy from before the first time-up, so it is the stored state that
        // prevents a second 11.
        QCOMPARE(f.ops().chargeTimeUp(r).valueOr(-1), 0.0); // a restart brings no second charge
        if (answer == u"add") {
            // The addition comes from the alert, after the hour was paid, so only the added half
            // hour falls due: 7 at the next time-up, 18 for the day.
            QVERIFY(f.ops().addTime(r, purchasedAddition(0, 30, true)));
            r = f.record(r.id);
            f.clock().advance(minutes(30));
            QCOMPARE(f.ops().chargeTimeUp(r).valueOr(-1), 7.0);
        }
        QVERIFY(f.ops().stop(r));
        QVERIFY(f.record(r.id).timeUp);
        // A removed console has no row left to hold a status, so this is checked for the renamed
        // one only.
        if (change == u"rename")
            QCOMPARE(f.consoleStatus(console), QStringLiteral("Free"));
        QCOMPARE(f.dayTotal(f.clock().now()), answer == u"add" ? QStringLiteral("18.0") : QStringLiteral("11.0"));
        QCOMPARE(f.record(r.id).timeCost, answer == u"add" ? 18.0 : 11.0);
        QVERIFY(f.ops().owed().listOwed()->isEmpty());
    }

    // Dialogs hold the record as they opened it; each write reads it again and refuses a play that
    // is no longer the one the dialog showed, so nothing is charged twice or written to a finished
    // play.
    void staleRecordsAreRefused_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("pause after stop") << QStringLiteral("pause after stop");
        QTest::newRow("pause after the time ran out") << QStringLiteral("pause after time-up");
        QTest::newRow("add time after the time ran out") << QStringLiteral("add after time-up");
        QTest::newRow("add time twice from one dialog") << QStringLiteral("add twice");
        QTest::newRow("pause after a pause") << QStringLiteral("pause twice");
        QTest::newRow("resume twice") << QStringLiteral("resume twice");
        QTest::newRow("stop twice") << QStringLiteral("stop twice");
        QTest::newRow("delete after stop") << QStringLiteral("delete after stop");
        QTest::newRow("delete after the time ran out") << QStringLiteral("delete after time-up");
        QTest::newRow("delete after a pause") << QStringLiteral("delete after pause");
    }
    void staleRecordsAreRefused()
    {
        QFETCH(QString, action);
        PlayFixture f;
        const RecordData r = f.startPurchase(1, 0);
        // The moment the dialog was opened, 14:03:07, with the play still running. Passed along
        // with a stale record, it lets a write see that the time ran out while the dialog stood
        // open.
        const DateTime openedAt = f.clock().now();
        Status last;
        if (action == u"pause after stop") {
            f.clock().advance(minutes(61));
            QVERIFY(f.ops().chargeTimeUp(r));
            QVERIFY(f.ops().stop(r));
            last = f.ops().pause(r);
        } else if (action == u"pause after time-up") {
            f.clock().advance(minutes(60));
            QVERIFY(f.ops().chargeTimeUp(r));
            // The clock has reached 15:03:07, exactly the end, and that already counts as run out.
            // Pausing now would store a play with no time left.
            last = f.ops().pause(r, openedAt);
        } else if (action == u"add after time-up") {
            f.clock().advance(minutes(61));
            AddTimeRequest add = purchasedAddition(0, 30);
            add.openedAt = openedAt;
            // No time-up charge was made here, so the refusal cannot come from a changed record.
            // It rests on openedAt lying before the end and the clock past it.
            last = f.ops().addTime(r, add);
        } else if (action == u"add twice") {
            QVERIFY(f.ops().addTime(r, purchasedAddition(0, 30)));
            // The same copy is used twice. The first call already changed the stored purchase and
            // end, so the second, such as a double click would send, must not add another half
            // hour.
            last = f.ops().addTime(r, purchasedAddition(0, 30));
        } else if (action == u"pause twice") {
            QVERIFY(f.ops().pause(r));
            last = f.ops().pause(r);
        } else if (action == u"resume twice") {
            QVERIFY(f.ops().pause(r));
            const RecordData paused = f.record(r.id);
            QVERIFY(f.ops().resume(paused, QStringLiteral("PS5 B")));
            // The second resume names another console, and the check that follows shows that a
            // refused resume does not mark that console as busy.
            last = f.ops().resume(paused, QStringLiteral("PS5 A"));
            QCOMPARE(f.consoleStatus(QStringLiteral("PS5 A")), QStringLiteral("Free"));
        } else if (action == u"delete after stop") {
            f.clock().advance(minutes(61));
            QVERIFY(f.ops().chargeTimeUp(r));
            QVERIFY(f.ops().stop(r));
            last = f.ops().deleteRecord(r, openedAt);
        } else if (action == u"delete after time-up") {
            f.clock().advance(minutes(60));
            QVERIFY(f.ops().chargeTimeUp(r));
            last = f.ops().deleteRecord(r, openedAt);
        } else if (action == u"delete after pause") {
            QVERIFY(f.ops().pause(r));
            last = f.ops().deleteRecord(r, openedAt);
        } else {
            QVERIFY(f.ops().stop(r));
            // This is the plain "stop twice" row, and the first stop has already charged the hour.
            last = f.ops().stop(r);
        }
        QVERIFY2(!last.ok(), qPrintable(action));
        // A charged play is never hidden from the records while the day's sales keep it.
        QVERIFY(!f.record(r.id).deleted);
        QVERIFY(!last.error().isEmpty());
        // Whatever came before was charged exactly once: the hour, 11.
        const QString total = f.dayTotal(f.clock().now());
        // The total is empty where no charge took place, as when time is added twice: the first
        // addition only makes more time due later.
        QVERIFY2(total.isEmpty() || total == u"11.0" || total == u"18.0", qPrintable(total));
        // Paused and finished exclude each other, so a refused write must not leave a record with
        // both marks set.
        QVERIFY(!(f.record(r.id).timePaused && f.record(r.id).timeUp));
    }

    // The extras are offered when some console type has a multiplier that is not zero, in the same
    // sense as pricing: every spelling of zero means "no multiplier".
    void extrasOfferedUsesPricingsZero_data()
    {
        QTest::addColumn<QString>("multiplayer");
        QTest::addColumn<bool>("offered");
        QTest::newRow("0.0") << QStringLiteral("0.0") << false;
        QTest::newRow("0") << QStringLiteral("0") << false;
        QTest::newRow("0.00") << QStringLiteral("0.00") << false;
        QTest::newRow("1.5") << QStringLiteral("1.5") << true;
    }
    void extrasOfferedUsesPricingsZero()
    {
        QFETCH(QString, multiplayer);
        QFETCH(bool, offered);
        PlayFixture f;
        Prices p;
        p.multiplayer = multiplayer;
        f.setPrices(p);
        QCOMPARE(extrasOffered(f.db()), offered);
        // extrasOffered and the pricing must give opposite answers for the same text. If they read
        // "0.00" differently, extras could be offered that cost nothing more, or be hidden
        // although they have a price.
        QCOMPARE(Pricing::isNoMultiplier(multiplayer), !offered);
    }

    // An end time at the current hour and minute would sell nothing (or nearly a day): refused.
    void endTimeAtNowIsRefused()
    {
        PlayFixture f;
        StartPlayRequest start;
        start.console = QStringLiteral("PS5 A");
        start.mode = TimeMode::EndTime;
        // Picks the current instant itself. By the time of day the play would have zero length.
        start.picked = f.clock().now();
        const Result<qint64> started = f.ops().startPlay(start);
        QVERIFY(!started.ok());
        QCOMPARE(started.error(), QStringLiteral("Pick an end time later than now."));
        QCOMPARE(f.consoleStatus(QStringLiteral("PS5 A")), QStringLiteral("Free"));
        const RecordData r = f.startPurchase(1, 0);
        AddTimeRequest add;
        add.mode = TimeMode::EndTime;
        // 14:03:00 lies in the same minute as the clock's 14:03:07 but seven seconds before it.
        // Wrapped by a day that would sell 23:59:53, so the comparison has to go by hour and
        // minute.
        add.picked = timeofday::make(14, 3);
        QVERIFY(!f.ops().addTime(r, add).ok());
        // A refused addition leaves each field of the stored play as it was.
        QCOMPARE(f.record(r.id), r);
    }

    void unreadableAttendantStopsStartAndResume()
    {
        PlayFixture f;
        const RecordData r = f.startPurchase(1, 0);
        QVERIFY(f.ops().pause(r));
        // The attendant's name is read from this preference. Starting and resuming both write it
        // to the record, so both must stop when it cannot be read.
        f.prefs().set(pref::timer, QStringLiteral("not an entry")); // an encrypted entry without its index
        StartPlayRequest start;
        start.console = QStringLiteral("PS5 B");
        start.picked = timeofday::oneHour();
        const Result<qint64> started = f.ops().startPlay(start);
        QVERIFY(!started.ok());
        QVERIFY2(started.error().contains(QStringLiteral("attendant")), qPrintable(started.error()));
        // The refusal comes before the console is marked, so PS5 B stays free for the next try.
        QCOMPARE(f.consoleStatus(QStringLiteral("PS5 B")), QStringLiteral("Free"));
        QVERIFY(!f.ops().resume(f.record(r.id), QStringLiteral("PS5 B")).ok());
        QVERIFY(f.record(r.id).timePaused);
    }

    // The cloud learns the instant the play really ends after an addition: the old end plus the
    // time bought, or the next time the picked end comes; never a date in year -1.
    void addTimeAnnouncesTheRealEnd_data()
    {
        QTest::addColumn<bool>("fromAlert");
        QTest::addColumn<TimeMode>("mode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("tile, time bought") << false << TimeMode::Purchased << QStringLiteral("2026-12-16 15:33:07.000");
        QTest::newRow("alert, time bought") << true << TimeMode::Purchased << QStringLiteral("2026-12-16 15:33:07.000");
        QTest::newRow("tile, end time") << false << TimeMode::EndTime << QStringLiteral("2026-12-16 16:00:00.000");
        QTest::newRow("alert, end time") << true << TimeMode::EndTime << QStringLiteral("2026-12-16 16:00:00.000");
    }
    void addTimeAnnouncesTheRealEnd()
    {
        QFETCH(bool, fromAlert);
        QFETCH(TimeMode, mode);
        QFETCH(QString, expected);
        PlayFixture f;
        f.prefs().set(pref::uploadedConsole, true);
        const RecordData r = f.startPurchase(1, 0); // ends 15:03:07
        // From the alert the time is 15:05:07, two minutes after the end. The expected 15:33:07
        // shows that bought time is added to the old end, so the two minutes are not given away.
        f.clock().advance(fromAlert ? minutes(62) : minutes(20));
        f.cloud().calls.clear();
        AddTimeRequest add = purchasedAddition(0, 30, fromAlert);
        if (mode == TimeMode::EndTime) {
            add.mode = TimeMode::EndTime;
            // The picked value has an early date and no day of its own. The announced end is the
            // next 16:00 after now, on December 16.
            add.picked = timeofday::make(16, 0);
        }
        QVERIFY(f.ops().addTime(r, add));
        QCOMPARE(f.cloud().calls, QStringList {QStringLiteral("busy PS5 A|Ama|") + expected});
    }

    void stopDeleteAndWithdraw()
    {
        PlayFixture f;
        const RecordData played = f.startPurchase(1, 0);
        const RecordData deleted = f.startPurchase(1, 0, QStringLiteral("PS5 B"));
        f.clock().advance(minutes(3));

        // The play is only three minutes old, yet the charge is made in full: chargeTimeUp leaves
        // it to its caller to decide when the time is up.
        QVERIFY(f.ops().chargeTimeUp(played));
        QVERIFY(f.ops().stop(played));
        const RecordData stopped = f.record(played.id);
        QVERIFY(stopped.timeUp);
        QVERIFY(stopped.moneyAdded);
        QCOMPARE(micros(stopped.timeRemaining), micros(timeofday::zero()));
        // Stopping keeps the planned end, 15:03:07, while deleting below sets the end to the
        // moment of the deletion, 14:06:07.
        QCOMPARE(stopped.endTime, played.endTime);
        QCOMPARE(f.consoleStatus(QStringLiteral("PS5 A")), QStringLiteral("Free"));

        QVERIFY(f.ops().deleteRecord(deleted));
        const RecordData gone = f.record(deleted.id);
        QVERIFY(gone.deleted);
        QCOMPARE(gone.endTime, f.clock().now());
        QVERIFY(!gone.timeUp);
        QCOMPARE(f.consoleStatus(QStringLiteral("PS5 B")), QStringLiteral("Free"));
        QCOMPARE(f.dayTotal(f.clock().now()), QStringLiteral("11.0")); // the time-up's charge alone

        // Stop does not take the delete permission away, so the withdrawal that follows really
        // changes something.
        QVERIFY(f.record(played.id).canDeleteRecord);
        f.ops().withdrawDeletePermission(played.id);
        QVERIFY(!f.record(played.id).canDeleteRecord);
        f.ops().withdrawDeletePermission(9999); // a record that is gone: ignored
    }

    // Which cloud writes follow each operation: console status only once the console list is
    // uploaded, paused play only for an online customer.
    void cloudWrites_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("uploaded");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QStringList>("expected");
        const QString online = QStringLiteral("uid-7");
        const QString busyAfterStart = QStringLiteral("busy PS5 A|Ama|2026-12-16 15:03:07.000");
        const QString busyAfterAdd = QStringLiteral("busy PS5 A|Ama|2026-12-16 15:33:07.000");
        const QString paused = QStringLiteral("paused uid-7|PS5 A|00:40:00|2026-12-16 14:23:07.000");
        const QString busyAfterResume = QStringLiteral("busy PS5 B|Ama|2026-12-16 15:03:07.000");
        const QString freeA = QStringLiteral("free PS5 A");
        // Both settings of the preference meet both kinds of customer, so the seven operations
        // give 28 rows.
        for (bool uploaded : {false, true}) {
            for (const QString& uid : {QString(), online}) {
                const QByteArray suffix = QByteArray(uploaded ? " uploaded" : " not uploaded") + (uid.isEmpty() ? ", local" : ", online");
                auto row = [&](const char* op, QStringList expected) {
                    QTest::newRow((op + suffix).constData()) << QString::fromLatin1(op) << uploaded << uid << expected;
                };
                // Gives a list with the one call, or an empty list. Adding two of them also fixes
                // the order in which the calls are expected.
                auto when = [&](bool cond, const QString& call) { return cond ? QStringList{call} : QStringList{}; };
                row("start", when(uploaded, busyAfterStart));
                row("add", when(uploaded, busyAfterAdd));
                row("add quietly", {});
                // The two writes do not depend on each other: a local customer on an uploaded
                // console list sends only the console's status, and an online customer without an
                // uploaded list sends only the paused play. When both apply, the console comes
                // first.
                row("pause", when(uploaded, freeA) + when(!uid.isEmpty(), paused));
                row("resume", when(uploaded, busyAfterResume) + when(!uid.isEmpty(), QStringLiteral("resumed uid-7")));
                row("stop", when(uploaded, freeA));
                row("delete", when(uploaded, freeA));
            }
        }
    }
    void cloudWrites()
    {
        QFETCH(QString, operation);
        QFETCH(bool, uploaded);
        QFETCH(QString, uid);
        QFETCH(QStringList, expected);
        PlayFixture f;
        f.prefs().set(pref::uploadedConsole, uploaded);
        StartPlayRequest start;
        start.console = QStringLiteral("PS5 A");
        start.customer = QStringLiteral("Ama");
        start.uid = uid;
        start.picked = timeofday::oneHour();
        if (operation != u"start") {
            // The start belongs to the setup here, so its cloud call is cleared before the
            // operation under test runs.
            const Result<qint64> id = f.ops().startPlay(start);
            QVERIFY(id.ok());
            const RecordData r = f.record(*id);
            f.clock().advance(minutes(20));
            if (operation == u"resume") {
                QVERIFY(f.ops().pause(r));
                // Drops what the start and the pause sent. The resume follows in the same second
                // with 40 minutes left, so the end is 15:03:07 once more.
                f.cloud().calls.clear();
                QVERIFY(f.ops().resume(f.record(r.id), QStringLiteral("PS5 B")));
            } else {
                f.cloud().calls.clear();
                if (operation == u"add") {
                    QVERIFY(f.ops().addTime(r, purchasedAddition(0, 30)));
                } else if (operation == u"add quietly") {
                    AddTimeRequest quiet = purchasedAddition(0, 30);
                    // With announce off the addition is still made in full, but the cloud hears
                    // nothing, even when the console list is uploaded.
                    quiet.announce = false;
                    QVERIFY(f.ops().addTime(r, quiet));
                } else if (operation == u"pause") {
                    QVERIFY(f.ops().pause(r));
                } else if (operation == u"stop") {
                    QVERIFY(f.ops().stop(r));
                } else {
                    QVERIFY(f.ops().deleteRecord(r));
                }
            }
        } else {
            QVERIFY(f.ops().startPlay(start).ok());
        }
        QCOMPARE(f.cloud().calls, expected);
    }

    void portionList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QList<qint64>>("entries");
        QTest::addColumn<QString>("written");
        const qint64 hour = micros(timeofday::oneHour());
        const QString hourText = QString::number(hour);
        // An empty text is a valid list without entries, not an error. It is the state of a fresh
        // play and of a paid one.
        QTest::newRow("empty") << "" << true << QList<qint64>{} << "";
        QTest::newRow("one year -1 value") << hourText << true << QList<qint64>{hour} << hourText;
        // The list keeps any whole number of microseconds in order, positive, zero or negative,
        // and does not require a date near year -1.
        QTest::newRow("several") << hourText + QStringLiteral(",1800000000,0") << true << QList<qint64>{hour, 1800000000, 0}
                                 << hourText + QStringLiteral(",1800000000,0");
        // Blanks around an entry are dropped when the list is written again, so the text returned
        // may differ from the text read while the values stay the same.
        QTest::newRow("JSON blanks are accepted") << u" 5 , -6 "_qs << true << QList<qint64>{5, -6} << "5,-6";
        QTest::newRow("not a number") << "abc" << false << QList<qint64>{} << "";
        QTest::newRow("empty entry") << "1,,2" << false << QList<qint64>{} << "";
        QTest::newRow("fraction") << "1.5" << false << QList<qint64>{} << "";
        // The number 1e6 is a whole one, but this spelling is refused like a fraction: entries are
        // plain integers.
        QTest::newRow("exponent") << "1e6" << false << QList<qint64>{} << "";
        QTest::newRow("leading zero") << "01" << false << QList<qint64>{} << "";
        QTest::newRow("nested brackets") << "[1]" << false << QList<qint64>{} << "";
        // Twenty digits exceed the largest 64-bit value of about 9.2e18. The text is refused as a
        // whole, not cut down to the limit.
        QTest::newRow("too large") << "99999999999999999999" << false << QList<qint64>{} << "";
    }
    void portionList()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QList<qint64>, entries);
        QFETCH(QString, written);
        const Result<PortionList> list = PortionList::parse(text);
        QCOMPARE(list.ok(), valid);
        // A refused text yields no list, so the columns for entries and written text have nothing
        // to be compared with.
        if (!valid)
            return;
        QList<qint64> got;
        for (DateTime t : list->portions())
            got << micros(t);
        QCOMPARE(got, entries);
        QCOMPARE(list->text(), written);
    }

    void yearMinusOneEntriesAreNegativeAndExact()
    {
        // A duration with a sub-second part cannot be held exactly by a JSON double at this
        // magnitude; the list must keep it to the microsecond.
        const DateTime odd = timeofday::make(1, 0) + std::chrono::microseconds(1);
        const QString text = PortionList::of(odd).text();
        QVERIFY(text.startsWith(u'-'));
        // Writing and reading again must return the same instant, because the portion is priced
        // and matched from this text.
        QCOMPARE(PortionList::parse(text)->portions().first(), odd);
    }
};

void TestPlayOperations::booksMatchTheSalesEntriesThroughADesksDays_data()
{
    QTest::addColumn<quint32>("seed");
    // Fixed seeds let a failing walk be run again; the failure message names the step it reached.
    for (quint32 seed : {1u, 7u, 2026u})
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

// Random days of a desk (starts, additions, pauses, resumes, stops, deletes, time passing, the
// program closed for hours and its due plays charged when it opens again): after every step each
// day's itemised charges sum to that day's sales entry, and no item names a day without one.
void TestPlayOperations::booksMatchTheSalesEntriesThroughADesksDays()
{
    QFETCH(quint32, seed);
    PlayFixture f;
    // A third console gives plays room to overlap and lets paused plays come back on a different
    // console.
    f.addConsole(QStringLiteral("PS5 C"), QStringLiteral("PS5"));
    f.setAttendant(QStringLiteral("Kofi"));
    const QStringList consoles = {QStringLiteral("PS5 A"), QStringLiteral("PS5 B"), QStringLiteral("PS5 C")};
    QRandomGenerator random(seed);
    // The list must not be empty, as there would be no index to draw. Each call below checks this
    // first. The cast to quint32 selects one overload of bounded.
    auto pick = [&random](const QList<RecordData>& rows) { return rows.at(int(random.bounded(quint32(rows.size())))); };
    auto records = [&f](const QString& where) {
        return f.db().get<RecordData>(Query::filter(where)).value();
    };
    auto freeConsoles = [&] {
        // Reads the statuses from the database each time, in the fixed order of consoles, so that
        // the draw depends on stored state alone.
        QStringList free;
        for (const QString& console : consoles)
            if (f.consoleStatus(console) == QLatin1String("Free"))
                free << console;
        return free;
    };
    // What the time-up handler and the start-up do with every play whose time ran out.
    auto chargeDue = [&] {
        // Uses realEnd because an end-time addition or a play over midnight may have a stored end
        // that looks long past. A play that comes up again after its charge has moneyAdded set and
        // adds nothing. QVERIFY2 leaves only this lambda, though the failure is still recorded.
        for (const RecordData& record : records(QStringLiteral("time_paused = 0 AND time_up = 0 AND deleted = 0")))
            if (const auto end = PlayOperations::realEnd(record); end && *end <= f.clock().now())
                QVERIFY2(f.ops().chargeTimeUp(record).ok(), "time-up charge");
    };
    auto booksMatch = [&]() -> bool {
        // SQLite's total() gives 0.0 as a double for a day without items, where sum() would give
        // NULL and the read as double below would fail.
        const auto days = f.db().connection()->query(QStringLiteral(
            "SELECT f.date, f.money, (SELECT total(amount) FROM charge_item AS c WHERE c.day = f.date) FROM financial AS f"));
        for (const sql::Row& day : *days) {
            // Money that cannot be parsed becomes -1, which does not agree with a day's items
            // unless they also sum to -1, so a damaged entry counts as a mismatch.
            const double entered = parseDecimal(std::get<QString>(day.at(1))).value_or(-1.0);
            const double itemised = std::get<double>(day.at(2));
            // Both sides are sums of doubles and one has been through text, so they are compared
            // within half a hundredth and not for equality.
            if (std::fabs(entered - itemised) > 0.005) {
                qWarning("%s: entry %f, items %f", qPrintable(std::get<QString>(day.at(0))), entered, itemised);
                return false;
            }
        }
        // The query above walks the day entries and would miss an item whose day has none, so
        // those are counted on their own.
        const auto orphans = f.db().connection()->query(
            QStringLiteral("SELECT count(*) FROM charge_item WHERE day NOT IN (SELECT date FROM financial)"));
        return std::get<qint64>(orphans->first().first()) == 0;
    };

    int charged = 0;
    for (int step = 0; step < 160; ++step) {
        // The three lists are read afresh for each step because any operation may move a play from
        // one to another.
        const QStringList free = freeConsoles();
        const QList<RecordData> running = records(QStringLiteral("time_paused = 0 AND time_up = 0 AND deleted = 0"));
        const QList<RecordData> paused = records(QStringLiteral("time_paused = 1 AND deleted = 0"));
        // Eight equal draws: two start a play, one each adds, pauses, resumes, stops or deletes,
        // and the last, 7, falls to default and moves the clock.
        switch (random.bounded(8)) {
        case 0:
        case 1:
            // Buys 0 to 2 hours plus 15 or 45 minutes, so from 0:15 to 2:45. A play of no length
            // cannot come up.
            if (!free.isEmpty())
                f.startPurchase(int(random.bounded(3)), 30 * int(random.bounded(2)) + 15, free.at(int(random.bounded(quint32(free.size())))));
            break;
        case 2:
            // The result is dropped on purpose: a refused addition is a fair outcome in a random
            // walk, and what counts is that the books still agree afterwards.
            if (!running.isEmpty())
                (void)f.ops().addTime(pick(running), purchasedAddition(int(random.bounded(2)), 30));
            break;
        case 3:
            if (!running.isEmpty())
                QVERIFY(f.ops().pause(pick(running)));
            break;
        case 4:
            // Needs both a paused play and a free console, since a play goes on only where no
            // other one is running.
            if (!paused.isEmpty() && !free.isEmpty())
                QVERIFY(f.ops().resume(pick(paused), free.first()));
            break;
        case 5:
            if (!running.isEmpty())
                QVERIFY(f.ops().stop(pick(running)));
            break;
        case 6: {
            // Draws from stopped, paused and running plays alike. A deletion may be refused, for
            // instance because the play has been charged, and then the books must be unchanged.
            // The braces are needed because a later case label may not jump past the initialised
            // list.
            const QList<RecordData> any = records(QStringLiteral("deleted = 0"));
            if (!any.isEmpty())
                (void)f.ops().deleteRecord(pick(any));
            break;
        }
        default:
            // Time passes; now and then the program was closed for hours, over midnight too.
            f.clock().advance(minutes(random.bounded(2) == 0 ? int(random.bounded(90)) : int(random.bounded(20 * 60))));
            break;
        }
        // Due plays are charged after every step, not only when time passes, and before the
        // comparison, so the check covers these charges as well.
        chargeDue();
        QVERIFY2(booksMatch(), qPrintable(QStringLiteral("after step %1").arg(step)));
        // Takes the count of all items so far, not of this step, so after the loop it holds the
        // total of the walk.
        charged = int(std::get<qint64>(f.db().connection()->query(QStringLiteral("SELECT count(*) FROM charge_item"))->first().first()));
    }
    QVERIFY2(charged > 20, qPrintable(QString::number(charged))); // the walk charged something worth checking
    QVERIFY(f.sales().size() > 1);                                 // over more than one day
    // Every item names its play, the console it was on and the attendant.
    const auto unnamed = f.db().connection()->query(QStringLiteral(
        "SELECT count(*) FROM charge_item WHERE record_id = 0 OR console = '' OR attendant <> 'Kofi' OR console_type <> 'PS5'"));
    // The count must be zero: each console was set up with the type PS5 and Kofi was the attendant
    // throughout, so any other value means that an item was booked without its details.
    QCOMPARE(std::get<qint64>(unnamed->first().first()), qint64(0));
}

// When the books cannot take a charge's item, the charge is not made at all: no day total, no cost,
// nothing owed, the play still due; once the books can, it is charged exactly once.
void TestPlayOperations::aChargeTheBooksCannotTakeIsNotMade()
{
    PlayFixture f;
    f.setAttendant(QStringLiteral("Kofi"));
    const RecordData play = f.startPurchase(1, 0);
    // Exactly one hour later the play is due, so the charge is refused because of the table and
    // not because it came too early.
    f.clock().advance(hours(1));
    // Renaming the table makes writes to charge_item fail while its rows are kept, and renaming it
    // back is all the mending needed.
    QVERIFY(f.db().connection()->run(QStringLiteral("ALTER TABLE charge_item RENAME TO charge_item_away")));
    const Result<double> refused = f.ops().chargeTimeUp(play);
    QVERIFY(!refused.ok());
    // The error has to name the table, which shows that the charge failed at the item and not at
    // some earlier step.
    QVERIFY2(refused.error().contains(QLatin1String("charge_item")), qPrintable(refused.error()));
    // An empty text means that the day has no entry at all. The total was either not written or
    // was rolled back together with the item.
    QCOMPARE(f.dayTotal(f.clock().now()), QString());
    QCOMPARE(f.record(play.id).timeCost, 0.0);
    QVERIFY(!f.record(play.id).timeUp);
    // This differs from a sales entry that is refused, where the portions become owed. Here
    // nothing is kept on the side, so the play itself must stay due.
    QCOMPARE(std::get<qint64>(f.db().connection()->query(QStringLiteral("SELECT count(*) FROM owed_portion"))->first().first()),
             qint64(0));

    QVERIFY(f.db().connection()->run(QStringLiteral("ALTER TABLE charge_item_away RENAME TO charge_item")));
    // The same copy as before is accepted, since the refused charge changed nothing in the stored
    // play.
    const Result<double> charged = f.ops().chargeTimeUp(play);
    QVERIFY2(charged.ok(), qPrintable(charged.error()));
    QCOMPARE(f.dayTotal(f.clock().now()), decimalText(*charged));
    QCOMPARE(f.ops().chargeTimeUp(f.record(play.id)).value(), 0.0); // nothing twice
    // One item in the end: the refused attempt left none behind and the repeated time-up added
    // none.
    QCOMPARE(std::get<qint64>(f.db().connection()->query(QStringLiteral("SELECT count(*) FROM charge_item"))->first().first()),
             qint64(1));
}

#include "tst_operations.moc"

// Lets the test runner create the suite without seeing the class, which is defined in this source
// alone. The object has no parent, so the caller owns it and must delete it.
QObject* makeOperationsTests() { return new TestPlayOperations; }
