#pragma once

#include <QProcess>
#include <QStringList>

// Runs tools/emulators.sh with `args` ("start-firestore PORT PIDFILE", "stop PIDFILE") and waits for it.
inline bool benchEmulators(const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral(VELMO_EMULATORS_SCRIPT), args);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
