#pragma once

#include "PlayOperations.h"

#include <memory>

namespace velmo {

class AlarmPlayer;
class AppContext;
class DeleteGraceTimers;
class PlayCloud;

// Play's engine for the life of the program: the play operations over the context's database and
// the delete grace timers of the tiles (they outlive the tiles). Created by the start-up assembly
// after the context and before the first page.
class PlayServices {
public:
    PlayServices(AppContext& ctx, PlayCloud& cloud);
    ~PlayServices();
    PlayServices(const PlayServices&) = delete;
    PlayServices& operator=(const PlayServices&) = delete;

    AppContext& ctx() const { return m_ctx; }
    PlayOperations& ops() { return m_ops; }
    AlarmPlayer& alarm() const;
    DeleteGraceTimers& deleteGraceTimers() const { return *m_deleteGraceTimers; }

private:
    AppContext& m_ctx;
    PlayOperations m_ops;
    std::unique_ptr<DeleteGraceTimers> m_deleteGraceTimers;
};

} // namespace velmo
