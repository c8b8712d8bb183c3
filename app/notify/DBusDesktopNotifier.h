#pragma once

#include "context/DesktopNotifier.h"

#include <QObject>

namespace velmo {

// Desktop notifications through the freedesktop notification service on the session bus.
class DBusDesktopNotifier final : public QObject, public DesktopNotifier {
    Q_OBJECT
public:
    // `appName` is what the notification centre shows as the sender. The bus is only reached when
    // the first notification is sent, so a missing session bus costs nothing at start-up.
    explicit DBusDesktopNotifier(QString appName, QObject* parent = nullptr);

    void notify(const DesktopNotification& notification, QObject* context, Done done) override;
    const QString& appName() const { return m_appName; }

private:
    QString m_appName;
};

} // namespace velmo
