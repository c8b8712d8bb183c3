#pragma once

#include "core/Result.h"

#include <QString>
#include <QStringList>

#include <functional>

class QObject;

namespace velmo {

// One notification for the operating system's notification centre.
struct DesktopNotification {
    QString id; // a fresh UUID for every notification
    QString title;
    QString subtitle; // the program always leaves it empty
    QString body;
    bool silent = false;
    QStringList actions;
};

// Sends notifications to the desktop. Owned by AppContext; tests swap in a recorder.
class DesktopNotifier {
public:
    using Done = std::function<void(Status)>;
    virtual ~DesktopNotifier() = default;

    // Hands the notification to the platform without blocking. `done` runs later on the UI thread,
    // once the platform accepted it or with the platform's failure; it is dropped when `context`
    // is destroyed first.
    virtual void notify(const DesktopNotification& notification, QObject* context, Done done) = 0;
};

} // namespace velmo
