#pragma once

#include "cloud/DocumentValue.h"
#include "core/Result.h"

#include <QObject>
#include <QStringList>

#include <functional>

namespace velmo {

class AppContext;

// What an upload of the console list sends: the names in the table's order, and one map per console
// key ({console, consoleType, status, endsAt null, user null}; a later console with the same key
// replaces an earlier one).
struct ConsoleUploadPlan {
    QStringList names;
    DocumentFields payload;
};

// The owner's upload of the console list to the console board (`consoles`/uid).
class ConsoleUpload {
public:
    explicit ConsoleUpload(AppContext& ctx) : m_ctx(ctx) { }

    // Reads every console of the desk.
    Result<ConsoleUploadPlan> plan() const;
    // Replaces the console board with the plan (`consoles` = the names, over any console of that
    // key). On success the desk counts as uploaded for the signed-in owner, the side panels refresh
    // and the hub listener starts again.
    void upload(const ConsoleUploadPlan& plan, QObject* context, std::function<void(Status)> done);

private:
    AppContext& m_ctx;
};

} // namespace velmo
