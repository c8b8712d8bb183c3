#pragma once

#include "play/PlayServices.h"
#include "play/TimeUpConversations.h"

#include <memory>

namespace velmo {

class TimeUpHandler;

// What the play screens share for the life of the program: play's engine and the time-up handling,
// whose conversations outlive any rebuild of the home screen. Created by the start-up assembly; the pages
// hold a reference.
class PlayScreens {
public:
    explicit PlayScreens(PlayServices& engine);
    ~PlayScreens();
    PlayScreens(const PlayScreens&) = delete;
    PlayScreens& operator=(const PlayScreens&) = delete;

    PlayServices& engine() const { return m_engine; }
    AppContext& ctx() const { return m_engine.ctx(); }
    PlayOperations& ops() const { return m_engine.ops(); }
    AlarmPlayer& alarm() const { return m_engine.alarm(); }
    DeleteGraceTimers& deleteGraceTimers() const { return m_engine.deleteGraceTimers(); }
    TimeUpHandler& timeUp() const { return *m_timeUp; }
    // The open time-up conversations (an alert, or the Add Extra Time dialog it opened), one per
    // play, kept across every rebuild of the screens.
    TimeUpConversations& conversations() const { return *m_conversations; }

private:
    PlayServices& m_engine;
    std::unique_ptr<TimeUpConversations> m_conversations;
    std::unique_ptr<TimeUpHandler> m_timeUp;
};

} // namespace velmo
