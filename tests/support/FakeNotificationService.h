#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace velmo::test {

// Plays the desktop's notification daemon on the test's private session bus: owns the name
// org.freedesktop.Notifications over a connection of its own and records every Notify call.
// Run the test inside its own bus (tests/support/run-isolated.sh).
class FakeNotificationService final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call {
        QString appName;
        uint replacesId = 0;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
    };

    FakeNotificationService();
    ~FakeNotificationService() override;

    // Takes the name; false (with the reason in error()) when the bus or the name is unavailable.
    bool start();
    void stop();
    const QString& error() const { return m_error; }

    QList<Call> calls;

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout);
    QStringList GetCapabilities();

private:
    QDBusConnection m_bus;
    QString m_error;
    bool m_started = false;
};

// True when the test runs on a private bus made for it (so a fake service cannot meet a real one).
bool onPrivateBus();

} // namespace velmo::test
