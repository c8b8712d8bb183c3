#pragma once

#include "core/Result.h"

#include <QObject>

#include <functional>

namespace velmo {

class AppContext;

// Finishes what a sign-up that stopped half-way (after the account was made) left undone, so that the
// desk hears its hub and customers find it: the hub document (`hub`/uid) gets its `hubName` (the hub
// listener drops a hub document without one), and the hub directory (`global`/`hub`) an entry for the
// uid. The name is the hub document's own when it has one, else the owner document's (written at
// sign-up), else the preference `hubName`. A hub that is complete is left as it is. Runs for the
// signed-in owner; `done` gets a failure when a read or write failed or no name is known (the next
// sign-in or start tries again).
void completeHub(AppContext& ctx, QObject* context, std::function<void(Status)> done);

// completeHub() with nobody waiting: a failure is only logged.
void completeHubInBackground(AppContext& ctx);

} // namespace velmo
