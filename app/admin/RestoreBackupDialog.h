#pragma once

#include "backup/BackupRecord.h"
#include "prefs/Credentials.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace velmo {

class AppContext;
class BackupService;

// "Restore" of one backup, behind the admin PIN. With the right PIN it asks what the restore would
// lose; when running plays started after the backup it asks once more, saying what will be lost;
// then the service backs the live database up, restores and restarts the desk.
class RestoreBackupDialog final : public QDialog {
    Q_OBJECT
public:
    RestoreBackupDialog(AppContext& ctx, BackupService& backups, BackupRecord backup, QWidget* parent = nullptr);

    // "Restore", or Enter in the field.
    void submit();

signals:
    // The restore ended (`ok` whether the database was replaced).
    void finished(bool ok);

private:
    void restore();
    void busy(bool on);

    AppContext& m_ctx;
    BackupService& m_backups;
    BackupRecord m_backup;
    Credentials m_credentials;
    QLineEdit* m_field;
    QPushButton* m_restore;
    QPushButton* m_cancel;
};

} // namespace velmo
