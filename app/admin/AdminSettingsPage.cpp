/*
 * Stacks the owner's setting rows over a background picture and answers each row's button, mostly
 * by opening a dialog. The database backup has no dialog: backup() posts a job to a worker and
 * shows the result when the job hands back its closing step. followCloudFreshness() and
 * followBackups() add optional parts after construction, and both depend on the freshness label,
 * which the first fills and the second uses as the place to insert its panel. Without
 * followBackups(), the page runs the copy on a worker of its own.
 */
#include "AdminSettingsPage.h"

#include "BuildSettings.h"
#include "BackupsPanel.h"
#include "DatabaseBackup.h"
#include "DeletedRecordsDialog.h"
#include "OwedChargesDialog.h"
#include "SetAdminPinDialog.h"
#include "SettingRow.h"
#include "backup/BackupService.h"
#include "backup/BackupWorker.h"
#include "catalogue/AttendantListDialog.h"
#include "catalogue/ConsoleDialogs.h"
#include "catalogue/ConsoleTypeListDialog.h"
#include "context/AppContext.h"
#include "db/LocalDatabase.h"
#include "hub/CloudFreshness.h"
#include "hub/screens/UploadConsoleDialog.h"
#include "prefs/Preferences.h"
#include "shell/Routes.h"
#include "widgets/FadedBackground.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

namespace velmo {
AdminSettingsPage::AdminSettingsPage(AppContext& ctx, const AccountProvider* account, QWidget* parent)
    : ShellPage(ctx, nav::adminSettings, parent), m_account(account)
{
    setObjectName(QStringLiteral("adminSettingsPage"));
    // The stage holds the picture and the scroll area on top of each other. The picture is in no
    // layout, so redraw() and resizeEvent() have to size it by hand.
    auto* stage = new QWidget(this);
    m_background = new FadedBackground(stage);

    auto* scroll = new QScrollArea(stage);
    scroll->setObjectName(QStringLiteral("adminScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The background picture shows through the rows.
    scroll->viewport()->setAutoFillBackground(false);
    // Created without a parent because setWidget() below makes the scroll area its owner.
    auto* column = new QWidget;
    auto* rows = new QVBoxLayout(column);
    auto* heading = new QLabel(QStringLiteral("Admin"), column);
    heading->setObjectName(QStringLiteral("adminHeading"));
    heading->setTextFormat(Qt::PlainText);
    QFont big = heading->font();
    big.setBold(true);
    // A label font of 10 points becomes 16 points.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    heading->setFont(big);
    rows->addWidget(heading);

    struct RowText {
        const char* objectName;
        QString title;
        QString description;
        QString button;
    };
    // The order counts: the connections below pick rows by index, from 0 for the PIN to 7 for the
    // owed charges. An entry moved or inserted here needs its index changed there too, or a button
    // opens another row's dialog.
    const RowText texts[] = {
        {"adminPinRow", QStringLiteral("Admin Pin"), QStringLiteral("Set a Gamer Centre Owner pin"), QStringLiteral("Set Admin Pin")},
        {"timerRow", QStringLiteral("Timer"), QStringLiteral("Add/Remove Timer"), QStringLiteral("Timer")},
        {"consoleTypeRow", QStringLiteral("Add Console Type"),
         QStringLiteral("Console Type is different from console; eg:(Series X, Series S, Playstation 5)"),
         QStringLiteral("Console Type")},
        {"deletedRecordRow", QStringLiteral("View Deleted Record"), QStringLiteral("You can view all the records deleted here"),
         QStringLiteral("Deleted Record")},
        {"freeConsoleRow", QStringLiteral("Free Console"), QStringLiteral("Force Free Console"), QStringLiteral("Free Console")},
        {"uploadRow", QStringLiteral("Upload Console to Cloud"),
         QStringLiteral("Uploading Console to Cloud sync console to PELK client application for your users"),
         QStringLiteral("Upload")},
        {"backupRow", QStringLiteral("Backup Database"), QStringLiteral("Backup Your Database"), QStringLiteral("Backup DB")},
        {"owedRow", QStringLiteral("Owed Charges"),
         QStringLiteral("Play time that could not be charged when it ended; charge it here once its price is fixed"),
         QStringLiteral("Owed Charges")},
    };
    for (const RowText& text : texts) {
        auto* row = new SettingRow(text.title, text.description, text.button, column);
        row->setObjectName(QString::fromLatin1(text.objectName));
        // The button's name comes from the row's: "adminPinRow" gives "adminPinButton". An object
        // name without "Row" in it would give the row and its button the same name.
        row->button()->setObjectName(QString::fromLatin1(text.objectName).replace(QLatin1String("Row"), QLatin1String("Button")));
        rows->addWidget(row);
        m_rows << row;
    }
    // When the console board and the bookings were last up to date with the cloud (shown once the
    // page is given the program's record of it).
    m_cloudFreshness = new QLabel(column);
    m_cloudFreshness->setObjectName(QStringLiteral("cloudFreshnessLabel"));
    m_cloudFreshness->setTextFormat(Qt::PlainText);
    // Hidden, but in the layout all the same, so followBackups() can find its position even when
    // the freshness is never shown.
    m_cloudFreshness->hide();
    rows->addWidget(m_cloudFreshness);
    rows->addStretch(1);
    scroll->setWidget(column);
    column->setAutoFillBackground(false); // setWidget turned it on
    auto* stageLayout = new QVBoxLayout(stage);
    stageLayout->setContentsMargins(0, 0, 0, 0);
    stageLayout->addWidget(scroll);
    contentLayout()->addWidget(stage, 1);

    // In this constructor a plain ctx is the parameter, a reference that the lambdas do not
    // capture; this->ctx() reaches the page's accessor, which still works when the button is
    // pressed later.
    connect(m_rows[0], &SettingRow::triggered, this, [this] {
        auto* dialog = new SetAdminPinDialog(this->ctx(), this);
        connect(dialog, &SetAdminPinDialog::pinChanged, this, &AdminSettingsPage::redraw);
        dialog->open();
    });
    connect(m_rows[1], &SettingRow::triggered, this, [this] { (new AttendantListDialog(this->ctx(), this))->open(); });
    connect(m_rows[2], &SettingRow::triggered, this,
            [this] { (new ConsoleTypeListDialog(this->ctx(), m_account, this))->open(); });
    connect(m_rows[3], &SettingRow::triggered, this, [this] { (new DeletedRecordsDialog(this->ctx(), this))->open(); });
    connect(m_rows[4], &SettingRow::triggered, this, [this] { (new ForceFreeConsoleDialog(this->ctx(), this))->open(); });
    connect(m_rows[5], &SettingRow::triggered, this, [this] { (new UploadConsoleDialog(this->ctx(), this))->open(); });
    connect(m_rows[6], &SettingRow::triggered, this, &AdminSettingsPage::backup);
    connect(m_rows[7], &SettingRow::triggered, this, [this] { (new OwedChargesDialog(this->ctx(), this))->open(); });
    // Chooses the picture for the first time and puts it behind the rows.
    redraw();
}

void AdminSettingsPage::followCloudFreshness(const CloudFreshness& freshness)
{
    // One function serves both the first text and every later change, so the two cannot drift
    // apart. It keeps a reference to `freshness`, which is also the sender of the signal, so the
    // connection never calls it after that object is gone.
    const auto describe = [label = m_cloudFreshness, &freshness] {
        label->setText(freshness.describe());
        label->setAccessibleName(label->text());
    };
    describe();
    // The label is the context object: when it is destroyed with the page, Qt drops the connection
    // and the captured pointer is not used again.
    connect(&freshness, &CloudFreshness::changed, m_cloudFreshness, describe);
    m_cloudFreshness->show();
}

// Runs at construction and after the PIN dialog reports a change. Lowering the picture keeps it
// beneath the scroll area, its sibling on the stage, so it does not cover the rows or take their
// clicks.
void AdminSettingsPage::redraw()
{
    m_background->choose(ctx().prefs());
    m_background->setGeometry(m_background->parentWidget()->rect());
    m_background->lower();
}

void AdminSettingsPage::resizeEvent(QResizeEvent* event)
{
    ShellPage::resizeEvent(event);
    m_background->setGeometry(m_background->parentWidget()->rect());
}

// Defined here because the header only declares BackupWorker, and destroying the unique_ptr needs
// the complete type.
AdminSettingsPage::~AdminSettingsPage() = default;

// Each call inserts another panel, so a page is given its backups once. The service is kept by
// pointer and must outlive its use by backup().
void AdminSettingsPage::followBackups(BackupService& backups)
{
    m_backups = &backups;
    // Below the rows and the cloud's freshness line, above the stretch.
    auto* rows = static_cast<QVBoxLayout*>(m_cloudFreshness->parentWidget()->layout());
    auto* panel = new BackupsPanel(ctx(), backups, m_cloudFreshness->parentWidget());
    // With the heading at 0 and the eight rows at 1 to 8, the label sits at 9 and the panel goes
    // in at 10, which pushes the stretch to 11.
    rows->insertWidget(rows->indexOf(m_cloudFreshness) + 1, panel);
}

void AdminSettingsPage::backup()
{
    // One copy at a time: a second press while it runs would only copy the same file again.
    if (m_backupRunning)
        return;
    // The service's worker is preferred, so this copy goes through the same worker as the
    // automatic backups. The page's own worker is made at the first press and reused for later
    // ones.
    BackupWorker* worker = m_backups ? &m_backups->worker() : nullptr;
    if (!worker) {
        if (!m_ownWorker)
            m_ownWorker = std::make_unique<BackupWorker>();
        worker = m_ownWorker.get();
    }
    m_backupRunning = true;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The paths are read here and captured by value, so the copying part does not touch the page
    // or the context. All that needs them, the flag, the toasts and the folder, is in the function
    // it returns, which the worker hands back once the copy has ended.
    worker->post(this, [this, path = ctx().db().path(), documents](const CopySteps& steps) -> std::function<void()> {
        const Outcome outcome = backup::run(path, documents, QString::fromLatin1(build::kVersion), steps);
        return [this, outcome, documents] {
            // Reset before the outcome is examined, so that a failed copy can be tried again.
            m_backupRunning = false;
            if (!outcome.ok()) {
                ctx().showErrorToast(this, outcome.message);
                return;
            }
            ctx().showSuccessToast(this, outcome.message);
            // Opening the folder is a courtesy: failing to open it does not undo the backup.
            QDesktopServices::openUrl(QUrl::fromLocalFile(backup::folder(documents)));
        };
    });
}

} // namespace velmo
