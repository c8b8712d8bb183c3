#pragma once

#include "net/ConnectivityCheck.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

namespace velmo::test {

// Answers every connectivity check with `answer`, on the next turn of the event loop, and counts
// the checks.
class FakeConnectivityCheck final : public QObject, public ConnectivityCheck {
    Q_OBJECT
public:
    bool answer = false;
    int checks = 0;

    void check(QObject* context, std::function<void(bool online)> done) override
    {
        ++checks;
        QPointer<QObject> guard(context);
        const bool bound = context != nullptr;
        QTimer::singleShot(0, this, [this, guard, bound, done = std::move(done)] {
            if ((guard || !bound) && done)
                done(answer);
        });
    }
};

} // namespace velmo::test
