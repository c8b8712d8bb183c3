/*
 * Builds a yes or cancel question that reports only a yes, through `confirmed`; cancelling just
 * closes it. The two factories fill in the wording for a console tile and return the dialog
 * unshown, so the caller connects to `confirmed` first and then presents it.
 */
#include "ConfirmDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo {

ConfirmDialog::ConfirmDialog(const QString& title, const QString& text, const QString& confirmText, QWidget* parent)
    : BarrierDialog(parent, title)
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto* label = new QLabel(text, card());
    label->setObjectName(QStringLiteral("confirmText"));
    // Keeps Qt from guessing rich text, so a name containing markup characters is shown as typed.
    label->setTextFormat(Qt::PlainText);
    body()->addWidget(label);
    QPushButton* yes = addButton(QStringLiteral("confirmButton"), confirmText, true);
    QPushButton* cancel = addButton(QStringLiteral("cancelButton"), QStringLiteral("Cancel"));
    connect(cancel, &QPushButton::clicked, this, [this] { finish(QDialog::Rejected); });
    connect(yes, &QPushButton::clicked, this, [this] {
        // Closing comes first, so a slot that opens another dialog or a toast does not find this
        // one in front. Qt defers the delete on close, so the object still exists for the emit.
        finish(QDialog::Accepted);
        emit confirmed();
    });
}

ConfirmDialog* ConfirmDialog::pause(QWidget* parent)
{
    auto* d = new ConfirmDialog(
        QStringLiteral("Pausing the Time"), QStringLiteral("Are you sure"), QStringLiteral("Yes, Pause"), parent);
    d->setObjectName(QStringLiteral("pauseDialog"));
    return d;
}

ConfirmDialog* ConfirmDialog::remove(QWidget* parent)
{
    auto* d = new ConfirmDialog(
        QStringLiteral("Deleting the Time"), QStringLiteral("Are you sure"), QStringLiteral("Yes, Delete"), parent);
    d->setObjectName(QStringLiteral("deleteDialog"));
    return d;
}

} // namespace velmo
