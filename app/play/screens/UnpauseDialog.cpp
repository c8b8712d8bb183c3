/*
 * Resumes one paused play on a console the user picks. The constructor looks up the type of the
 * record's console to narrow the picker, and adds a password field only when credentials are
 * stored. The picker and unpause() meet in m_console, the holder whose text names the chosen
 * console. unpause() checks the password, then the selection, then tries to resume; a failure at
 * any step shows a toast and leaves the dialog open for another try.
 */
#include "UnpauseDialog.h"

#include "PlayScreens.h"
#include "catalogue/ConsolePicker.h"
#include "context/AppContext.h"
#include "db/LocalDatabase.h"
#include "prefs/PasswordEncoding.h"
#include "prefs/Preferences.h"
#include "widgets/SelectionHolder.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo {

UnpauseDialog::UnpauseDialog(PlayScreens& services, const RecordData& record, QWidget* parent)
    : BarrierDialog(parent, QStringLiteral("Unpause Time")), m_services(services), m_record(record),
      m_credentials(Credentials::read(services.ctx().prefs())),
      m_console(new SelectionHolder(this))
{
    setObjectName(QStringLiteral("unpauseDialog"));
    // Resuming is offered only on a free console of the type the play was paused on; when that
    // console is gone its type is unknown and every free console is offered.
    const auto previous
        = services.ctx().db().getSingle<ConsoleData>(Query::filter(QStringLiteral("name = ?"), {record.console}));
    // Must be settled before the picker is built below, since the picker receives the type in its
    // constructor.
    if (previous)
        m_consoleType = previous->consoleType;
    body()->addWidget(
        new ConsolePicker(services.ctx().db(), *m_console, QStringLiteral("Free"), m_consoleType, card()));

    // The same m_credentials copy decides here whether the field exists and in unpause() whether a
    // password is demanded, so the two agree for the dialog's whole life.
    if (m_credentials.hasAny()) {
        m_password = new QLineEdit(card());
        m_password->setObjectName(QStringLiteral("passwordField"));
        m_password->setPlaceholderText(QStringLiteral("Enter Password"));
        m_password->setAccessibleName(QStringLiteral("Enter Password"));
        m_password->setEchoMode(QLineEdit::Password);
        body()->addWidget(m_password);
        connect(m_password, &QLineEdit::returnPressed, this, [this] { unpause(false); });
    }

    QPushButton* cancel = addButton(QStringLiteral("cancelButton"), QStringLiteral("Cancel"));
    QPushButton* confirm = addButton(QStringLiteral("unpauseButton"), QStringLiteral("Unpause"), true);
    connect(cancel, &QPushButton::clicked, this, [this] { finish(QDialog::Rejected); });
    connect(confirm, &QPushButton::clicked, this, [this] { unpause(true); });
}

// The first failing check ends the call, so with a wrong password and no console only "Wrong
// Password" appears.
void UnpauseDialog::unpause(bool trimmed)
{
    if (m_credentials.hasAny()) {
        const QString typed = m_password ? m_password->text() : QString();
        if (!m_credentials.acceptsAttendantOrAdmin(typed, trimmed)) {
            m_services.ctx().showErrorToast(this, QStringLiteral("Wrong Password"));
            return;
        }
    }
    if (m_console->isEmpty()) {
        m_services.ctx().showErrorToast(this, QStringLiteral("Console not selected"));
        return;
    }
    // The play resumes under the record as it was when the dialog opened, on the console named by
    // the holder's text.
    if (const Status resumed = m_services.ops().resume(m_record, m_console->text()); !resumed) {
        m_services.ctx().showErrorToast(this, resumed.error());
        return;
    }
    // Shown over the parent, as this dialog closes on the next line; the error toasts above use
    // the dialog itself because it stays.
    m_services.ctx().showSuccessToast(parentWidget(), QStringLiteral("Time Unpause"));
    finish(QDialog::Accepted);
}

} // namespace velmo
