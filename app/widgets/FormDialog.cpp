/*
 * Provides the parts a form is put together from: text fields, a cancel button, confirming with
 * Enter, and a common ending for operations. Fields are stacked in the card's body in the order
 * they are added. An operation's outcome goes to finish(), which shows its message and then closes
 * the form or leaves it open for another try.
 */
#include "FormDialog.h"

#include "context/AppContext.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo {

FormDialog::FormDialog(AppContext& ctx, const QString& title, QWidget* parent)
    : BarrierDialog(parent, title, false), m_ctx(ctx)
{
    // The form deletes itself after closing, so a pointer to it must not be used from then on.
    setAttribute(Qt::WA_DeleteOnClose);
}

QLineEdit* FormDialog::addField(const QString& objectName, const QString& hint)
{
    auto* field = new QLineEdit(card());
    field->setObjectName(objectName);
    field->setPlaceholderText(hint);
    field->setAccessibleName(hint);
    body()->addWidget(field);
    return field;
}

QLineEdit* FormDialog::addSecretField(const QString& objectName, const QString& hint)
{
    QLineEdit* field = addField(objectName, hint);
    field->setEchoMode(QLineEdit::Password);
    return field;
}

QLineEdit* FormDialog::addGuardField(const QString& objectName, bool available, const QString& hint,
                                     const QString& unavailableHint)
{
    QLineEdit* field = addSecretField(objectName, available ? hint : unavailableHint);
    field->setEnabled(available);
    return field;
}

QPushButton* FormDialog::addCancelButton()
{
    QPushButton* cancel = addButton(QStringLiteral("cancelButton"), QStringLiteral("Cancel"));
    connect(cancel, &QPushButton::clicked, this, [this] { finish(QDialog::Rejected); });
    return cancel;
}

void FormDialog::confirmOnEnter(QLineEdit* field, QPushButton* button)
{
    connect(field, &QLineEdit::returnPressed, button, [button] {
        if (button->isEnabled())
            button->click();
    });
}

void FormDialog::finish(const Outcome& outcome)
{
    // A toast of a closing dialog belongs to the screen beneath it.
    QWidget* over = outcome.closeDialog && parentWidget() ? parentWidget() : this;
    if (!outcome.message.isEmpty()) {
        if (outcome.ok())
            m_ctx.showSuccessToast(over, outcome.message);
        else
            m_ctx.showErrorToast(over, outcome.message);
    }
    // Accepted says the form ran its course, even for a failed outcome; "Cancel" gives Rejected.
    if (outcome.closeDialog)
        finish(QDialog::Accepted);
}

} // namespace velmo
