// The hub listener of the assembled program on a busy hub document in a local Firestore emulator
// (started here on its own port, BENCH_FIRESTORE_PORT or 19082, or the one FIRESTORE_EMULATOR_HOST
// names): the hub document holds `hubName`, a `bookedConsole` array of 500 bookings and an
// `onlineClients` array of 1,000 customers. What is timed is the UI thread's share of each snapshot:
// the store's delivery with everything the listener does inside it (preferences, booking list,
// announcements, the online customers' table).
//
// Beside it, in the same run and on the same snapshots, the plain baseline: a second listener on the
// same document through a store of its own that only reads one field, i.e. the document's delivery
// without the listener's work; and a plain SQLite INSERT OR IGNORE of the 1,000 customers in one
// transaction on a file beside the desk's database (same journal and sync settings), into an empty
// table and into one that holds them all.
//
// Cases: the first snapshot on a desk that knows nothing yet (an empty online customers' table, no
// booking announced), the first snapshot after a restart (everything known), and later snapshots
// where one booking changed, one customer joined, or only a field the desk does not use changed.
// Wall time and the UI thread's processor time are both given: on a loaded machine the wall time
// mostly measures the wait for the processor.
// Usage: bench_documents [ROUNDS [FIRSTS]]   (later snapshots per case, default 20; first snapshots, default 5)
#include "BenchEmulator.h"
#include "cloud/DeferredDocumentStore.h"
#include "core/AccountProvider.h"
#include "db/LocalDatabase.h"
#include "db/Records.h"
#include "hub/Bookings.h"
#include "hub/HubListener.h"
#include "prefs/Preferences.h"
#include "startup/Assembly.h"
#include "support/FakeConnectivityCheck.h"
#include "support/RecordingNotifier.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimeZone>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

using namespace velmo;

namespace {

constexpr int kBookings = 500;
constexpr int kCustomers = 1000;

enum class Delivery { None, Hub, Plain };

// Times every posted call the UI thread runs, and files it under the listener it reached (if any).
class TimingApplication final : public QApplication {
public:
    using QApplication::QApplication;
    Delivery current = Delivery::None;
    std::vector<double> hubMs;
    std::vector<double> plainMs;
    // The UI thread's own processor time for the same calls: what the work costs whatever the load
    // of the machine, where the wall time above also holds waits (a disk's flush) and preemption.
    std::vector<double> hubCpuMs;
    std::vector<double> plainCpuMs;
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (event->type() != QEvent::MetaCall || current != Delivery::None)
            return QApplication::notify(receiver, event);
        QElapsedTimer timer;
        timer.start();
        const double cpuBefore = threadCpuMs();
        const bool handled = QApplication::notify(receiver, event);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        const double cpuMs = threadCpuMs() - cpuBefore;
        if (current == Delivery::Hub) {
            hubMs.push_back(ms);
            hubCpuMs.push_back(cpuMs);
        } else if (current == Delivery::Plain) {
            plainMs.push_back(ms);
            plainCpuMs.push_back(cpuMs);
        }
        current = Delivery::None;
        return handled;
    }

    static double threadCpuMs()
    {
        timespec t {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }
};

TimingApplication* timing()
{
    return static_cast<TimingApplication*>(QCoreApplication::instance());
}

double percentile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))];
}

const QDateTime kDay(QDate(2026, 12, 16), QTime(18, 0), QTimeZone::utc());

DocumentValue booking(int i)
{
    return DocumentFields {{QStringLiteral("name"), QStringLiteral("Customer %1").arg(i)},
        {QStringLiteral("console"), QStringLiteral("PS 5 #%1").arg(i % 20)},
        {QStringLiteral("date"), DocumentValue(kDay.addSecs(qint64(i) * 60))},
        {QStringLiteral("uid"), QStringLiteral("customer-%1").arg(i)}};
}

DocumentValue customer(int i)
{
    return DocumentFields {{QStringLiteral("uid"), QStringLiteral("client-%1").arg(i)},
        {QStringLiteral("name"), QStringLiteral("Client %1").arg(i)},
        {QStringLiteral("email"), QStringLiteral("client%1@velmo.test").arg(i)},
        {QStringLiteral("photoUrl"), QStringLiteral("https://photos.velmo.test/client-%1.png").arg(i)}};
}

bool waitFor(const std::function<bool()>& condition, int ms = 60000)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// The plain SQLite baseline: the online customers' table as the desk has it, in a file of its own.
class PlainTable {
public:
    PlainTable(const QString& path, const QString& createSql)
    {
        QFile::remove(path);
        sqlite3_open(path.toUtf8().constData(), &m_db);
        exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;");
        exec(createSql.toUtf8().constData());
        sqlite3_prepare_v2(m_db,
            "INSERT OR IGNORE INTO online_user (uid, name, email, photo_url, added_date, play_time, point, owning) "
            "VALUES (?, ?, ?, ?, ?, 0, 0, '00.00')",
            -1, &m_insert, nullptr);
    }
    ~PlainTable()
    {
        sqlite3_finalize(m_insert);
        sqlite3_close(m_db);
    }
    void clear() { exec("DELETE FROM online_user;"); }
    // Milliseconds for the 1,000 customers in one transaction.
    double insertAll()
    {
        QElapsedTimer t;
        t.start();
        exec("BEGIN IMMEDIATE;");
        for (int i = 0; i < kCustomers; ++i) {
            const QByteArray uid = QStringLiteral("client-%1").arg(i).toUtf8();
            const QByteArray name = QStringLiteral("Client %1").arg(i).toUtf8();
            const QByteArray email = QStringLiteral("client%1@velmo.test").arg(i).toUtf8();
            const QByteArray photo = QStringLiteral("https://photos.velmo.test/client-%1.png").arg(i).toUtf8();
            sqlite3_bind_text(m_insert, 1, uid.constData(), int(uid.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(m_insert, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(m_insert, 3, email.constData(), int(email.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(m_insert, 4, photo.constData(), int(photo.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(m_insert, 5, 1797000000 + i);
            sqlite3_step(m_insert);
            sqlite3_reset(m_insert);
        }
        exec("COMMIT;");
        return double(t.nsecsElapsed()) / 1e6;
    }

private:
    void exec(const char* sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            std::fprintf(stderr, "plain table: %s\n", error);
            sqlite3_free(error);
        }
    }
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_insert = nullptr;
};

struct Row {
    const char* label;
    std::vector<double> hub;
    std::vector<double> plain;
    std::vector<double> hubCpu;
    std::vector<double> plainCpu;
};

void print(const Row& row)
{
    const double hub = percentile(row.hub, 0.5);
    const double plain = percentile(row.plain, 0.5);
    const double hubCpu = percentile(row.hubCpu, 0.5);
    const double plainCpu = percentile(row.plainCpu, 0.5);
    std::printf("  %-34s %9.3f %9.3f %9.3f | %9.3f %9.3f | %6.1fx | %9.3f %9.3f | %6.1fx\n", row.label, hub,
        percentile(row.hub, 0.9), row.hub.empty() ? 0.0 : *std::max_element(row.hub.begin(), row.hub.end()), plain,
        row.plain.empty() ? 0.0 : *std::max_element(row.plain.begin(), row.plain.end()), plain > 0 ? hub / plain : 0.0,
        hubCpu, plainCpu, plainCpu > 0 ? hubCpu / plainCpu : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimingApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    const int firsts = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    const int port = qEnvironmentVariableIsSet("BENCH_FIRESTORE_PORT")
        ? qEnvironmentVariableIntValue("BENCH_FIRESTORE_PORT")
        : 19082;

    const BenchEmulator emulator(port);
    if (emulator.host().isEmpty())
        return 1;
    const QString project = QStringLiteral("bench-%1").arg(QCoreApplication::applicationPid());
    const QString owner = QStringLiteral("bench-owner");
    const QString path = QStringLiteral("hub/") + owner;

    DocumentStoreOptions storeOptions;
    storeOptions.endpoint = DocumentEndpoint::emulator(emulator.host(), project);
    test::TestContext tc(test::at(2026, 12, 16, 18, 0), [&](Assembly::Options& options) {
        options.account = std::make_unique<FixedAccount>(owner);
        options.documents = std::make_unique<DeferredDocumentStore>(storeOptions);
        options.notifier = std::make_unique<test::RecordingNotifier>();
        auto online = std::make_unique<test::FakeConnectivityCheck>();
        online->answer = true;
        options.connectivity = std::move(online);
    });
    AppContext& ctx = tc.ctx();
    HubListener& listener = tc.app().hub();
    // The baseline's own store and channel: its deliveries are the same document's, without the work.
    DeferredDocumentStore plainStore(storeOptions);

    qint64 hubSeen = 0;
    qint64 plainSeen = 0;
    QObject::connect(&listener, &HubListener::answered, &app, [&] {
        timing()->current = Delivery::Hub;
        ++hubSeen;
    });
    DocumentStore::Handle plainHandle = 0;
    const auto listenPlain = [&] {
        if (plainHandle != 0)
            plainStore.stopListening(plainHandle);
        plainHandle = plainStore.listen(
            path, nullptr,
            [&](const DocumentSnapshot& s) {
                timing()->current = Delivery::Plain;
                // Reads what the listener's first step reads, keeps nothing.
                if (s.fields.value(QStringLiteral("hubName")).isString())
                    ++plainSeen;
            },
            [](const QString& failure) { std::fprintf(stderr, "plain listener: %s\n", qPrintable(failure)); });
    };

    // The hub document.
    DocumentArray bookings;
    for (int i = 0; i < kBookings; ++i)
        bookings << booking(i);
    DocumentArray customers;
    for (int i = 0; i < kCustomers; ++i)
        customers << customer(i);
    const auto write = [&](const DocumentFields& fields, bool whole) {
        bool done = false;
        bool ok = false;
        const auto answered = [&](Status s) {
            done = true;
            ok = s.ok();
            if (!s)
                std::fprintf(stderr, "write: %s\n", qPrintable(s.error()));
        };
        if (whole)
            plainStore.replace(path, fields, nullptr, answered);
        else
            plainStore.merge(path, fields, nullptr, answered);
        return waitFor([&] { return done; }) && ok;
    };
    if (!write(
            {{QStringLiteral("hubName"), QStringLiteral("Velmo Lounge")}, {QStringLiteral("bookedConsole"), bookings},
                {QStringLiteral("onlineClients"), customers}, {QStringLiteral("tick"), 0}},
            true))
        return 1;

    const QString createSql = [&] {
        const auto rows = ctx.db().connection()->query(
            QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'online_user'"));
        return rows && !rows->isEmpty() ? std::get<QString>(rows->first().first()) : QString();
    }();
    PlainTable plainTable(tc.dir() + QStringLiteral("/plain.sqlite"), createSql);
    std::vector<double> plainInsertEmpty;
    std::vector<double> plainInsertFull;

    Row firstEmpty {"first snapshot, desk knows nothing", {}, {}, {}, {}};
    Row firstKnown {"first snapshot after a restart", {}, {}, {}, {}};
    // A first snapshot: the listener and the baseline started afresh, both waited for.
    const auto firstSnapshot = [&](Row& row) {
        const qint64 hubBefore = hubSeen;
        const qint64 plainBefore = plainSeen;
        timing()->hubMs.clear();
        timing()->plainMs.clear();
        timing()->hubCpuMs.clear();
        timing()->plainCpuMs.clear();
        listener.start();
        listenPlain();
        if (!waitFor([&] { return hubSeen > hubBefore && plainSeen > plainBefore; }))
            return false;
        row.hub.push_back(timing()->hubMs.front());
        row.plain.push_back(timing()->plainMs.front());
        row.hubCpu.push_back(timing()->hubCpuMs.front());
        row.plainCpu.push_back(timing()->plainCpuMs.front());
        return true;
    };
    for (int i = 0; i < firsts; ++i) {
        // The state of a desk that never saw this hub (or was logged out): no customers, nothing announced.
        (void)ctx.db().remove(QStringLiteral("online_user"), {});
        ctx.prefs().remove(pref::announcedBookings);
        ctx.prefs().remove(pref::hubName);
        setBookings(ctx, {});
        if (!firstSnapshot(firstEmpty))
            return 1;
        if (ctx.db().get<OnlineUserData>()->size() != kCustomers) {
            std::fprintf(stderr, "the listener did not enter the %d customers\n", kCustomers);
            return 1;
        }
        // A restart: a new run of the listener over the same desk.
        setBookings(ctx, {});
        if (!firstSnapshot(firstKnown))
            return 1;
        plainTable.clear();
        plainInsertEmpty.push_back(plainTable.insertAll());
        plainInsertFull.push_back(plainTable.insertAll());
    }

    Row bookingChanged {"later: one booking changed", {}, {}, {}, {}};
    Row customerJoined {"later: one customer joined", {}, {}, {}, {}};
    Row nothingUsed {"later: a field the desk ignores", {}, {}, {}, {}};
    int tick = 0;
    int nextBooking = kBookings;
    int nextCustomer = kCustomers;
    const auto later = [&](Row& row, const DocumentFields& change) {
        const qint64 hubBefore = hubSeen;
        const qint64 plainBefore = plainSeen;
        timing()->hubMs.clear();
        timing()->plainMs.clear();
        timing()->hubCpuMs.clear();
        timing()->plainCpuMs.clear();
        DocumentFields fields = change;
        fields.insert(QStringLiteral("tick"), ++tick);
        if (!write(fields, false) || !waitFor([&] { return hubSeen > hubBefore && plainSeen > plainBefore; }))
            return false;
        row.hub.push_back(timing()->hubMs.front());
        row.plain.push_back(timing()->plainMs.front());
        row.hubCpu.push_back(timing()->hubCpuMs.front());
        row.plainCpu.push_back(timing()->plainCpuMs.front());
        return true;
    };
    for (int i = 0; i < rounds; ++i) {
        // The oldest booking gone, a new one at the end: one booking to announce.
        bookings.removeFirst();
        bookings << booking(nextBooking++);
        if (!later(bookingChanged, {{QStringLiteral("bookedConsole"), bookings}}))
            return 1;
        customers << customer(nextCustomer++);
        if (!later(customerJoined, {{QStringLiteral("onlineClients"), customers}}))
            return 1;
        if (!later(nothingUsed, {}))
            return 1;
    }

    std::printf(
        "hub document with %d bookings and %d online customers; UI thread per snapshot (ms):\n", kBookings, kCustomers);
    std::printf("  %-34s %9s %9s %9s | %9s %9s | %7s | %9s %9s | %7s\n", "", "listener", "p90", "max", "plain", "max",
        "ratio", "listener", "plain", "ratio");
    std::printf("  %-34s %9s %9s %9s | %9s %9s | %7s | %9s %9s | %7s\n", "", "median", "", "", "median", "", "",
        "CPU med", "CPU med", "CPU");
    for (const Row* row : {&firstEmpty, &firstKnown, &bookingChanged, &customerJoined, &nothingUsed})
        print(*row);
    std::printf("  (%d first snapshots of each kind, %d later snapshots of each kind; plain = the same snapshot "
                "delivered to a listener that does nothing)\n",
        firsts, rounds);
    std::printf("plain SQLite INSERT OR IGNORE of %d customers in one transaction: empty table median %.3f ms, "
                "all present median %.3f ms\n",
        kCustomers, percentile(plainInsertEmpty, 0.5), percentile(plainInsertFull, 0.5));
    std::printf("  first snapshot on an empty desk / plain insert into an empty table: %.1fx\n",
        percentile(firstEmpty.hub, 0.5) / std::max(1e-9, percentile(plainInsertEmpty, 0.5)));
    listener.stop();
    plainStore.stopListening(plainHandle);
    return 0;
}
