#pragma once

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

// The Firestore emulator a benchmark talks to: the one FIRESTORE_EMULATOR_HOST names, or else one
// started here on `port` through tools/emulators.sh and stopped when this goes (also when the
// benchmark gives up early).
class BenchEmulator {
public:
    explicit BenchEmulator(int port)
        : m_host(qEnvironmentVariable("FIRESTORE_EMULATOR_HOST")),
          m_pidFile(QDir::temp().filePath(QStringLiteral("velmo-bench-firestore-%1.pid").arg(port)))
    {
        if (!m_host.isEmpty())
            return;
        m_own = run({QStringLiteral("start-firestore"), QString::number(port), m_pidFile});
        if (m_own)
            m_host = QStringLiteral("127.0.0.1:%1").arg(port);
    }
    ~BenchEmulator()
    {
        if (m_own)
            run({QStringLiteral("stop"), m_pidFile});
    }
    BenchEmulator(const BenchEmulator&) = delete;
    BenchEmulator& operator=(const BenchEmulator&) = delete;

    // "host:port"; empty when the emulator could not be started.
    const QString& host() const { return m_host; }

private:
    static bool run(const QStringList& args)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(QStringLiteral(VELMO_EMULATORS_SCRIPT), args);
        return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    QString m_host;
    QString m_pidFile;
    bool m_own = false;
};
