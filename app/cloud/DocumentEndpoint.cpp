/*
 * Chooses which Firestore server to reach and for which project, and extracts the bare host name
 * from the target. The environment variable selects the emulator; without it the production
 * address is used.
 */
#include "DocumentEndpoint.h"

#include "BuildSettings.h"

namespace velmo {

namespace {
constexpr char kEmulatorVariable[] = "FIRESTORE_EMULATOR_HOST";
} // namespace

DocumentEndpoint DocumentEndpoint::production(QString projectId)
{
    return DocumentEndpoint {QStringLiteral("firestore.googleapis.com:443"), true, std::move(projectId)};
}

DocumentEndpoint DocumentEndpoint::emulator(QString hostAndPort, QString projectId)
{
    return DocumentEndpoint {std::move(hostAndPort), false, std::move(projectId)};
}

DocumentEndpoint DocumentEndpoint::fromEnvironment()
{
    QString project = QString::fromLatin1(build::kProjectId);
    // A variable holding only blanks counts as unset.
    const QString host = qEnvironmentVariable(kEmulatorVariable).trimmed();
    return host.isEmpty() ? production(std::move(project)) : emulator(host, std::move(project));
}

QString DocumentEndpoint::host() const
{
    // "[::1]:8080" keeps its brackets off; "host:port" loses the port.
    if (target.startsWith(QLatin1Char('['))) {
        // For "[::1]:8080" the bracket closes at index 4, and mid(1, 3) gives "::1". Without a
        // closing bracket the target is returned whole.
        const qsizetype close = target.indexOf(QLatin1Char(']'));
        return close > 0 ? target.mid(1, close - 1) : target;
    }
    // "localhost:8080" gives "localhost"; a target without a colon is returned unchanged.
    const qsizetype colon = target.lastIndexOf(QLatin1Char(':'));
    return colon >= 0 ? target.left(colon) : target;
}

} // namespace velmo
