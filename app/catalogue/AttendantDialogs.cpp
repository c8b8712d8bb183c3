/*
 * Builds the forms for adding, renaming, deleting and logging in an attendant. Each constructor
 * lays out its fields and connects its confirming button to one call on AttendantOperations, whose
 * Outcome goes to finish. The checks on names, passwords and amounts are made there and not in the
 * forms.
 */
#include "AttendantDialogs.h"

#include "AmountFilter.h"
#include "AttendantOperations.h"
#include "context/AppContext.h"
#include "prefs/Credentials.h"

#include <QLineEdit>
#include <QPushButton>

namespace velmo {
namespace {

// Built afresh for each click from references held by the context, so no dialog keeps one.
AttendantOperations operations(AppContext& ctx)
{
    return AttendantOperations(ctx.db(), ctx.prefs(), ctx.encrypted(), ctx.clock());
}

} // namespace

AddAttendantDialog::AddAttendantDialog(AppContext& ctx, QWidget* parent) : FormDialog(ctx, QStringLiteral("Add Timer"), parent)
{
    QLineEdit* name = addField(QStringLiteral("nameField"), QStringLiteral("Enter Timer"));
    QLineEdit* password = addSecretField(QStringLiteral("passwordField"), QStringLiteral("Enter Password"));
    QPushButton* add = addButton(QStringLiteral("addButton"), QStringLiteral("Add"));
    addCancelButton();
    confirmOnEnter(password, add);
    connect(add, &QPushButton::clicked, this,
            [this, name, password] { finish(operations(m_ctx).add(name->text(), password->text())); });
}

ChangeAttendantDialog::ChangeAttendantDialog(AppContext& ctx, qint64 id, const QString& currentName, QWidget* parent)
    : FormDialog(ctx, QStringLiteral("Change Timer (") + currentName + QLatin1Char(')'), parent)
{
    QLineEdit* name = addField(QStringLiteral("nameField"), QStringLiteral("Enter Timer"));
    QPushButton* change = addButton(QStringLiteral("changeButton"), QStringLiteral("Yes, Change"));
    addCancelButton();
    confirmOnEnter(name, change);
    connect(change, &QPushButton::clicked, this, [this, id, name] { finish(operations(m_ctx).rename(id, name->text())); });
}

DeleteAttendantDialog::DeleteAttendantDialog(AppContext& ctx, qint64 id, QWidget* parent)
    : FormDialog(ctx, QStringLiteral("Delete Timer"), parent)
{
    // Read once here and captured by value below, so the typed password is compared with the
    // credentials as they were when the dialog opened.
    const Credentials credentials = Credentials::read(ctx.prefs());
    QLineEdit* password = addGuardField(QStringLiteral("passwordField"), credentials.hasAttendant(),
                                        QStringLiteral("Enter Password"), QStringLiteral("Password Not Set"));
    QPushButton* remove = addButton(QStringLiteral("deleteButton"), QStringLiteral("Yes, Delete"));
    // With no attendant logged in the button stays disabled, in step with the guard field above,
    // which then gets "Password Not Set".
    remove->setEnabled(credentials.hasAttendant());
    addCancelButton();
    confirmOnEnter(password, remove);
    connect(remove, &QPushButton::clicked, this, [this, credentials, password, id] {
        finish(operations(m_ctx).remove(credentials, password->text(), id));
    });
}

SwitchAttendantLoginDialog::SwitchAttendantLoginDialog(AppContext& ctx, const TimerData& attendant, QWidget* parent)
    : FormDialog(ctx, QStringLiteral("Switch Timer\nLogin ") + attendant.name, parent)
{
    QLineEdit* password = addSecretField(QStringLiteral("passwordField"), QStringLiteral("Enter Password"));
    // The cash in the drawer as the shift starts; empty is none.
    QLineEdit* openingFloat = addField(QStringLiteral("openingFloatField"), QStringLiteral("Opening Float (GH₵)"));
    installAmountFilter(openingFloat);
    QPushButton* login = addButton(QStringLiteral("loginButton"), QStringLiteral("Log In"));
    // Enter confirms from either field, since the float may be left empty.
    confirmOnEnter(password, login);
    confirmOnEnter(openingFloat, login);
    connect(login, &QPushButton::clicked, this, [this, attendant, password, openingFloat] {
        const Outcome outcome = operations(m_ctx).switchLogin(attendant, password->text(), openingFloat->text());
        // Emitted before finish and only on success, when the new attendant is already the current
        // one, so a listener that redraws from the preferences sees the change. On failure only
        // the password is cleared; the typed float stays for the next try.
        if (outcome.ok())
            emit loggedIn();
        else
            password->clear();
        finish(outcome);
    });
}

} // namespace velmo
