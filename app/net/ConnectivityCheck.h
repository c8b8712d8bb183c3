#pragma once

#include <functional>

class QObject;

namespace velmo {

// Whether the cloud can be reached. The online indicator runs it every few seconds; its result is
// the process-wide online flag.
class ConnectivityCheck {
public:
    virtual ~ConnectivityCheck() = default;
    // Starts one check; `done` runs later on the UI thread with the answer, unless `context` was
    // destroyed first (a null context binds nothing), and never after the check itself is destroyed.
    // A failure of any kind counts as offline.
    virtual void check(QObject* context, std::function<void(bool online)> done) = 0;
};

} // namespace velmo
