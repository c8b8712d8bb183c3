#pragma once

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <signal.h>

namespace velmo::test {

// A Firestore emulator of the test's own, on the port that the environment variable `portVariable`
// names, started and stopped through the emulators script (VELMO_EMULATORS_SCRIPT). The test can stop
// it (it comes back empty, as a cloud that lost its documents), start it again and pause it.
class OwnEmulator {
public:
    explicit OwnEmulator(const char* portVariable)
        : m_port(qEnvironmentVariableIntValue(portVariable)), m_pidFile(m_dir.filePath(QStringLiteral("emulator.pid")))
    {
    }
    ~OwnEmulator() { stop(); }
    OwnEmulator(const OwnEmulator&) = delete;
    OwnEmulator& operator=(const OwnEmulator&) = delete;

    QString hostAndPort() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    bool start() { return run({QStringLiteral("start-firestore"), QString::number(m_port), m_pidFile}); }
    bool stop() { return run({QStringLiteral("stop"), m_pidFile}); }
    // Freezes or thaws its whole process group: it keeps its connections but answers nothing.
    bool signal(int sig) const
    {
        QFile file(m_pidFile);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const pid_t pid = pid_t(file.readLine().trimmed().toLongLong());
        return pid > 0 && ::kill(-pid, sig) == 0;
    }

private:
    static bool run(const QStringList& args)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(qEnvironmentVariable("VELMO_EMULATORS_SCRIPT"), args);
        return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }

    int m_port;
    QTemporaryDir m_dir;
    QString m_pidFile;
};

} // namespace velmo::test
