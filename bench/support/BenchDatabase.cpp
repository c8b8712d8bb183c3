/*
 * Builds throwaway SQLite databases that hold a made-up history of plays, ending at the moment
 * they are made. The first function writes plays at random moments of one year, with consoles and
 * daily takings, through the typed inserts. The second covers several years with plain SQL, where
 * plays, charges, shifts, day totals and balance changes refer to one another, so its steps must
 * run in order: shifts before plays, plays before day totals. The functions share no state. Both
 * start their generator from the same fixed seed, while all dates follow the clock.
 */
#include "BenchDatabase.h"

#include "core/Clock.h"
#include "core/DateFormats.h"
#include "core/DecimalText.h"
#include "core/TimeOfDay.h"
#include "db/LocalDatabase.h"
#include "db/Records.h"
#include "db/Sqlite.h"
#include "support/Fixtures.h"

#include <QDate>
#include <QFile>

#include <algorithm>
#include <random>

namespace velmo::bench {

// Replaces the file at `path` with `records` plays, the last `running` of them still going. A file
// that cannot be opened ends the process, so a caller that gets control back has had its database
// opened.
void makeBenchDatabase(const QString& path, int records, int running)
{
    // More running plays than records would make the index of the first running play negative;
    // asking for 10 running among 4 records gives 4.
    running = std::clamp(running, 0, records);
    // Finished plays are spread over PS 1 to PS 50, so there are at least 50 consoles; more are
    // added when each running play needs one of its own.
    const int consoles = std::max(50, running);
    QFile::remove(path);
    LocalDatabase db(path);
    if (!db.open())
        qFatal("cannot create %s", qPrintable(path));
    // Each draw moves the generator on, so adding, dropping or reordering draws below changes
    // every row that follows.
    std::mt19937 rng(42);
    // The year ends at the clock's now, as it does for a lounge that opens this database today: the
    // running plays started minutes before it and end after it (none has less than ten minutes
    // left), so their countdowns run down from the real time of day instead of wrapping at it.
    const DateTime now = SystemClock().now();
    const DateTime yearAgo = now - std::chrono::hours(24 * 365);
    (void)db.transaction([&] {
        for (int t = 0; t < 5; ++t) {
            const test::Prices prices {QStringLiteral("5.0"), QStringLiteral("10.0"), QStringLiteral("18.0"),
                QStringLiteral("25.0"), QStringLiteral("32.0"), QStringLiteral("40.0"), {}, {}};
            (void)test::addConsoleType(db, QStringLiteral("Type %1").arg(t), yearAgo, prices);
        }
        for (int c = 0; c < consoles; ++c) {
            (void)test::addConsole(db, QStringLiteral("PS %1").arg(c + 1), QStringLiteral("Type %1").arg(c % 5), yearAgo,
                c < running ? QStringLiteral("Busy") : QStringLiteral("Free"));
        }
        // One row a day from a year ago up to yesterday, with takings cycling from 300 to 349;
        // they are not summed from the plays below.
        for (int d = 0; d < 365; ++d) {
            FinancialCompanion day;
            day.money = decimalText(300 + d % 50);
            day.date = formatDate(yearAgo + std::chrono::hours(24 * d), DateFormat::YearMonthDayLong);
            (void)db.insert(day);
        }
        std::uniform_int_distribution<qint64> when(yearAgo.secondsSinceEpoch(), now.secondsSinceEpoch());
        std::uniform_int_distribution<int> percent(0, 99);
        std::uniform_int_distribution<int> hours(0, 3);
        for (int i = 0; i < records; ++i) {
            const int kind = percent(rng);
            // With 100 records and 10 running, i = 89 gives -1 (finished) and i = 90 gives 0, the
            // first running play.
            const int runningIndex = i - (records - running); // the running plays are the last ones
            const bool isRunning = runningIndex >= 0;
            // Running plays started 0 to 19 minutes ago and the shortest purchase is 0:30, which
            // leaves at least 11 minutes.
            const DateTime start = isRunning ? now - std::chrono::minutes(i % 20) : DateTime::fromSeconds(when(rng));
            const DateTime bought = timeofday::make(hours(rng), 30);
            RecordCompanion r;
            r.user = QStringLiteral("Customer %1").arg(i % 900);
            // A running play takes the console of its own index, which is how it lands on exactly
            // the consoles marked Busy above.
            r.console = QStringLiteral("PS %1").arg((isRunning ? runningIndex : i % 50) + 1);
            r.timeRemaining = isRunning ? bought : timeofday::zero();
            r.timePurchased = bought;
            r.startTime = start;
            r.endTime = start + timeofday::hms(bought);
            r.canDeleteRecord = false;
            r.timer = QStringLiteral("Timer");
            r.timePurchasedList = QString();
            r.multiplayer = kind % 7 == 0;
            r.micSupport = kind % 11 == 0;
            // One draw from 0 to 99 splits the finished plays into exclusive states: 0 and 1
            // paused, 2 to 6 deleted, 7 and up timed out. A running play gets none of them.
            r.timePaused = !isRunning && kind < 2;
            r.timeUp = !isRunning && kind >= 7;
            r.moneyAdded = !isRunning;
            r.deleted = !isRunning && kind >= 2 && kind < 7;
            r.timeCost = isRunning ? 0.0 : 25.0;
            (void)db.insert(r);
        }
        return Status();
    });
}

// Replaces the file at `path` with `years` of linked books. Every statement run here directly is
// checked and ends the process on failure, so no half-filled file is passed on as complete.
void makeBooksDatabase(const QString& path, int plays, int years)
{
    QFile::remove(path);
    // SQLite keeps recent pages of a WAL database in these side files; leftovers would belong to
    // the removed database, not to the new one of the same name.
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    LocalDatabase db(path);
    if (!db.open())
        qFatal("cannot create %s", qPrintable(path));
    sql::Connection& c = *db.connection();
    std::mt19937 rng(42);
    const DateTime now = SystemClock().now();
    const qint64 end = now.secondsSinceEpoch();
    // Years count 365 days each, without leap days.
    const qint64 begin = end - qint64(years) * 365 * 86'400;
    constexpr int kConsoles = 50;
    constexpr int kRunning = 10;
    const QString attendants[] = {QStringLiteral("Kofi"), QStringLiteral("Ama")};
    // qFatal does not return, so code after a failed statement never runs and `run` needs no
    // result.
    auto fail = [&](const QString& what) { qFatal("%s: %s", qPrintable(what), qPrintable(c.lastError())); };
    auto run = [&](const QString& sql, const QList<sql::Value>& args) {
        if (!c.run(sql, args))
            fail(sql);
    };
    // One transaction around all the rows spares SQLite a commit for every insert.
    if (!c.exec(QStringLiteral("BEGIN;")))
        fail(QStringLiteral("begin"));
    const DateTime first = DateTime::fromSeconds(begin);
    for (int t = 0; t < 5; ++t) {
        const test::Prices prices {QStringLiteral("5.0"), QStringLiteral("10.0"), QStringLiteral("18.0"),
            QStringLiteral("25.0"), QStringLiteral("32.0"), QStringLiteral("40.0"), {}, {}};
        (void)test::addConsoleType(db, QStringLiteral("Type %1").arg(t), first, prices);
    }
    for (int i = 0; i < kConsoles; ++i)
        (void)test::addConsole(db, QStringLiteral("PS %1").arg(i + 1), QStringLiteral("Type %1").arg(i % 5), first,
            i < kRunning ? QStringLiteral("Busy") : QStringLiteral("Free"));
    // Inserted in number order into an empty table, because the balance changes below take i + 1
    // as the customer's id: Customer 0 is id 1.
    for (int i = 0; i < 900; ++i)
        (void)test::addCustomer(db, QStringLiteral("Customer %1").arg(i), first);

    // Two shifts a day, from 08:00 and 16:00 local time; the last one is the desk's current shift.
    struct Shift {
        // Stays 0 until the shift's row is inserted; charges and balance changes then store it.
        qint64 id;
        qint64 opened;
        // Index into `attendants`; the row's attendant_id is this plus 2.
        int attendant;
    };
    std::vector<Shift> shifts;
    {
        auto dateOf = [](DateTime t) {
            const LocalFields f = t.local();
            return QDate(int(f.year), f.month, f.day);
        };
        const QDate lastDay = dateOf(now);
        // Starts a day early because the first moment may fall before 08:00, within the shift
        // opened at 16:00 the day before.
        for (QDate day = dateOf(first).addDays(-1); day <= lastDay; day = day.addDays(1)) {
            for (int s = 0; s < 2; ++s) {
                const qint64 opened
                    = DateTime::fromLocal(day.year(), day.month(), day.day(), s == 0 ? 8 : 16).secondsSinceEpoch();
                // Shifts that have not opened yet are left out: at 07:00 the list ends with
                // yesterday's 16:00 shift.
                if (opened > end)
                    break;
                shifts.push_back({0, opened, s});
            }
        }
        // A second pass, since each shift ends when the next one opens and that must be known
        // first. Only the last keeps 0 as its end.
        for (size_t i = 0; i < shifts.size(); ++i) {
            const bool current = i + 1 == shifts.size();
            const qint64 ended = current ? 0 : shifts[i + 1].opened;
            run(QStringLiteral("INSERT INTO shift (attendant_id, attendant, opened_at, opening_float, ended_at, "
                               "closed_at, counted_cash) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {qint64(shifts[i].attendant + 2), attendants[shifts[i].attendant], shifts[i].opened, 50.0, ended, ended,
                    current ? 0.0 : 500.0});
            shifts[i].id = c.lastInsertId();
        }
    }
    // The shift open at `at`: the search finds the first one opened later, and the one before it
    // is the answer. 15:59 gives the 08:00 shift, 16:00 exactly the 16:00 one. A moment before all
    // shifts gets the first. Needs `shifts` sorted and not empty.
    auto shiftAt = [&](qint64 at) -> const Shift& {
        auto it
            = std::upper_bound(shifts.begin(), shifts.end(), at, [](qint64 t, const Shift& s) { return t < s.opened; });
        return it == shifts.begin() ? shifts.front() : *(it - 1);
    };

    const double prices[] = {5.0 + 10.0, 5.0 + 18.0, 5.0 + 25.0, 5.0 + 32.0}; // 0:30 to 3:30
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<int> hours(0, 3);
    std::uniform_int_distribution<qint64> jitter(0, 600);
    QHash<QString, double> dayTotals;
    // QHash keeps no order, so the days are listed here as they first take money.
    QList<QString> dayOrder;
    const QString recordSql = QStringLiteral(
        "INSERT INTO record (user, console, time_remaining, time_purchased, start_time, end_time, can_delete_record, "
        "timer, time_purchased_list, multiplayer, mic_support, time_paused, time_up, money_added, bonus, time_cost, "
        "deleted, uid, photo_url) VALUES (?, ?, ?, ?, ?, ?, 0, ?, '', ?, ?, ?, ?, ?, 0, ?, ?, '', '')");
    const QString itemSql
        = QStringLiteral("INSERT INTO charge_item (charged_at, day, record_id, console, console_type, user, attendant, "
                         "portion_seconds, amount, kind, shift_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // The longest purchase, 3:30, and the largest jitter, 10 minutes, make 3:40, which fits in the
    // four hours held back.
    const qint64 span = end - 4 * 3600 - begin; // every finished play has ended by now
    for (int i = 0; i < plays; ++i) {
        const bool running = i >= plays - kRunning;
        const int kind = percent(rng);
        const int h = hours(rng);
        const qint64 bought = h * 3600 + 1800;
        // Running plays started 1 to 10 minutes ago, the last one most recently. The others are
        // spread evenly over the span, so rows run roughly in time order.
        const qint64 start = running ? end - 60 * (plays - i) : begin + span * i / plays + jitter(rng);
        const int console = running ? plays - i - 1 : i % kConsoles;
        const QString consoleName = QStringLiteral("PS %1").arg(console + 1);
        const QString user = kind % 3 == 0 ? QStringLiteral("Guest") : QStringLiteral("Customer %1").arg(i % 900);
        const bool paused = !running && kind < 2;
        const bool deleted = !running && kind >= 2 && kind < 5;
        const bool finished = !running && !paused && !deleted;
        // One portion, or (one play in five) the purchase and an added half hour.
        QList<std::pair<qint64, double>> portions;
        // Running and deleted plays get no portion, hence a cost of 0, no charge and no share in a
        // day's total.
        if (paused || finished) {
            portions.append({bought, prices[h]});
            if (finished && kind % 5 == 0)
                portions.append({1800, 15.0});
        }
        double cost = 0.0;
        for (const auto& p : portions)
            cost += p.second;
        // An added half hour rounds the purchased time up to a full hour: 1:30 becomes 2:00. The
        // timer column names the attendant on shift at the start.
        run(recordSql,
            {user, consoleName,
                running ? FieldTraits<DateTime>::toSql(timeofday::make(h, 30))
                        : FieldTraits<DateTime>::toSql(timeofday::zero()),
                FieldTraits<DateTime>::toSql(
                    timeofday::make(h + int(portions.size() > 1), portions.size() > 1 ? 0 : 30)),
                start, start + bought, attendants[shiftAt(start).attendant], qint64(kind % 7 == 0),
                qint64(kind % 11 == 0), qint64(paused), qint64(finished), qint64(!running), cost, qint64(deleted)});
        const qint64 record = c.lastInsertId();
        qint64 at = start;
        for (const auto& [seconds, amount] : portions) {
            // Each portion is charged when it runs out, so one play can span two shifts or days:
            // started at 15:00 with 0:30 and a half hour added, it charges 15:30 to the first
            // shift and 16:00 to the next.
            at += seconds;
            const Shift& shift = shiftAt(at);
            const QString day = formatDate(DateTime::fromSeconds(at), DateFormat::YearMonthDayLong);
            if (!dayTotals.contains(day))
                dayOrder.append(day);
            // Must follow the check above, since operator[] creates the day's entry.
            dayTotals[day] += amount;
            run(itemSql,
                {at, day, record, consoleName, QStringLiteral("Type %1").arg(console % 5), user,
                    attendants[shift.attendant], seconds, amount,
                    paused ? QStringLiteral("Pause") : QStringLiteral("Time up"), shift.id});
        }
    }
    for (const QString& day : std::as_const(dayOrder))
        run(QStringLiteral("INSERT INTO financial (money, date) VALUES (?, ?)"),
            {decimalText(dayTotals.value(day)), day});

    // About thirty balance changes a day.
    std::uniform_int_distribution<qint64> when(begin, end);
    std::uniform_int_distribution<int> customer(0, 899);
    std::vector<qint64> changes(size_t(years) * 365 * 30);
    for (qint64& t : changes)
        t = when(rng);
    // Sorted so that row ids rise with time, as they would in books kept day by day.
    std::sort(changes.begin(), changes.end());
    for (qint64 t : changes) {
        const int who = customer(rng);
        const bool pay = percent(rng) < 60;
        const Shift& shift = shiftAt(t);
        run(QStringLiteral("INSERT INTO balance_change (changed_at, customer_id, customer, attendant, kind, amount, "
                           "balance_before, balance_after, shift_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {t, qint64(who + 1), QStringLiteral("Customer %1").arg(who), attendants[shift.attendant],
                pay ? QStringLiteral("Pay") : QStringLiteral("Borrow"), 10.0, QStringLiteral("00.00"),
                QStringLiteral("00.00"), shift.id});
    }
    // The checkpoint has to wait for this commit, as SQLite refuses one inside a write
    // transaction. It then moves the log's pages into the main file and empties the log.
    if (!c.exec(QStringLiteral("COMMIT;")))
        fail(QStringLiteral("commit"));
    (void)c.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);"));
}

} // namespace velmo::bench
