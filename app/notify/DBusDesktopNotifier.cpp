#include "DBusDesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QTimer>

namespace velmo {
namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
// A notification daemon answers in milliseconds; a hung one must not keep the caller waiting long.
constexpr int kCallTimeoutMs = 5000;

// Notification daemons read the body as simple markup, and the names in it come from the cloud:
// the three characters that start markup or an entity are sent as entities, so a name always
// shows as written and never as formatting or a link.
QString escapeMarkup(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('&'))
            escaped += QStringLiteral("&amp;");
        else if (c == QLatin1Char('<'))
            escaped += QStringLiteral("&lt;");
        else if (c == QLatin1Char('>'))
            escaped += QStringLiteral("&gt;");
        else
            escaped += c;
    }
    return escaped;
}
} // namespace

DBusDesktopNotifier::DBusDesktopNotifier(QString appName, QObject* parent)
    : QObject(parent), m_appName(std::move(appName))
{
}

void DBusDesktopNotifier::notify(const DesktopNotification& notification, QObject* context, Done done)
{
    QObject* owner = context ? context : this;
    QPointer<QObject> guard(owner);
    auto finish = [guard, done = std::move(done)](Status status) {
        if (guard && done)
            done(std::move(status));
    };

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        const QString why = QStringLiteral("No desktop session bus: %1").arg(bus.lastError().message());
        // Report on a later turn, as a real reply would arrive.
        QTimer::singleShot(0, owner, [finish, why] { finish(Status::failure(why)); });
        return;
    }

    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    // The service has no subtitle or identifier fields: the identifier travels as a private hint,
    // and a subtitle (never set by the program) would lead the body.
    QString body = notification.body;
    if (!notification.subtitle.isEmpty())
        body = notification.subtitle + QLatin1Char('\n') + body;
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("velmo-core"));
    hints.insert(QStringLiteral("suppress-sound"), notification.silent);
    hints.insert(QStringLiteral("x-velmo-id"), notification.id);
    call << m_appName << uint(0) << QStringLiteral("velmo-core") << notification.title << escapeMarkup(body)
         << notification.actions << hints << int(-1);

    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kCallTimeoutMs), owner);
    connect(watcher, &QDBusPendingCallWatcher::finished, owner, [watcher, finish] {
        watcher->deleteLater();
        const QDBusPendingReply<uint> reply = *watcher;
        if (reply.isError())
            finish(Status::failure(reply.error().name() + QStringLiteral(": ") + reply.error().message()));
        else
            finish(Status());
    });
}

} // namespace velmo
