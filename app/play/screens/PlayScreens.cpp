/*
 * Builds the time-up conversations before the handler, which is given this object and can reach
 * them through it.
 */
#include "PlayScreens.h"

#include "TimeUpHandler.h"
#include "context/AppContext.h"

namespace velmo {

PlayScreens::PlayScreens(PlayServices& engine)
    : m_engine(engine), m_conversations(std::make_unique<TimeUpConversations>(engine.ctx().db(), engine.ops())),
      m_timeUp(std::make_unique<TimeUpHandler>(*this))
{
}

// Defaulted here, where TimeUpHandler is complete, as unique_ptr needs to delete it.
PlayScreens::~PlayScreens() = default;

} // namespace velmo
