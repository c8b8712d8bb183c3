// How often the document store's threads wake up while a listen stream sits idle: a listener on one
// document of a local Firestore emulator (started here on its own port, or the one
// FIRESTORE_EMULATOR_HOST names), left alone after its first snapshot; the voluntary context switches
// of every thread of the process over the measured time (each sleep that ends is one), per second,
// by thread name, and in total for the program's own threads and for gRPC's. The UI thread runs its event loop
// meanwhile, as in the program. Usage: bench_listen_idle [SECONDS [SETTLE_SECONDS]]   (default 30 and 5)
#include "BenchEmulator.h"
#include "cloud/DeferredDocumentStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <map>

using namespace velmo;

namespace {

// The port of the emulator this starts: BENCH_FIRESTORE_PORT, or 19083.
int benchPort()
{
    return qEnvironmentVariableIsSet("BENCH_FIRESTORE_PORT") ? qEnvironmentVariableIntValue("BENCH_FIRESTORE_PORT")
                                                             : 19083;
}

struct ThreadCount {
    QByteArray name;
    qint64 switches = 0;
};

// Thread id -> name and voluntary context switches so far, for every thread of this process.
std::map<QString, ThreadCount> threadSwitches()
{
    std::map<QString, ThreadCount> out;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(tid + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        ThreadCount& count = out[tid];
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Name:"))
                count.name = line.mid(5).trimmed();
            else if (line.startsWith("voluntary_ctxt_switches:"))
                count.switches = line.mid(24).trimmed().toLongLong();
        }
    }
    return out;
}

// gRPC's own threads (timers, executors, event engine), counted apart from the program's.
bool isGrpcThread(const QByteArray& name)
{
    for (const char* prefix :
        {"grpc_", "default-execu", "resolver-execu", "global-execut", "event_engine", "posix-event", "timer_manager"})
        if (name.startsWith(prefix))
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
    const int settle = argc > 2 ? std::max(0, atoi(argv[2])) : 5;

    const BenchEmulator emulator(benchPort());
    if (emulator.host().isEmpty())
        return 1;
    int status = 1;
    {
        DocumentStoreOptions options;
        options.endpoint = DocumentEndpoint::emulator(
            emulator.host(), QStringLiteral("idle-%1").arg(QCoreApplication::applicationPid()));
        DeferredDocumentStore store(options);
        std::map<QString, ThreadCount> before;
        store.listen(
            QStringLiteral("hub/idle-owner"), nullptr,
            [&](const DocumentSnapshot&) {
                if (status == 0 || !before.empty())
                    return;
                QTimer::singleShot(settle * 1000, &app, [&] {
                    before = threadSwitches();
                    QTimer::singleShot(seconds * 1000, &app, [&] { app.quit(); });
                });
                status = 0;
            },
            [](const QString& failure) { std::fprintf(stderr, "listener: %s\n", qPrintable(failure)); });
        QTimer::singleShot((settle + seconds + 30) * 1000, &app, [&] { app.exit(1); });
        if (app.exec() != 0 || before.empty()) {
            std::fprintf(stderr, "no snapshot came\n");
            status = 1;
        } else {
            std::map<QByteArray, std::pair<int, qint64>> byName; // threads, switches
            qint64 own = 0;
            qint64 library = 0;
            for (const auto& [tid, now] : threadSwitches()) {
                const auto it = before.find(tid);
                const qint64 delta = now.switches - (it == before.end() ? 0 : it->second.switches);
                ++byName[now.name].first;
                byName[now.name].second += delta;
                (isGrpcThread(now.name) ? library : own) += delta;
            }
            for (const bool grpc : {false, true})
                for (const auto& [name, count] : byName)
                    if (isGrpcThread(name) == grpc)
                        std::printf("  %-20s %2d thread(s) %7.2f /s%s\n", name.constData(), count.first,
                            double(count.second) / seconds, grpc ? "  (gRPC)" : "");
            std::printf("wake-ups of an idle listen stream over %d s: program threads %.2f /s, gRPC threads %.2f /s, "
                        "all %.2f /s\n",
                seconds, double(own) / seconds, double(library) / seconds, double(own + library) / seconds);
        }
    }
    return status;
}
