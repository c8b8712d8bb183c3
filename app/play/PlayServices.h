#pragma once

#include "PlayOperations.h"

#include <memory>

namespace velmo {

class AccountProvider;
class AlarmPlayer;
class AppContext;
class DeleteWindows;
class PlayCloud;
class TimeUpHandler;

// What the play screens share for the life of the program: the play operations over the context's
// database, the one alarm player, the time-up handling (its alerts outlive any rebuild of the
// home screen) and the delete windows of the tiles (they outlive the tiles). Created once, after
// the context and before the first page; the pages hold a reference.
class PlayServices {
public:
    PlayServices(AppContext& ctx, AlarmPlayer& alarm, const AccountProvider& account, PlayCloud& cloud);
    ~PlayServices();
    PlayServices(const PlayServices&) = delete;
    PlayServices& operator=(const PlayServices&) = delete;

    AppContext& ctx() const { return m_ctx; }
    PlayOperations& ops() { return m_ops; }
    AlarmPlayer& alarm() const { return m_alarm; }
    TimeUpHandler& timeUp() const { return *m_timeUp; }
    DeleteWindows& deleteWindows() const { return *m_deleteWindows; }

private:
    AppContext& m_ctx;
    AlarmPlayer& m_alarm;
    PlayOperations m_ops;
    std::unique_ptr<TimeUpHandler> m_timeUp;
    std::unique_ptr<DeleteWindows> m_deleteWindows;
};

} // namespace velmo
