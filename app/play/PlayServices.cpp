#include "PlayServices.h"

#include "DeleteWindows.h"
#include "TimeUpHandler.h"
#include "startup/AppContext.h"

namespace velmo {

PlayServices::PlayServices(AppContext& ctx, AlarmPlayer& alarm, const AccountProvider& account, PlayCloud& cloud)
    : m_ctx(ctx), m_alarm(alarm), m_ops(ctx.db(), ctx.prefs(), ctx.encrypted(), ctx.clock(), account, cloud),
      m_timeUp(std::make_unique<TimeUpHandler>(*this)),
      m_deleteWindows(std::make_unique<DeleteWindows>(ctx.clock(), m_ops))
{
}

PlayServices::~PlayServices() = default;

} // namespace velmo
