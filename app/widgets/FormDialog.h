#pragma once

#include "core/Outcome.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QHBoxLayout;

namespace velmo {

class AppContext;
class Credentials;

// The frame shared by the small modal dialogs of the catalogue and the owner's area: a title, a
// column of fields and a row of buttons. Buttons are never default buttons, so Enter in a field
// confirms only where the dialog says so (confirmOnEnter). Outcomes of operations end here: the
// toast is raised, and the dialog closes when the outcome says it does.
class FormDialog : public QDialog {
    Q_OBJECT
public:
    FormDialog(AppContext& ctx, const QString& title, QWidget* parent);

    QLineEdit* addField(const QString& objectName, const QString& hint);
    // Obscured with "•".
    QLineEdit* addSecretField(const QString& objectName, const QString& hint);
    // A secret field with one hint while `available`, the other (and disabled) otherwise.
    QLineEdit* addGuardField(const QString& objectName, bool available, const QString& hint, const QString& unavailableHint);
    QPushButton* addButton(const QString& objectName, const QString& text);
    // "Cancel": closes the dialog.
    QPushButton* addCancelButton();
    // Enter in `field` presses `button` while the button is enabled.
    static void confirmOnEnter(QLineEdit* field, QPushButton* button);

    QVBoxLayout* body() const { return m_body; }
    QHBoxLayout* buttonRow() const { return m_buttons; }

    // Raises the outcome's toast and closes the dialog when the outcome says so.
    void finish(const Outcome& outcome);

protected:
    AppContext& m_ctx;

private:
    QVBoxLayout* m_body;
    QHBoxLayout* m_buttons;
};

} // namespace velmo
