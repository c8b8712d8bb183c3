#pragma once

#include "widgets/BarrierDialog.h"

class QLineEdit;

namespace velmo {

class AppContext;
class NamePicker;
class SelectionHolder;

// "Log Account In": the desk must say which attendant is working once attendant accounts exist.
// It cannot be dismissed; only a correct password closes it. The log-in opens the attendant's
// shift with the opening float typed in.
class AttendantLoginDialog final : public BarrierDialog {
    Q_OBJECT
public:
    AttendantLoginDialog(AppContext& ctx, QWidget* parent);

    QLineEdit* passwordField() const { return m_password; }

private:
    void logIn();

    AppContext& m_ctx;
    SelectionHolder* m_chosen;
    QLineEdit* m_password;
    QLineEdit* m_openingFloat;
};

} // namespace velmo
