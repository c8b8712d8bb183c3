#pragma once

#include "db/Records.h"

#include <QDialog>

namespace velmo {

class AppContext;
class ListFrame;

// The attendants (not the seed attendant), live, with the switch that shows who is logged in at
// the desk. Switching another attendant on asks for that attendant's password.
class AttendantListDialog final : public QDialog {
    Q_OBJECT
public:
    AttendantListDialog(AppContext& ctx, QWidget* parent);

    ListFrame* list() const { return m_list; }

private:
    void showRows(const QList<TimerData>& rows);

    AppContext& m_ctx;
    ListFrame* m_list;
    QList<TimerData> m_rows;
};

} // namespace velmo
