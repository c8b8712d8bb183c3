// The owner's reports over five years of a busy lounge: each period the Reports page offers (today,
// this week, this month, a year, five years), read by reports::compute on a reading connection as
// the page does, cold (nothing kept: every past day and month of the period is summed and kept) and
// warm (the next report, from the kept sums and the books of today), against the plain SQLite C API
// running the same totals as SQL aggregates (takings, plays and time sold; per day, console, console
// type and attendant; the busiest customers; payments and credit; the days' sales entries),
// interleaved run by run. The plain queries leave out the occupancy map, which the report spreads
// over the hours each portion covered. Each report is checked against the plain reading of every
// charge (reports::readPlain), to the last digit.
//
//   bench_books [--db=FILE] [--runs=N] [--plays=N]         the reports (default /tmp/velmo-books-1m.sqlite)
//   bench_books --upgrade [--db=FILE] [--runs=N]           the upgrade of that file, made version 5
//
// The database is made once (a few minutes for 1M plays) and kept at FILE for the next run; an older
// one is brought up to date when opened. Every figure is the median of the runs, in milliseconds.
#include "books/Reports.h"
#include "db/LocalDatabase.h"
#include "db/ReadWorker.h"
#include "db/Schema.h"
#include "support/BenchDatabase.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velmo;

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The same totals as plain SQL aggregates, read into plain values.
class PlainTotals {
public:
    explicit PlainTotals(const QString& path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_exec(m_db, "PRAGMA cache_size = -16384;", nullptr, nullptr, nullptr);
    }
    ~PlainTotals() { sqlite3_close(m_db); }

    // Runs every query for [from, until); the rows read, so that nothing is optimised away.
    long long run(qint64 from, qint64 until)
    {
        static const char* const queries[] = {
            "SELECT total(amount), count(DISTINCT record_id), total(portion_seconds) FROM charge_item "
            "WHERE charged_at >= ?1 AND charged_at < ?2",
            "SELECT day, total(amount) FROM charge_item WHERE charged_at >= ?1 AND charged_at < ?2 GROUP BY day",
            "SELECT console, total(amount) FROM charge_item WHERE charged_at >= ?1 AND charged_at < ?2 GROUP BY "
            "console",
            "SELECT console_type, total(amount) FROM charge_item WHERE charged_at >= ?1 AND charged_at < ?2 "
            "GROUP BY console_type",
            "SELECT attendant, total(amount) FROM charge_item WHERE charged_at >= ?1 AND charged_at < ?2 "
            "GROUP BY attendant",
            "SELECT user, count(DISTINCT record_id) AS plays, total(amount) AS amount FROM charge_item "
            "WHERE charged_at >= ?1 AND charged_at < ?2 AND user <> 'Guest' GROUP BY user "
            "ORDER BY plays DESC, amount DESC, user LIMIT 10",
            "SELECT kind, total(amount) FROM balance_change WHERE changed_at >= ?1 AND changed_at < ?2 GROUP BY kind",
            "SELECT date, money FROM financial",
        };
        long long rows = 0;
        for (const char* sql : queries) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK) {
                std::fprintf(stderr, "%s\n", sqlite3_errmsg(m_db));
                return -1;
            }
            sqlite3_bind_int64(st, 1, from);
            sqlite3_bind_int64(st, 2, until);
            while (sqlite3_step(st) == SQLITE_ROW) {
                ++rows;
                m_sink += sqlite3_column_double(st, 1);
                m_sink += double(sqlite3_column_bytes(st, 0));
            }
            sqlite3_finalize(st);
        }
        return rows;
    }

private:
    sqlite3* m_db = nullptr;
    double m_sink = 0.0;
};

// A short digest of everything a report holds, so that a faster reading can be checked to give the
// same report, to the last digit.
QString digestOf(const PeriodReport& r)
{
    QStringList parts;
    auto number = [](double v) { return QString::number(v, 'g', 17); };
    parts << number(r.takings) << QString::number(r.plays) << QString::number(r.secondsSold) << number(r.payments)
          << number(r.credit);
    for (const auto* list : {&r.perDay, &r.perConsole, &r.perConsoleType, &r.perAttendant})
        for (const PeriodReport::Share& s : *list)
            parts << s.label << number(s.amount);
    for (const PeriodReport::Occupancy& o : r.occupancy)
        parts << o.console << QString::number(o.hour) << number(o.hours);
    for (const PeriodReport::Customer& c : r.busiestCustomers)
        parts << c.name << QString::number(c.plays) << number(c.amount);
    for (const PeriodReport::Unitemised& u : r.unitemised)
        parts << u.day << number(u.amount);
    return QString::fromLatin1(
        QCryptographicHash::hash(parts.join(QLatin1Char('|')).toUtf8(), QCryptographicHash::Sha256).toHex().left(12));
}

bool rawExec(const QString& path, const QString& sql);

QString option(const QStringList& args, const QString& name, const QString& fallback)
{
    for (const QString& a : args)
        if (a.startsWith(name + QLatin1Char('=')))
            return a.mid(name.size() + 1);
    return fallback;
}

void ensureDatabase(const QString& path, int plays)
{
    if (QFileInfo::exists(path))
        return;
    std::printf("making %s with %d plays...\n", qPrintable(path), plays);
    std::fflush(stdout);
    QElapsedTimer made;
    made.start();
    bench::makeBooksDatabase(path, plays, 5);
    std::printf("made in %.1f s\n", made.elapsed() / 1000.0);
}

int benchReports(const QString& path, int runs)
{
    // An older file is brought up to date first (the kept sums of reports came with version 8).
    {
        QElapsedTimer opened;
        opened.start();
        LocalDatabase db(path);
        if (Status s = db.open(); !s) {
            std::fprintf(stderr, "%s\n", qPrintable(s.error()));
            return 1;
        }
        std::printf("opened (and brought up to date) in %.0f ms\n", opened.nsecsElapsed() / 1e6);
    }
    sql::Connection reading;
    if (const QString error = ReadWorker::openReading(reading, path); !error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    PlainTotals plain(path);
    // The last day of the file is "today".
    const auto last = reading.query(QStringLiteral("SELECT max(charged_at) FROM charge_item"));
    if (!last || last->isEmpty()) {
        std::fprintf(stderr, "no charges in %s\n", qPrintable(path));
        return 1;
    }
    const LocalFields f = DateTime::fromSeconds(std::get<qint64>(last->first().first())).local();
    const QDate today(int(f.year), f.month, f.day);
    const struct {
        const char* name;
        QDate first;
    } periods[] = {
        {"today", today},
        {"this week", today.addDays(1 - today.dayOfWeek())},
        {"this month", QDate(today.year(), today.month(), 1)},
        {"a year", today.addYears(-1).addDays(1)},
        {"five years", today.addYears(-5).addDays(1)},
    };
    std::printf("%-11s %9s %9s %9s %7s %7s %9s %12s  %s\n", "period", "cold ms", "warm ms", "plain ms", "cold x",
        "warm x", "charges", "takings", "digest");
    for (const auto& period : periods) {
        std::vector<double> coldMs, warmMs, plainMs;
        PeriodReport report;
        const auto [from, until] = reports::periodOf(period.first, today);
        for (int run = 0; run < runs; ++run) {
            // Cold: nothing kept, so the report sums (and keeps) every past day and month it covers.
            if (!rawExec(path, QStringLiteral("DELETE FROM report_partial;")))
                return 1;
            for (std::vector<double>* times : {&coldMs, &warmMs}) {
                QElapsedTimer timer;
                timer.start();
                const Result<PeriodReport> computed = reports::compute(reading, period.first, today, nullptr, today);
                times->push_back(timer.nsecsElapsed() / 1e6);
                if (!computed) {
                    std::fprintf(stderr, "%s\n", qPrintable(computed.error()));
                    return 1;
                }
                report = *computed;
            }
            QElapsedTimer timer;
            timer.start();
            if (plain.run(from.secondsSinceEpoch(), until.secondsSinceEpoch()) < 0)
                return 1;
            plainMs.push_back(timer.nsecsElapsed() / 1e6);
        }
        // The kept sums must give the plain reading's report, to the last digit.
        const Result<PeriodReport> whole = reports::readPlain(reading, period.first, today);
        const bool same = whole && *whole == report;
        const auto count
            = reading.query(QStringLiteral("SELECT count(*) FROM charge_item WHERE charged_at >= ? AND charged_at < ?"),
                {from.secondsSinceEpoch(), until.secondsSinceEpoch()});
        const double plainMedian = std::max(0.001, median(plainMs));
        std::printf("%-11s %9.1f %9.1f %9.1f %7.2f %7.2f %9lld %12.2f  %s %s\n", period.name, median(coldMs),
            median(warmMs), median(plainMs), median(coldMs) / plainMedian, median(warmMs) / plainMedian,
            count ? std::get<qint64>(count->first().first()) : -1LL, report.takings, qPrintable(digestOf(report)),
            same ? "same as plain reading" : "DIFFERS from plain reading");
        std::fflush(stdout);
        if (!same)
            return 1;
    }
    return 0;
}

// Runs SQL with the plain C API, as an older program (or a hand edit) would have.
bool rawExec(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    char* error = nullptr;
    const bool ok = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) == SQLITE_OK;
    if (!ok)
        std::fprintf(stderr, "%s\n", error);
    sqlite3_free(error);
    sqlite3_close(db);
    return ok;
}

QStringList indexesOf(const QString& path)
{
    QStringList names;
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return names;
}

bool copyFresh(const QString& from, const QString& to)
{
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(to + suffix);
    return QFile::copy(from, to);
}

// The books' file made version 5 (without the desk's own tables), kept beside it: as the desk's
// earlier build left such a file (its indexes of the lists there) and as the older program left it
// (no index at all, so the upgrade builds every one).
int benchUpgrade(const QString& path, int runs)
{
    const QString withIndexes = path + QStringLiteral(".v5");
    const QString bare = path + QStringLiteral(".v5-bare");
    if (!QFileInfo::exists(withIndexes)) {
        const QString making = withIndexes + QStringLiteral(".making");
        if (!copyFresh(path, making))
            return 1;
        QString drop;
        for (const char* table : {"play_console_type", "owed_portion", "charge_item", "balance_change", "shift"})
            drop += QStringLiteral("DROP TABLE %1; ").arg(QLatin1String(table));
        if (!rawExec(making, drop + QStringLiteral("PRAGMA user_version = 5; PRAGMA journal_mode = DELETE; VACUUM;")))
            return 1;
        QFile::rename(making, withIndexes);
    }
    if (!QFileInfo::exists(bare)) {
        const QString making = bare + QStringLiteral(".making");
        if (!copyFresh(withIndexes, making))
            return 1;
        QString drop;
        for (const QString& index : indexesOf(making))
            drop += QStringLiteral("DROP INDEX %1; ").arg(index);
        if (!rawExec(making, drop + QStringLiteral("VACUUM;")))
            return 1;
        QFile::rename(making, bare);
    }
    std::printf("%-26s %10s %10s\n", "version-5 file", "upgrade ms", "again ms");
    const QString work = path + QStringLiteral(".upgrading");
    for (const auto& [name, file] :
        {std::pair {"with the desk's indexes", withIndexes}, {"bare (older program)", bare}}) {
        std::vector<double> upgradeMs, againMs;
        for (int run = 0; run < runs; ++run) {
            if (!copyFresh(file, work))
                return 1;
            QElapsedTimer timer;
            timer.start();
            {
                LocalDatabase db(work);
                if (Status s = db.open(); !s) {
                    std::fprintf(stderr, "%s\n", qPrintable(s.error()));
                    return 1;
                }
            }
            upgradeMs.push_back(timer.nsecsElapsed() / 1e6);
            timer.restart();
            {
                LocalDatabase db(work);
                (void)db.open();
            }
            againMs.push_back(timer.nsecsElapsed() / 1e6);
        }
        std::printf("%-26s %10.0f %10.0f\n", name, median(upgradeMs), median(againMs));
        std::fflush(stdout);
    }
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(work + suffix);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const QString path = option(args, QStringLiteral("--db"), QStringLiteral("/tmp/velmo-books-1m.sqlite"));
    const int runs = std::max(1, option(args, QStringLiteral("--runs"), QStringLiteral("5")).toInt());
    const int plays = option(args, QStringLiteral("--plays"), QStringLiteral("1000000")).toInt();
    ensureDatabase(path, plays);
    if (args.contains(QStringLiteral("--upgrade")))
        return benchUpgrade(path, runs);
    return benchReports(path, runs);
}
