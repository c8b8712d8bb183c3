#include "PlayServices.h"

#include "DeleteGraceTimers.h"
#include "context/AppContext.h"

namespace velmo {

PlayServices::PlayServices(AppContext& ctx, PlayCloud& cloud)
    : m_ctx(ctx), m_ops(ctx.db(), ctx.prefs(), ctx.encrypted(), ctx.clock(), ctx.pricingAccount(), cloud),
      m_deleteGraceTimers(std::make_unique<DeleteGraceTimers>(ctx.clock(), m_ops))
{
    // Portions kept as owed are the owner's business at once, whichever screen is in front.
    m_ops.setNotice([&ctx](const QString& text) { ctx.showMessageBar(text); });
}

PlayServices::~PlayServices() = default;

AlarmPlayer& PlayServices::alarm() const { return m_ctx.alarm(); }

} // namespace velmo
