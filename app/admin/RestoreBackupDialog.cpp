/*
 * Takes the admin PIN and starts the restore of one backup. An accepted PIN makes submit lock the
 * controls and ask the service for the loss; its callback either goes straight to restore or puts
 * a question first. Both service calls answer through callbacks, so the lock set by busy(true)
 * spans them and is lifted when the user declines or the restore fails. A successful restore
 * closes the dialog with the controls still locked.
 */
#include "RestoreBackupDialog.h"

#include "backup/BackupService.h"
#include "context/AppContext.h"
#include "core/DateFormats.h"
#include "prefs/Preferences.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo {

// The record is taken by value and moved in, so the dialog keeps its own copy whatever happens to
// the caller's list.
RestoreBackupDialog::RestoreBackupDialog(AppContext& ctx, BackupService& backups, BackupRecord backup, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_backups(backups), m_backup(std::move(backup)),
      m_credentials(Credentials::read(ctx.prefs())), m_field(new QLineEdit(this)),
      m_restore(new QPushButton(QStringLiteral("Restore"), this)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("restoreBackupDialog"));
    const QString title = QStringLiteral("Restore Backup");
    setWindowTitle(title);
    setAccessibleName(title);
    setMinimumWidth(460);
    setAttribute(Qt::WA_DeleteOnClose);
    // Without a PIN the field and Restore stay disabled, which also makes submit return at its
    // first check; only Cancel is left.
    const bool pinSet = m_credentials.hasAdminPin();

    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("restoreTitle"));
    heading->setProperty("role", QStringLiteral("dialogTitle"));
    auto* about = new QLabel(QStringLiteral("The database is backed up as it is now, then replaced by the backup of %1 "
                                            "(%2 plays), and the desk restarts. Settings, the keyring and the cloud "
                                            "are not changed.")
                                 .arg(formatDate(m_backup.madeAt, DateFormat::DayMonthYearTime))
                                 .arg(m_backup.plays),
        this);
    about->setObjectName(QStringLiteral("restoreAbout"));
    about->setWordWrap(true);
    about->setTextFormat(Qt::PlainText);
    const QString label = pinSet ? QStringLiteral("Enter Admin Password") : QStringLiteral("Admin Password Not Set");
    m_field->setObjectName(QStringLiteral("restorePinField"));
    m_field->setAccessibleName(label);
    m_field->setPlaceholderText(label);
    m_field->setEchoMode(QLineEdit::Password);
    m_field->setEnabled(pinSet);
    connect(m_field, &QLineEdit::returnPressed, this, &RestoreBackupDialog::submit);
    m_restore->setObjectName(QStringLiteral("confirmRestoreButton"));
    m_restore->setAccessibleName(m_restore->text());
    m_restore->setProperty("primary", true);
    m_restore->setEnabled(pinSet);
    // Push buttons in a QDialog are auto-default, so Enter in the field would click one as well.
    // With this off for both buttons, Enter reaches submit only through returnPressed.
    m_restore->setAutoDefault(false);
    connect(m_restore, &QPushButton::clicked, this, &RestoreBackupDialog::submit);
    m_cancel->setObjectName(QStringLiteral("cancelRestoreButton"));
    m_cancel->setAccessibleName(m_cancel->text());
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_restore);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 24, 28, 24);
    column->setSpacing(14);
    column->addWidget(heading);
    column->addWidget(about);
    column->addWidget(m_field);
    column->addLayout(buttons);
}

void RestoreBackupDialog::submit()
{
    // The button's state doubles as the guard: it is disabled when no PIN is set and while a
    // request is under way, so a further call cannot start a second restore.
    if (!m_restore->isEnabled())
        return;
    // Checked before busy(true), so after a wrong PIN the controls are still enabled for another
    // try.
    if (!m_credentials.acceptsAdmin(m_field->text())) {
        m_ctx.showErrorToast(this, QStringLiteral("Wrong Admin Pin"));
        return;
    }
    busy(true);
    m_backups.lossOf(m_backup, this, [this](const Result<RestoreLoss>& loss) {
        // The backup's time goes in with the loss to word the question; an empty text means there
        // is nothing to ask.
        const QString question = loss ? DatabaseRestore::lossQuestion(*loss, m_backup.madeAt) : QString();
        if (question.isEmpty()) {
            restore();
            return;
        }
        m_ctx.dialogs().confirm(
            this, QStringLiteral("Restore Backup"), question, QStringLiteral("Restore"), [this](bool yes) {
                if (yes)
                    restore();
                else
                    busy(false);
            });
    });
}

void RestoreBackupDialog::restore()
{
    m_backups.restore(m_backup, this, [this](const Status& status) {
        // On failure the dialog is unlocked and stays open, so the restore can be tried again.
        if (!status) {
            busy(false);
            m_ctx.showErrorToast(this, status.error());
            emit finished(false);
            return;
        }
        // This is the bool signal of this class, apart from QDialog::finished(int), which accept
        // emits. It goes out first because accept closes the dialog and, with WA_DeleteOnClose,
        // leads to its deletion.
        emit finished(true);
        accept();
    });
}

// Unlocking enables the field and Restore without looking at the PIN again. That holds because
// submit gets past its guard only when Restore was enabled, which needs a PIN to be set.
void RestoreBackupDialog::busy(bool on)
{
    m_restore->setEnabled(!on);
    m_field->setEnabled(!on);
    m_cancel->setEnabled(!on);
}

} // namespace velmo
