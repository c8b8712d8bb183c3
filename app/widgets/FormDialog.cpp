#include "FormDialog.h"

#include "context/AppContext.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo {

FormDialog::FormDialog(AppContext& ctx, const QString& title, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_body(new QVBoxLayout), m_buttons(new QHBoxLayout)
{
    setWindowTitle(title);
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(380);
    auto* column = new QVBoxLayout(this);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    heading->setFont(bold);
    column->addWidget(heading);
    column->addLayout(m_body);
    m_buttons->addStretch(1);
    column->addLayout(m_buttons);
}

QLineEdit* FormDialog::addField(const QString& objectName, const QString& hint)
{
    auto* field = new QLineEdit(this);
    field->setObjectName(objectName);
    field->setPlaceholderText(hint);
    field->setAccessibleName(hint);
    m_body->addWidget(field);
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

QPushButton* FormDialog::addButton(const QString& objectName, const QString& text)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    button->setDefault(false);
    m_buttons->addWidget(button);
    return button;
}

QPushButton* FormDialog::addCancelButton()
{
    QPushButton* cancel = addButton(QStringLiteral("cancelButton"), QStringLiteral("Cancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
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
    if (outcome.closeDialog)
        accept();
}

} // namespace velmo
