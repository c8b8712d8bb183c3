/*
 * Exports a notification object on a separately named session bus connection and claims the
 * service name, so that what a program sends to the desktop lands in a list the test can read.
 * Nothing arrives until start() has succeeded. stop() reverses it, and the destructor runs stop()
 * before giving up the connection.
 */
#include "FakeNotificationService.h"

#include <QDBusConnectionInterface>

namespace velmo::test {
namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kConnection = QStringLiteral("velmo-fake-notifications");
} // namespace

FakeNotificationService::FakeNotificationService()
    : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnection))
{
}

FakeNotificationService::~FakeNotificationService()
{
    stop();
    QDBusConnection::disconnectFromBus(kConnection);
}

bool FakeNotificationService::start()
{
    if (!m_bus.isConnected()) {
        m_error = QStringLiteral("no session bus: ") + m_bus.lastError().message();
        return false;
    }
    // The object is exported before the name is claimed, so a client that sees the name owned
    // finds the object in place.
    if (!m_bus.registerObject(kPath, this, QDBusConnection::ExportAllSlots)) {
        m_error = QStringLiteral("cannot export the object");
        return false;
    }
    if (!m_bus.registerService(kService)) {
        m_error = QStringLiteral("cannot own the name: ") + m_bus.lastError().message();
        // m_started is still false here, so stop() would not undo the export; it is withdrawn at
        // once.
        m_bus.unregisterObject(kPath);
        return false;
    }
    m_started = true;
    return true;
}

void FakeNotificationService::stop()
{
    if (!m_started)
        return;
    m_bus.unregisterService(kService);
    m_bus.unregisterObject(kPath);
    m_started = false;
}

uint FakeNotificationService::Notify(const QString& appName, uint replacesId, const QString& icon,
                                     const QString& summary, const QString& body, const QStringList& actions,
                                     const QVariantMap& hints, int timeout)
{
    calls << Call{appName, replacesId, icon, summary, body, actions, hints, timeout};
    // The id is the list's length after the append: 1 for the first call, 2 for the second,
    // whatever replacesId says.
    return uint(calls.size());
}

QStringList FakeNotificationService::GetCapabilities() { return {QStringLiteral("body")}; }

bool onPrivateBus() { return qEnvironmentVariableIsSet("VELMO_PRIVATE_BUS"); }

} // namespace velmo::test
