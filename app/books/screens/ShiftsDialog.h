#pragma once

#include "books/ShiftData.h"
#include "widgets/ListDialog.h"

namespace velmo {

class AppContext;

// Every shift, the latest first, live: who, when it opened and ended, whether its drawer was
// counted; each opens in its report (where one not counted yet can be closed).
class ShiftsDialog final : public ListDialog {
    Q_OBJECT
public:
    ShiftsDialog(AppContext& ctx, QWidget* parent);

private:
    void showRows(const QList<ShiftData>& rows);

    AppContext& m_ctx;
};

} // namespace velmo
