#include "PlayServices.h"

#include "DeleteGraceTimers.h"
#include "context/AppContext.h"

namespace velmo {

PlayServices::PlayServices(AppContext& ctx, PlayCloud& cloud)
    : m_ctx(ctx), m_ops(ctx.db(), ctx.prefs(), ctx.encrypted(), ctx.clock(), ctx.pricingAccount(), cloud),
      m_deleteGraceTimers(std::make_unique<DeleteGraceTimers>(ctx.clock(), m_ops))
{
}

PlayServices::~PlayServices() = default;

AlarmPlayer& PlayServices::alarm() const { return m_ctx.alarm(); }

} // namespace velmo
