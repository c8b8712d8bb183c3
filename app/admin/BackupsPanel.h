#pragma once

#include "backup/BackupRecord.h"

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace velmo {

class AppContext;
class BackupService;

// The automatic backups in Admin Settings: when the last verified one was made, every kept backup
// (date, size, plays, last sale, verified or why not), how many are kept, the optional second
// folder, "Back Up Now" and "Restore" (admin PIN). The list is read on the backup worker and
// refreshed after every backup or restore.
class BackupsPanel final : public QWidget {
    Q_OBJECT
public:
    BackupsPanel(AppContext& ctx, BackupService& backups, QWidget* parent = nullptr);

    // The backups as last listed, in the table's order (newest first).
    const QList<BackupRecord>& backups() const { return m_listed; }
    // Whether a listing is under way.
    bool listing() const { return m_listing; }

    void refresh();
    void backUpNow();
    void chooseSecondFolder();
    void clearSecondFolder();
    // Opens the restore of the selected backup (admin PIN). Nothing when none is selected.
    void restoreSelected();

private:
    void showBackups(const QList<BackupRecord>& backups);
    void showSettings();
    void saveLimits();

    AppContext& m_ctx;
    BackupService& m_backups;
    QLabel* m_lastVerified;
    QTableWidget* m_table;
    QSpinBox* m_daily;
    QSpinBox* m_weekly;
    QSpinBox* m_monthly;
    QLabel* m_secondFolder;
    QPushButton* m_backUpNow;
    QPushButton* m_restore;
    QList<BackupRecord> m_listed;
    bool m_listing = false;
    bool m_refreshAgain = false;
};

} // namespace velmo
