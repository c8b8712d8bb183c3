// The document store against a local Firestore emulator (started here on its own port, or the one
// FIRESTORE_EMULATOR_HOST names):
// (a) a merge write on the hub document until its listener delivers the new state: median and p99
//     of the round trip;
// (b) the UI thread's time per snapshot of a hub document with 500 booked consoles and 1,000 online
//     clients: delivering it, the listener's callback, and freeing the previous one. The document is
//     turned into the program's values on the store's call thread, so this is what is left for the UI.
// Usage: bench_documents [ROUNDS]   (default 200)
#include "BenchEmulator.h"
#include "cloud/DeferredDocumentStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velmo;

namespace {

constexpr int kBenchPort = 19082;
constexpr int kBigRounds = 50;

// Times every call the store posts to the UI thread.
class TimingApplication final : public QCoreApplication {
public:
    using QCoreApplication::QCoreApplication;
    std::vector<double> uiMs; // one entry per call posted by the store
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (event->type() != QEvent::MetaCall
            || qstrcmp(receiver->metaObject()->className(), "velmo::firestore::GrpcDocumentStore") != 0)
            return QCoreApplication::notify(receiver, event);
        QElapsedTimer timer;
        timer.start();
        const bool handled = QCoreApplication::notify(receiver, event);
        uiMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        return handled;
    }
};

double percentile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))];
}

DocumentFields busyHub()
{
    DocumentFields booked;
    const QDateTime day(QDate(2026, 12, 16), QTime(18, 0), QTimeZone::utc());
    for (int i = 0; i < 500; ++i)
        booked.insert(QStringLiteral("b%1").arg(i, 4, 10, QLatin1Char('0')),
            DocumentFields {{QStringLiteral("name"), QStringLiteral("Customer %1").arg(i)},
                {QStringLiteral("console"), QStringLiteral("PS 5 #%1").arg(i % 20)},
                {QStringLiteral("date"), DocumentValue(day.addSecs(i * 600))},
                {QStringLiteral("uid"), QStringLiteral("uid-%1").arg(i)}});
    DocumentFields online;
    for (int i = 0; i < 1000; ++i)
        online.insert(QStringLiteral("uid-%1").arg(i),
            DocumentFields {{QStringLiteral("name"), QStringLiteral("Client %1").arg(i)},
                {QStringLiteral("uid"), QStringLiteral("uid-%1").arg(i)},
                {QStringLiteral("email"), QStringLiteral("client%1@velmo.test").arg(i)},
                {QStringLiteral("phone"), QStringLiteral("+233 20 %1").arg(1000000 + i)}});
    return {{QStringLiteral("bookedConsole"), booked}, {QStringLiteral("onlineClients"), online},
        {QStringLiteral("tick"), 0}};
}

bool waitFor(const std::function<bool()>& condition, int ms = 30000)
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

} // namespace

int main(int argc, char** argv)
{
    TimingApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 200;

    const BenchEmulator emulator(kBenchPort);
    if (emulator.host().isEmpty())
        return 1;
    int status = 0;
    {
        DocumentStoreOptions options;
        options.endpoint = DocumentEndpoint::emulator(
            emulator.host(), QStringLiteral("bench-%1").arg(QCoreApplication::applicationPid()));
        DeferredDocumentStore store(options);
        const QString path = QStringLiteral("hub/bench-owner");
        DocumentSnapshot last;
        // Earlier snapshots are kept while a round is measured, so that freeing one (the handler's
        // business, timed apart below) does not count as delivering the next.
        std::vector<DocumentSnapshot> kept;
        qint64 snapshots = 0;
        // false: the listener reads what it needs and keeps nothing, as a handler that turns the
        // document into its own rows does.
        bool keepSnapshots = true;
        qint64 lastTick = 0;
        store.listen(
            path, nullptr,
            [&](const DocumentSnapshot& s) {
                lastTick = s.fields.value(QStringLiteral("tick")).toInteger();
                if (keepSnapshots) {
                    kept.push_back(std::move(last));
                    last = s;
                }
                ++snapshots;
            },
            [](const QString& failure) { std::fprintf(stderr, "listener: %s\n", qPrintable(failure)); });
        if (!waitFor([&] { return snapshots > 0; }))
            return 1;

        // (a) round trip of a small merge to the listener.
        std::vector<double> roundTrip;
        for (int i = 1; i <= rounds && status == 0; ++i) {
            QElapsedTimer t;
            t.start();
            store.merge(path, {{QStringLiteral("tick"), i}}, nullptr, [&](Status s) {
                if (!s) {
                    std::fprintf(stderr, "write: %s\n", qPrintable(s.error()));
                    status = 1;
                }
            });
            if (!waitFor([&] { return last.fields.value(QStringLiteral("tick")).toInteger() == i; }))
                status = 1;
            roundTrip.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        std::printf("merge -> snapshot round trip over %d rounds: median %.2f ms, p99 %.2f ms\n", rounds,
            percentile(roundTrip, 0.5), percentile(roundTrip, 0.99));

        // (b) the UI thread's share of each snapshot of a busy hub document.
        bool written = false;
        store.replace(path, busyHub(), nullptr, [&](Status s) { written = s.ok(); });
        if (!waitFor(
                [&] { return written && last.fields.value(QStringLiteral("onlineClients")).toMap().size() == 1000; }))
            return 1;
        kept.clear();
        std::vector<double> bigRoundTrip;
        app.uiMs.clear();
        const qint64 before = snapshots;
        for (int i = 1; i <= kBigRounds && status == 0; ++i) {
            QElapsedTimer t;
            t.start();
            store.merge(path, {{QStringLiteral("tick"), 100000 + i}}, nullptr, [](Status) {});
            if (!waitFor([&] { return last.fields.value(QStringLiteral("tick")).toInteger() == 100000 + i; }))
                status = 1;
            bigRoundTrip.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        // The calls posted are the write's answers and the snapshots; the snapshots are the larger ones.
        std::vector<double> ui = app.uiMs;
        std::sort(ui.begin(), ui.end(), std::greater<>());
        ui.resize(std::min<size_t>(ui.size(), size_t(snapshots - before)));
        std::printf("hub document with 500 booked consoles and 1000 online clients, %lld snapshots:\n",
            static_cast<long long>(snapshots - before));
        std::printf("  UI thread per snapshot: median %.3f ms, p99 %.3f ms, max %.3f ms\n", percentile(ui, 0.5),
            percentile(ui, 0.99), ui.empty() ? 0.0 : ui.front());
        std::printf("  merge -> snapshot round trip: median %.2f ms, p99 %.2f ms\n", percentile(bigRoundTrip, 0.5),
            percentile(bigRoundTrip, 0.99));
        // What a handler pays on the UI thread when it lets go of a snapshot it no longer needs.
        std::vector<double> freeMs;
        while (!kept.empty()) {
            QElapsedTimer t;
            t.start();
            kept.pop_back();
            freeMs.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        std::printf("  freeing one such snapshot: median %.3f ms (the listener's own cost, not counted above)\n",
            percentile(freeMs, 0.5));

        // The same with a listener that keeps nothing: the store frees each snapshot off the UI thread.
        keepSnapshots = false;
        last = DocumentSnapshot();
        app.uiMs.clear();
        const qint64 beforeDropping = snapshots;
        for (int i = 1; i <= kBigRounds && status == 0; ++i) {
            store.merge(path, {{QStringLiteral("tick"), 200000 + i}}, nullptr, [](Status) {});
            if (!waitFor([&] { return lastTick == 200000 + i; }))
                status = 1;
        }
        std::vector<double> dropUi = app.uiMs;
        std::sort(dropUi.begin(), dropUi.end(), std::greater<>());
        dropUi.resize(std::min<size_t>(dropUi.size(), size_t(snapshots - beforeDropping)));
        std::printf("  UI thread per snapshot, listener keeping nothing: median %.3f ms, p99 %.3f ms\n",
            percentile(dropUi, 0.5), percentile(dropUi, 0.99));
    }
    return status;
}
