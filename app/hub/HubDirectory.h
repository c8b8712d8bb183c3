#pragma once

#include "core/Result.h"

#include <QObject>
#include <QString>

#include <functional>

namespace velmo {

class AppContext;

// Puts this hub first in the hub directory (`global`/`hub`, where the companion app finds hubs),
// with every other hub after it in its order. A directory that does not exist yet starts with this
// hub.
void enterHubDirectory(AppContext& ctx, const QString& uid, const QString& hubName, QObject* context,
                       std::function<void(Status)> done);

} // namespace velmo
