// The program's alarm player (the media module, loaded as the program loads it) with the shipped
// sound, left idle and then ringing in a loop: resident memory (now and peak) and the wake-ups of
// all the process's threads per second in each phase. Run it without a sound server to see what a
// looping alarm costs there (PULSE_SERVER pointing nowhere, XDG_RUNTIME_DIR an empty folder).
// Usage: bench_alarm [SECONDS] (each phase; 20 unless given).
#include "media/DeferredAlarmPlayer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMap>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <optional>

using namespace velmo;

namespace {

// A "Key: value kB" line of /proc/self/status, in KiB.
long statusKiB(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLong();
    return -1;
}

// Voluntary context switches of each thread of the process, by thread id: each is a sleep that
// ended.
QMap<QString, long> wakeUps()
{
    QMap<QString, long> byThread;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(tasks.filePath(task + QStringLiteral("/status")));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:"))
                byThread[task] = line.mid(24).trimmed().toLong();
    }
    return byThread;
}

// The wake-ups between two readings: of the threads alive at the end (one that ended took its
// count with it; one that started counts from zero).
long wakeUpsBetween(const QMap<QString, long>& before, const QMap<QString, long>& after)
{
    long total = 0;
    for (auto it = after.begin(); it != after.end(); ++it)
        total += it.value() - before.value(it.key(), 0);
    return total;
}

// Runs the event loop for `seconds` and prints the phase's figures.
void measure(const char* phase, int seconds, const AlarmPlayer& player)
{
    const QMap<QString, long> before = wakeUps();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(seconds * 1000, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    const double elapsed = double(wall.elapsed()) / 1000.0;
    std::printf("%-28s %7.1f wake-ups/s  VmRSS %6.1f MiB  VmHWM %6.1f MiB  threads %ld  ringing %s\n", phase,
        double(wakeUpsBetween(before, wakeUps())) / elapsed, double(statusKiB("VmRSS")) / 1024.0,
        double(statusKiB("VmHWM")) / 1024.0, statusKiB("Threads"), player.isRinging() ? "yes" : "no");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    QTemporaryDir dir;
    DeferredAlarmPlayer player;
    int unavailable = 0;
    int failed = 0;
    QObject::connect(&player, &AlarmPlayer::soundUnavailable, &player, [&](const QString& reason) {
        ++unavailable;
        std::printf("said: no sound can be played (%s)\n", qPrintable(reason));
    });
    QObject::connect(&player, &AlarmPlayer::ringFailed, &player, [&](const QString& reason) {
        ++failed;
        std::printf("ring failed: %s\n", qPrintable(reason));
    });
    player.setVolume(0.0);
    player.setLooping(true);
    std::optional<Status> loaded;
    player.setSource(installDefaultAlarmSound(dir.path()), [&](Status s) { loaded = s; });
    QElapsedTimer waited;
    waited.start();
    while (!loaded && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!loaded || !loaded->ok()) {
        std::fprintf(stderr, "the sound did not load: %s\n", loaded ? qPrintable(loaded->error()) : "timed out");
        return 1;
    }
    measure("loaded, idle", seconds, player);
    // A time-up, then the next ones: each rings the player again.
    player.ring();
    measure("ringing (looping)", seconds, player);
    player.ring();
    player.ring();
    measure("rung twice more", seconds, player);
    player.stop();
    measure("stopped", seconds, player);
    std::printf("no-sound notices: %d, ring failures: %d\n", unavailable, failed);
    return 0;
}
