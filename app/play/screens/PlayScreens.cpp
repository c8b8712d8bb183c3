#include "PlayScreens.h"

#include "TimeUpHandler.h"

namespace velmo {

PlayScreens::PlayScreens(PlayServices& engine) : m_engine(engine), m_timeUp(std::make_unique<TimeUpHandler>(*this)) { }

PlayScreens::~PlayScreens() = default;

} // namespace velmo
