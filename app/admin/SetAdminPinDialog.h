#pragma once

#include "widgets/FormDialog.h"

namespace velmo {

// Sets the first admin PIN, or changes it with the previous one.
class SetAdminPinDialog final : public FormDialog {
    Q_OBJECT
public:
    SetAdminPinDialog(AppContext& ctx, QWidget* parent);

signals:
    void pinChanged();
};

} // namespace velmo
