/*
 * Builds the form that sets or changes the admin PIN and hands its entries to AdminPinOperations.
 * The stored PIN is read once, while the form is built; whether there is one goes into the
 * previous-password field and picks the button's wording, and the same value is later given to
 * apply. The outcome, good or bad, ends in finish.
 */
#include "SetAdminPinDialog.h"

#include "AdminPinOperations.h"
#include "context/AppContext.h"
#include "prefs/Credentials.h"
#include "prefs/Preferences.h"
#include "theme/Icons.h"
#include "theme/Theme.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmo {
namespace {

// An eye button beside a secret field that shows or hides its text (hidden at first).
void addEye(FormDialog* dialog, const Theme& theme, QLineEdit* field, const QString& objectName)
{
    auto* eye = new QToolButton(dialog);
    eye->setObjectName(objectName);
    eye->setCheckable(true);
    eye->setIcon(icons::icon(u"eye", theme.mutedText(), 20));
    eye->setIconSize(QSize(20, 20));
    eye->setAccessibleName(QStringLiteral("Show"));
    eye->setToolTip(QStringLiteral("Show"));
    // The field is the connection's context object, so the connection ends with the field and the
    // lambda cannot run on a deleted one.
    QObject::connect(eye, &QToolButton::toggled, field,
                     [field](bool shown) { field->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password); });
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    // The field already sits in the form's body and has to leave it before it joins the row. The
    // row is then appended at the end of the body, so addEye must be called right after its field
    // is added; called after both fields, it would move the new password below the confirmation.
    dialog->body()->removeWidget(field);
    row->addWidget(field, 1);
    row->addWidget(eye);
    dialog->body()->addLayout(row);
}

} // namespace

SetAdminPinDialog::SetAdminPinDialog(AppContext& ctx, QWidget* parent)
    : FormDialog(ctx, QStringLiteral("Set Admin Pin"), parent)
{
    const Theme theme = Theme::fromPreferences(ctx.prefs());
    const std::optional<QString> stored = Credentials::storedAdminPin(ctx.prefs());
    QLineEdit* previous = addGuardField(QStringLiteral("previousField"), stored.has_value(),
                                        QStringLiteral("Previous Password"), QStringLiteral("Password Not Set"));
    QLineEdit* newPin = addSecretField(QStringLiteral("newField"), QStringLiteral("New Password"));
    addEye(this, theme, newPin, QStringLiteral("showNewButton"));
    QLineEdit* confirmation = addSecretField(QStringLiteral("confirmField"), QStringLiteral("Confirm Password"));
    addEye(this, theme, confirmation, QStringLiteral("showConfirmButton"));
    QPushButton* apply = addButton(QStringLiteral("pinButton"),
                                   stored ? QStringLiteral("Change Admin Pin") : QStringLiteral("Set Admin Pin"));
    addCancelButton();
    // `stored` is captured by copy because the local ends with the constructor. The entries are
    // read at the click, but the stored PIN is the one from when the dialog was built.
    connect(apply, &QPushButton::clicked, this, [this, stored, previous, newPin, confirmation] {
        const Outcome outcome =
            AdminPinOperations(m_ctx.prefs()).apply(stored, previous->text(), newPin->text(), confirmation->text());
        // Emitted only on success, and before finish handles the outcome.
        if (outcome.ok())
            emit pinChanged();
        finish(outcome);
    });
}

} // namespace velmo
