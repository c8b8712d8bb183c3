/*
 * Runs a watched table's stored callback on request.
 */
#include "LiveQuery.h"

namespace velmo {

LiveQuery::LiveQuery(QString table, std::function<void()> rerun, QObject* parent)
    : QObject(parent), m_table(std::move(table)), m_rerun(std::move(rerun))
{
}

void LiveQuery::refresh()
{
    // Calling an empty std::function would throw.
    if (m_rerun)
        m_rerun();
}

} // namespace velmo
