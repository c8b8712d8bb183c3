#pragma once

#include "BarrierDialog.h"
#include "core/Outcome.h"

class QLineEdit;

namespace velmo {

class AppContext;
class Credentials;

// The small forms of the catalogue and the owner's area: a dialog that must be answered through its
// own buttons, with a column of fields. Buttons are never default buttons, so Enter in a field
// confirms only where the dialog says so (confirmOnEnter). Outcomes of operations end here: the
// toast is raised, and the dialog closes when the outcome says it does.
class FormDialog : public BarrierDialog {
    Q_OBJECT
public:
    FormDialog(AppContext& ctx, const QString& title, QWidget* parent);

    QLineEdit* addField(const QString& objectName, const QString& hint);
    // Obscured with "•".
    QLineEdit* addSecretField(const QString& objectName, const QString& hint);
    // A secret field with one hint while `available`, the other (and disabled) otherwise.
    QLineEdit* addGuardField(const QString& objectName, bool available, const QString& hint, const QString& unavailableHint);
    // "Cancel": closes the dialog.
    QPushButton* addCancelButton();
    // Enter in `field` presses `button` while the button is enabled.
    static void confirmOnEnter(QLineEdit* field, QPushButton* button);

    // Raises the outcome's toast and closes the dialog when the outcome says so.
    using BarrierDialog::finish;
    void finish(const Outcome& outcome);

protected:
    AppContext& m_ctx;
};

} // namespace velmo
