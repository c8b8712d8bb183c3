#pragma once

#include "widgets/FormDialog.h"

class QLineEdit;
class QPushButton;

namespace velmo {

class ShiftReportView;

// A shift's report; while its drawer is not counted yet, the counted cash is typed in here and
// "Close Shift" closes it, after which the dialog shows the difference. A report that cannot be
// read says why.
class ShiftDialog final : public FormDialog {
    Q_OBJECT
public:
    ShiftDialog(AppContext& ctx, qint64 shiftId, QWidget* parent);

    ShiftReportView* report() const { return m_report; }

private:
    void refresh();
    void closeShift();

    qint64 m_shiftId;
    ShiftReportView* m_report;
    QLineEdit* m_counted = nullptr;
    QPushButton* m_close = nullptr;
};

} // namespace velmo
