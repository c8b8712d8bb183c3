#pragma once

#include "db/Records.h"

#include "widgets/ListDialog.h"

namespace velmo {

class AppContext;

// The attendants (not the seed attendant), live, with the switch that shows who is logged in at
// the desk. Switching another attendant on asks for that attendant's password.
class AttendantListDialog final : public ListDialog {
    Q_OBJECT
public:
    AttendantListDialog(AppContext& ctx, QWidget* parent);

private:
    void showRows(const QList<TimerData>& rows);

    AppContext& m_ctx;
    QList<TimerData> m_rows;
};

} // namespace velmo
