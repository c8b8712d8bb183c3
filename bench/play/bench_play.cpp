// Time-up charging of one record through the play operations, against a plain charger on the
// SQLite C API that writes the same rows (each alone, and both interleaved charge by charge in one
// run); and 100 countdowns left running for a minute (CPU share and timer wake-ups), against one
// timer per countdown.
#include "core/AccountProvider.h"
#include "core/Clock.h"
#include "core/TimeOfDay.h"
#include "db/LocalDatabase.h"
#include "db/Records.h"
#include "play/Countdown.h"
#include "play/CountdownTicker.h"
#include "play/PlayCloud.h"
#include "play/PlayOperations.h"
#include "prefs/EncryptedStore.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "support/Fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

using namespace velmo;

namespace {

// Where the database lives: 0 = the ordinary temporary folder (a real disk, every commit synced),
// 1 = /dev/shm (memory; shows the cost of the code without the disk).
QString benchFolder(int where)
{
    return where == 0 ? QDir::tempPath() : QStringLiteral("/dev/shm");
}

DateTime benchNow() { return DateTime::fromLocal(2026, 12, 16, 14, 3, 7); }

// A database with one console type, one console and one running record of one hour.
struct ChargeSetup {
    QTemporaryDir dir;
    QString dbPath;
    qint64 recordId = 0;

    explicit ChargeSetup(int where) : dir(benchFolder(where) + QStringLiteral("/velmo-bench-play-XXXXXX"))
    {
        dbPath = dir.path() + QStringLiteral("/db.sqlite");
        LocalDatabase db(dbPath);
        test::Prices prices;
        prices.multiplayer = QStringLiteral("1.5");
        (void)test::addConsoleType(db, QStringLiteral("PS5"), benchNow(), prices);
        (void)test::addConsole(db, QStringLiteral("PS5 A"), QStringLiteral("PS5"), benchNow(), QStringLiteral("Busy"));
        RecordCompanion r;
        r.user = QStringLiteral("Ama");
        r.console = QStringLiteral("PS5 A");
        r.timeRemaining = r.timePurchased = timeofday::oneHour();
        r.startTime = benchNow();
        r.endTime = benchNow() + std::chrono::hours(1);
        r.canDeleteRecord = true;
        r.timer = QStringLiteral("Timer");
        r.timePurchasedList = QString();
        r.multiplayer = true;
        r.micSupport = false;
        r.timePaused = r.timeUp = r.moneyAdded = false;
        recordId = db.insert(r).valueOr(0);
    }
};

// The program's time-up charge on a database of its own. Time-up charging marks the record paid;
// each round marks it unpaid again (untimed), so every charge repeats the same work: read the
// record and its console, price, add to the day's entry, write the record.
class ProgramCharger {
public:
    explicit ProgramCharger(int where)
        : m_setup(where), m_prefs(m_setup.dir.path() + QStringLiteral("/prefs.json")), m_encrypted(loaded(m_prefs)),
          m_db(m_setup.dbPath), m_clock(benchNow()), m_account(QStringLiteral("hub-owner-uid")),
          m_ops(m_db, m_prefs, m_encrypted, m_clock, m_account, m_cloud),
          m_record(*m_db.getSingle<RecordData>(Query::filter(QStringLiteral("id = ?"), {m_setup.recordId})))
    {
        m_unpaid.timePurchasedList = QString();
        m_unpaid.moneyAdded = false;
        // An attendant at the desk, as the books name who sold the time.
        (void)m_encrypted.setText(QString(pref::timer.name), QStringLiteral("Kofi"));
    }

    void markUnpaid() { (void)m_db.update(m_unpaid, QStringLiteral("id = ?"), {m_setup.recordId}); }
    Result<double> charge() { return m_ops.chargeTimeUp(m_record); }
    const ChargeSetup& setup() const { return m_setup; }

private:
    static Preferences& loaded(Preferences& prefs)
    {
        prefs.load();
        return prefs;
    }

    ChargeSetup m_setup;
    Preferences m_prefs;
    EncryptedStore m_encrypted;
    LocalDatabase m_db;
    ManualClock m_clock;
    FixedAccount m_account;
    NoPlayCloud m_cloud;
    PlayOperations m_ops;
    RecordData m_record;
    RecordCompanion m_unpaid;
};

void BM_ChargeTimeUp_PlayOperations(benchmark::State& state)
{
    ProgramCharger program(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        program.markUnpaid();
        state.ResumeTiming();
        const Result<double> charged = program.charge();
        if (!charged)
            state.SkipWithError(charged.error().toUtf8().constData());
        benchmark::DoNotOptimize(charged.ok());
    }
}
BENCHMARK(BM_ChargeTimeUp_PlayOperations)->Arg(0)->Arg(1)->ArgName("memory");

// Money as the program stores it: the shortest text that reads back as the same double, with ".0"
// for whole numbers.
std::string moneyText(double value)
{
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    std::string s(text, end);
    if (s.find_first_of(".e") == std::string::npos)
        s += ".0";
    return s;
}

// A plain charger on the SQLite C API: the same journal settings, the same reads (the record's
// state, its console, the console's prices, the day's entry) and the same rows written, each in
// one statement (the record's cost with its purchase marked paid, the day's entry), in one
// transaction; statements prepared once.
class RawCharger {
public:
    explicit RawCharger(const QString& path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(m_db, 10'000);
        sqlite3_exec(m_db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;", nullptr, nullptr, nullptr);
        m_console = prepare("SELECT id, name, added_date, status, console_type FROM console WHERE name = ? LIMIT 1");
        m_type
            = prepare("SELECT id, name, added_date, thirty_minute, noble, uprising, worrier, master_chief, predator, "
                      "multiplayer, microphone FROM console_type WHERE name = ? LIMIT 1");
        // The record's state first, as any charge must read it: a record already charged, paused or
        // ended is not charged again. Then its cost, with the purchase marked paid.
        m_record = prepare("SELECT time_cost, time_paused, time_up, deleted, money_added, time_purchased_list, user "
                           "FROM record WHERE id = ?");
        m_cost = prepare("UPDATE record SET time_cost = ?, time_purchased_list = ?, money_added = 1 WHERE id = ?");
        m_unpaid = prepare("UPDATE record SET time_purchased_list = ?, money_added = 0 WHERE id = ?");
        m_day = prepare("SELECT id, money FROM financial WHERE date = ? ORDER BY id LIMIT 1");
        m_insertDay = prepare("INSERT INTO financial (money, date) VALUES (?, ?)");
        m_updateDay = prepare("UPDATE financial SET money = ? WHERE id = ?");
        // The charge itemised in the books, in the shift current then.
        m_item = prepare("INSERT INTO charge_item (charged_at, day, record_id, console, console_type, user, attendant, "
                         "portion_seconds, amount, kind, shift_id) VALUES (?, ?, ?, ?, ?, ?, 'Kofi', ?, ?, 'Time up', "
                         "coalesce((SELECT id FROM shift WHERE ended_at = 0 ORDER BY id DESC LIMIT 1), 0))");
    }
    ~RawCharger()
    {
        for (sqlite3_stmt* s : {m_console, m_type, m_record, m_cost, m_unpaid, m_day, m_insertDay, m_updateDay, m_item})
            sqlite3_finalize(s);
        sqlite3_close(m_db);
    }

    bool charge(qint64 recordId, const char* console, bool multiplayer, int hours, int minutes)
    {
        sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_int64(m_record, 1, recordId);
        double cost = 0;
        bool chargeable = false;
        std::string user;
        if (sqlite3_step(m_record) == SQLITE_ROW) {
            cost = sqlite3_column_double(m_record, 0);
            user = reinterpret_cast<const char*>(sqlite3_column_text(m_record, 6));
            chargeable = sqlite3_column_int(m_record, 1) == 0 && sqlite3_column_int(m_record, 2) == 0
                && sqlite3_column_int(m_record, 3) == 0 && sqlite3_column_int(m_record, 4) == 0;
        }
        sqlite3_reset(m_record);
        if (!chargeable)
            return sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        std::string type;
        sqlite3_bind_text(m_console, 1, console, -1, SQLITE_STATIC);
        if (sqlite3_step(m_console) == SQLITE_ROW)
            type = reinterpret_cast<const char*>(sqlite3_column_text(m_console, 4));
        sqlite3_reset(m_console);
        double price = 0;
        sqlite3_bind_text(m_type, 1, type.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(m_type) == SQLITE_ROW) {
            const int stepped = minutes == 0 ? 0 : minutes <= 30 ? 30 : 60;
            const int g = hours + (stepped == 60 ? 1 : 0);
            if (stepped == 30)
                price += std::strtod(reinterpret_cast<const char*>(sqlite3_column_text(m_type, 3)), nullptr);
            const int column = g == 2 ? 5 : g == 3 ? 6 : g == 4 ? 7 : g == 5 ? 8 : 4;
            const double package
                = std::strtod(reinterpret_cast<const char*>(sqlite3_column_text(m_type, column)), nullptr);
            price += column == 4 ? g * package : package;
            if (multiplayer) {
                const double f = std::strtod(reinterpret_cast<const char*>(sqlite3_column_text(m_type, 9)), nullptr);
                price *= f == 0.0 ? 1.0 : f;
            }
        }
        sqlite3_reset(m_type);
        sqlite3_bind_double(m_cost, 1, cost + price);
        sqlite3_bind_text(m_cost, 2, "", 0, SQLITE_STATIC);
        sqlite3_bind_int64(m_cost, 3, recordId);
        sqlite3_step(m_cost);
        sqlite3_reset(m_cost);

        // The day in the "yMMMMd" form, as the sales entries are dated.
        static const char* const months[] = {"January", "February", "March", "April", "May", "June", "July", "August",
            "September", "October", "November", "December"};
        const std::time_t t = std::time_t(benchNow().secondsSinceEpoch());
        std::tm tm {};
        localtime_r(&t, &tm);
        char day[40];
        std::snprintf(day, sizeof day, "%s %d, %d", months[tm.tm_mon], tm.tm_mday, tm.tm_year + 1900);
        sqlite3_bind_text(m_day, 1, day, -1, SQLITE_TRANSIENT);
        if (sqlite3_step(m_day) == SQLITE_ROW) {
            const qint64 id = sqlite3_column_int64(m_day, 0);
            const double total = std::strtod(reinterpret_cast<const char*>(sqlite3_column_text(m_day, 1)), nullptr);
            sqlite3_reset(m_day);
            const std::string money = moneyText(total + price);
            sqlite3_bind_text(m_updateDay, 1, money.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(m_updateDay, 2, id);
            sqlite3_step(m_updateDay);
            sqlite3_reset(m_updateDay);
        } else {
            sqlite3_reset(m_day);
            const std::string money = moneyText(price);
            sqlite3_bind_text(m_insertDay, 1, money.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(m_insertDay, 2, day, -1, SQLITE_TRANSIENT);
            sqlite3_step(m_insertDay);
            sqlite3_reset(m_insertDay);
        }
        sqlite3_bind_int64(m_item, 1, qint64(t));
        sqlite3_bind_text(m_item, 2, day, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(m_item, 3, recordId);
        sqlite3_bind_text(m_item, 4, console, -1, SQLITE_STATIC);
        sqlite3_bind_text(m_item, 5, type.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(m_item, 6, user.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(m_item, 7, qint64(hours) * 3600 + qint64(minutes) * 60);
        sqlite3_bind_double(m_item, 8, price);
        sqlite3_step(m_item);
        sqlite3_reset(m_item);
        return sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    // Marks the record unpaid again, as the other benchmark does between its rounds.
    void markUnpaid(qint64 recordId)
    {
        sqlite3_bind_text(m_unpaid, 1, "", 0, SQLITE_STATIC);
        sqlite3_bind_int64(m_unpaid, 2, recordId);
        sqlite3_step(m_unpaid);
        sqlite3_reset(m_unpaid);
    }

private:
    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
        return s;
    }

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_console = nullptr;
    sqlite3_stmt* m_type = nullptr;
    sqlite3_stmt* m_record = nullptr;
    sqlite3_stmt* m_cost = nullptr;
    sqlite3_stmt* m_unpaid = nullptr;
    sqlite3_stmt* m_day = nullptr;
    sqlite3_stmt* m_insertDay = nullptr;
    sqlite3_stmt* m_updateDay = nullptr;
    sqlite3_stmt* m_item = nullptr;
};

void BM_ChargeTimeUp_RawSqlite(benchmark::State& state)
{
    ChargeSetup setup(int(state.range(0)));
    RawCharger raw(setup.dbPath);
    for (auto _ : state) {
        state.PauseTiming();
        raw.markUnpaid(setup.recordId);
        state.ResumeTiming();
        benchmark::DoNotOptimize(raw.charge(setup.recordId, "PS5 A", true, 1, 0));
    }
}
BENCHMARK(BM_ChargeTimeUp_RawSqlite)->Arg(0)->Arg(1)->ArgName("memory");

// The rows a charge leaves, read back as text: the record's cost and paid state, and the day's
// entries.
std::string chargedRows(const QString& path, qint64 recordId)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::string rows;
    const std::string sql = "SELECT 'record', time_cost, time_purchased_list, money_added FROM record WHERE id = "
        + std::to_string(recordId) + " UNION ALL SELECT 'financial', money, date, id FROM financial"
        + " UNION ALL SELECT 'item', charged_at || ' ' || day || ' ' || record_id || ' ' || console || ' ' || console_type"
          " || ' ' || user || ' ' || attendant, amount || ' ' || portion_seconds || ' ' || kind, shift_id FROM charge_item";
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < 4; ++c) {
            const unsigned char* v = sqlite3_column_text(st, c);
            rows += v ? reinterpret_cast<const char*>(v) : "NULL";
            rows += c == 3 ? '\n' : '|';
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

// Processor time of the calling thread, in microseconds.
double threadCpuMicros()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

// Both chargers in the same run, alternating charge by charge (each on a database of its own, the
// one going first swapped every round), so the machine's load falls on both alike: reports the time
// of each and their ratio, in wall time and in processor time. Afterwards both databases must hold the same rows.
void BM_ChargeTimeUp_Interleaved(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    ProgramCharger program(int(state.range(0)));
    ChargeSetup rawSetup(int(state.range(0)));
    std::unique_ptr<RawCharger> raw = std::make_unique<RawCharger>(rawSetup.dbPath);
    Clock::duration programTime {};
    Clock::duration rawTime {};
    // The thread's processor time as well: the code's own cost, which the machine's load does not
    // stretch as it stretches the wall time (on disk, the wait for the sync is in the wall time only).
    double programCpu = 0;
    double rawCpu = 0;
    qint64 rounds = 0;
    const auto timeProgram = [&] {
        program.markUnpaid();
        const double cpuBegun = threadCpuMicros();
        const auto begun = Clock::now();
        const Result<double> charged = program.charge();
        programTime += Clock::now() - begun;
        programCpu += threadCpuMicros() - cpuBegun;
        if (!charged)
            state.SkipWithError(charged.error().toUtf8().constData());
    };
    const auto timeRaw = [&] {
        raw->markUnpaid(rawSetup.recordId);
        const double cpuBegun = threadCpuMicros();
        const auto begun = Clock::now();
        const bool charged = raw->charge(rawSetup.recordId, "PS5 A", true, 1, 0);
        rawTime += Clock::now() - begun;
        rawCpu += threadCpuMicros() - cpuBegun;
        if (!charged)
            state.SkipWithError("the plain charge failed");
    };
    for (auto _ : state) {
        if (rounds++ % 2 == 0) {
            timeProgram();
            timeRaw();
        } else {
            timeRaw();
            timeProgram();
        }
    }
    raw.reset();
    const auto micros = [rounds](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count() / double(std::max<qint64>(rounds, 1));
    };
    state.counters["program_us"] = micros(programTime);
    state.counters["plain_us"] = micros(rawTime);
    state.counters["ratio"] = micros(programTime) / micros(rawTime);
    const double perRound = double(std::max<qint64>(rounds, 1));
    state.counters["program_cpu_us"] = programCpu / perRound;
    state.counters["plain_cpu_us"] = rawCpu / perRound;
    state.counters["cpu_ratio"] = programCpu / rawCpu;
    if (chargedRows(program.setup().dbPath, program.setup().recordId)
        != chargedRows(rawSetup.dbPath, rawSetup.recordId))
        state.SkipWithError("the plain charger wrote other rows than the program");
}
BENCHMARK(BM_ChargeTimeUp_Interleaved)->Arg(0)->Arg(1)->ArgName("memory")->Unit(benchmark::kMicrosecond);

// CPU seconds (user + system) used by the process so far.
double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Context switches of the process so far: each sleep that ends (a wake-up) counts as a voluntary one.
long contextSwitches()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_nvcsw + u.ru_nivcsw;
}

int countdownSeconds()
{
    const int s = qEnvironmentVariableIntValue("VELMO_COUNTDOWN_SECONDS");
    return s > 0 ? s : 60;
}

// Runs the event loop for the measured time and reports the process's CPU share and wake-ups.
template <class Setup>
void runCountdownLoop(benchmark::State& state, Setup&& setup)
{
    const int seconds = countdownSeconds();
    for (auto _ : state) {
        auto keep = setup();
        const double cpuBefore = cpuSeconds();
        const long switchesBefore = contextSwitches();
        QTimer::singleShot(seconds * 1000, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
        state.counters["cpu_percent"] = (cpuSeconds() - cpuBefore) / seconds * 100.0;
        state.counters["wakeups_per_s"] = double(contextSwitches() - switchesBefore) / seconds;
        state.counters["redraws_per_s"] = double(keep->redraws) / seconds;
        if constexpr (requires { keep->ticker; })
            state.counters["ticker_wakeups_per_s"] = double(keep->ticker->wakeUps()) / seconds;
    }
}

// 100 countdowns on the shared ticker; each redraw formats the text a tile would show.
void BM_Countdowns100_SharedTicker(benchmark::State& state)
{
    SystemClock clock;
    struct Running {
        std::unique_ptr<CountdownTicker> ticker;
        std::vector<std::unique_ptr<Countdown>> countdowns;
        qint64 redraws = 0;
        QString shown;
    };
    runCountdownLoop(state, [&] {
        auto r = std::make_unique<Running>();
        r->ticker = std::make_unique<CountdownTicker>(clock);
        const DateTime now = clock.now();
        for (int i = 0; i < 100; ++i) {
            auto c = std::make_unique<Countdown>(*r->ticker);
            Countdown* raw = c.get();
            Running* running = r.get();
            QObject::connect(raw, &Countdown::changed, raw, [running, raw] {
                running->shown = raw->text();
                ++running->redraws;
            });
            // Ends spread over the next hours, each at its own fraction of a second, as tiles are.
            c->start(now + std::chrono::seconds(3600 + i * 97) + std::chrono::milliseconds(i * 7));
            r->countdowns.push_back(std::move(c));
        }
        return r;
    });
}
BENCHMARK(BM_Countdowns100_SharedTicker)->Iterations(1)->Unit(benchmark::kSecond);

// The same with one periodic one-second timer per countdown, for comparison.
void BM_Countdowns100_TimerEach(benchmark::State& state)
{
    SystemClock clock;
    struct Running {
        std::vector<std::unique_ptr<QTimer>> timers;
        qint64 redraws = 0;
        QString shown;
    };
    runCountdownLoop(state, [&] {
        auto r = std::make_unique<Running>();
        const DateTime now = clock.now();
        for (int i = 0; i < 100; ++i) {
            auto t = std::make_unique<QTimer>();
            const DateTime end = now + std::chrono::seconds(3600 + i * 97);
            Running* running = r.get();
            QObject::connect(t.get(), &QTimer::timeout, t.get(), [running, end, &clock] {
                const qint64 left = (end - clock.now()).count() / 1'000'000;
                running->shown = QStringLiteral("%1:%2:%3").arg(left / 3600).arg(left / 60 % 60).arg(left % 60);
                ++running->redraws;
            });
            t->start(1000);
            // Started as tiles are built: at scattered moments.
            QThread::usleep(7000);
            r->timers.push_back(std::move(t));
        }
        return r;
    });
}
BENCHMARK(BM_Countdowns100_TimerEach)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
