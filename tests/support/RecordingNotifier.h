#pragma once

#include "context/DesktopNotifier.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

namespace velmo::test {

// Keeps every desktop notification instead of sending it, and answers with `failure` (empty:
// accepted) on the next turn of the event loop.
class RecordingNotifier final : public QObject, public DesktopNotifier {
    Q_OBJECT
public:
    QList<DesktopNotification> sent;
    QString failure;

    void notify(const DesktopNotification& notification, QObject* context, Done done) override
    {
        sent << notification;
        QPointer<QObject> guard(context);
        const bool bound = context != nullptr;
        const Status status = failure.isEmpty() ? Status() : Status::failure(failure);
        QTimer::singleShot(0, this, [guard, bound, status, done = std::move(done)] {
            if ((guard || !bound) && done)
                done(status);
        });
    }
};

} // namespace velmo::test
