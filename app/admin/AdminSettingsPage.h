#pragma once

#include "shell/ShellPage.h"
#include "widgets/FadedBackground.h"

#include <memory>

class QLabel;

namespace velmo {

class AccountProvider;
class BackupService;
class BackupWorker;
class CloudFreshness;
class SettingRow;

// The owner's area: the admin PIN, the editors of attendants and console types, deleted records,
// force freeing a console, the upload of the console list, the database backup and the charges
// still owed.
class AdminSettingsPage final : public ShellPage {
    Q_OBJECT
public:
    // `account` chooses the package names of the console type editor; null: the default names.
    explicit AdminSettingsPage(AppContext& ctx, const AccountProvider* account = nullptr, QWidget* parent = nullptr);
    ~AdminSettingsPage() override;

    // The rows in order: PIN, timers, console types, deleted records, free console, upload, backup, owed.
    const QList<SettingRow*>& rows() const { return m_rows; }
    // The picture behind the rows in the dark theme; empty in the light theme.
    QString backgroundPath() const { return m_background->path(); }

    // "Backup DB": copies the database on the backup worker; the toast and the folder follow when
    // the copy is done.
    void backup();
    // Whether a "Backup DB" copy is under way.
    bool backupRunning() const { return m_backupRunning; }
    // Shows, and keeps current, when the console board and the bookings were last up to date.
    void followCloudFreshness(const CloudFreshness& freshness);
    // Shows the automatic backups (list, settings, restore) and runs "Backup DB" on their worker.
    void followBackups(BackupService& backups);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void redraw();

    const AccountProvider* m_account;
    QList<SettingRow*> m_rows;
    FadedBackground* m_background;
    QLabel* m_cloudFreshness;
    BackupService* m_backups = nullptr;
    // The worker of "Backup DB" on a page shown without the program's backups (made at first use).
    std::unique_ptr<BackupWorker> m_ownWorker;
    bool m_backupRunning = false;
};

} // namespace velmo
