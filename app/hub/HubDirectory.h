#pragma once

#include "core/Result.h"

#include <QObject>
#include <QString>

#include <functional>

namespace velmo {

class AppContext;

// Enters this hub into the hub directory (`global`/`hub`, where the companion app finds hubs): its
// entry {name, uid} is added at the end unless it is there already, and an older entry of the same
// uid (a former name) leaves. The server makes both changes on the array it holds, so hubs entered
// by other desks at the same time all stay. A directory that does not exist yet starts with this hub.
void enterHubDirectory(AppContext& ctx, const QString& uid, const QString& hubName, QObject* context,
                       std::function<void(Status)> done);

} // namespace velmo
