/*
 * Builds the forms that add, retype, rename, delete and free consoles. Pickers write the user's
 * choice into a SelectionHolder, and the confirming button reads it at the click, together with
 * the typed text. That input goes to ConsoleOperations, which does the checking and writing, and
 * the Outcome is handed to finish. The three forms that ask for a password share one way of
 * building that field.
 */
#include "ConsoleDialogs.h"

#include "ConsoleOperations.h"
#include "ConsolePicker.h"
#include "context/AppContext.h"
#include "prefs/Credentials.h"
#include "widgets/SelectionHolder.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo {
namespace {

// A new object for each call, made from the context's database and clock.
ConsoleOperations operations(AppContext& ctx) { return ConsoleOperations(ctx.db(), ctx.clock()); }

// The password field of the console dialogs, with its confirming button.
QLineEdit* addPasswordField(FormDialog* dialog, const Credentials& credentials)
{
    // The flag given here is the same one that enables the confirming button in each calling
    // dialog, so field and button agree.
    return dialog->addGuardField(QStringLiteral("passwordField"), credentials.hasAttendant(),
                                 QStringLiteral("Enter Password"), QStringLiteral("Password Not Set"));
}

} // namespace

AddConsoleDialog::AddConsoleDialog(AppContext& ctx, QWidget* parent)
    : FormDialog(ctx, QStringLiteral("Add Console"), parent), m_type(new SelectionHolder(this))
{
    // The dropdown takes the holder by reference, which is why m_type is created in the
    // initialiser list, before the body is filled.
    body()->addWidget(new ConsoleTypeDropdown(ctx.db(), *m_type, this));
    QLineEdit* name = addField(QStringLiteral("nameField"), QStringLiteral("Enter Console Name"));
    QPushButton* add = addButton(QStringLiteral("addButton"), QStringLiteral("Add"));
    addCancelButton();
    confirmOnEnter(name, add);
    // With no type picked the text is empty, and the add then falls back to the default type.
    connect(add, &QPushButton::clicked, this,
            [this, name] { finish(operations(m_ctx).add(name->text(), m_type->text())); });
}

ChangeConsoleTypeDialog::ChangeConsoleTypeDialog(AppContext& ctx, qint64 id, QWidget* parent)
    : FormDialog(ctx, QStringLiteral("Change Console Type"), parent), m_type(new SelectionHolder(this))
{
    const Credentials credentials = Credentials::read(ctx.prefs());
    body()->addWidget(new ConsoleTypeDropdown(ctx.db(), *m_type, this));
    QLineEdit* password = addPasswordField(this, credentials);
    QPushButton* change = addButton(QStringLiteral("changeTypeButton"), QStringLiteral("Change Console Type"));
    // Stays disabled for the life of the dialog when nobody was logged in as it opened, because
    // the credentials are not read again.
    change->setEnabled(credentials.hasAttendant());
    addCancelButton();
    confirmOnEnter(password, change);
    // The credentials are captured by value, since the local copy ends with the constructor. The
    // password and the picked type are read at the click.
    connect(change, &QPushButton::clicked, this, [this, credentials, password, id] {
        finish(operations(m_ctx).changeType(credentials, password->text(), id, m_type->text()));
    });
}

ChangeConsoleNameDialog::ChangeConsoleNameDialog(AppContext& ctx, qint64 id, const QString& currentName, QWidget* parent)
    : FormDialog(ctx, QStringLiteral("Change Console Name (") + currentName + QLatin1Char(')'), parent)
{
    const Credentials credentials = Credentials::read(ctx.prefs());
    QLineEdit* name = addField(QStringLiteral("nameField"), QStringLiteral("Enter Console Name"));
    QLineEdit* password = addPasswordField(this, credentials);
    QPushButton* change = addButton(QStringLiteral("changeButton"), QStringLiteral("Yes, Change"));
    change->setEnabled(credentials.hasAttendant());
    addCancelButton();
    // Enter confirms from the password field, the last one to fill in; the name field is not
    // connected.
    confirmOnEnter(password, change);
    connect(change, &QPushButton::clicked, this, [this, credentials, password, name, id] {
        finish(operations(m_ctx).rename(credentials, password->text(), id, name->text()));
    });
}

DeleteConsoleDialog::DeleteConsoleDialog(AppContext& ctx, qint64 id, QWidget* parent)
    : FormDialog(ctx, QStringLiteral("Delete Console"), parent)
{
    const Credentials credentials = Credentials::read(ctx.prefs());
    QLineEdit* password = addPasswordField(this, credentials);
    QPushButton* remove = addButton(QStringLiteral("deleteButton"), QStringLiteral("Yes, Delete"));
    remove->setEnabled(credentials.hasAttendant());
    addCancelButton();
    confirmOnEnter(password, remove);
    // The console is passed by id, so the delete does not depend on the name it had when the
    // dialog opened.
    connect(remove, &QPushButton::clicked, this, [this, credentials, password, id] {
        finish(operations(m_ctx).remove(credentials, password->text(), id));
    });
}

ForceFreeConsoleDialog::ForceFreeConsoleDialog(AppContext& ctx, QWidget* parent)
    : FormDialog(ctx, QStringLiteral("Force Free Console"), parent), m_console(new SelectionHolder(this))
{
    // Offers only consoles whose status is Busy; nullopt leaves the type open, so busy consoles of
    // every type are listed.
    body()->addWidget(new ConsolePicker(ctx.db(), *m_console, ConsoleOperations::kBusy, std::nullopt, this));
    QPushButton* free = addButton(QStringLiteral("freeButton"), QStringLiteral("Free Console"));
    addCancelButton();
    // This form has no password field, and its button is enabled even with nothing picked:
    // forceFree answers an empty name with an error.
    connect(free, &QPushButton::clicked, this, [this] { finish(operations(m_ctx).forceFree(m_console->text())); });
}

} // namespace velmo
