/*
 * Lists the backups with their state, edits how many are kept and where a second copy goes, and
 * starts a backup or a restore. The list has one path: backupsChanged leads to refresh(), which
 * asks the service, and showBackups() then replaces m_listed and the table rows together. A table
 * row is used as an index into m_listed, so the two must keep the same order. The settings are
 * read by showSettings() and written back as soon as the owner changes them.
 */
#include "BackupsPanel.h"

#include "RestoreBackupDialog.h"
#include "backup/BackupService.h"
#include "context/AppContext.h"
#include "core/DateFormats.h"

#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velmo {
namespace {

// Without autoDefault off, a push button inside a dialog could be pressed by Enter typed in
// another field.
QPushButton* button(const QString& text, const char* objectName, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(objectName));
    b->setAccessibleName(text);
    b->setAutoDefault(false);
    return b;
}

// The caller sets the lower end: at least one daily backup is kept, while the weekly and monthly
// counts may go down to zero.
QSpinBox* countField(const QString& label, const char* objectName, int minimum, QWidget* parent)
{
    auto* field = new QSpinBox(parent);
    field->setObjectName(QString::fromLatin1(objectName));
    field->setAccessibleName(label);
    field->setRange(minimum, 366);
    return field;
}

// Counts in steps of 1024 with one decimal, so 1,572,864 bytes read "1.5 MB". The fixed locale
// keeps the format the same on every computer.
QString sizeText(qint64 bytes)
{
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

} // namespace

BackupsPanel::BackupsPanel(AppContext& ctx, BackupService& backups, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_backups(backups), m_lastVerified(new QLabel(this)),
      m_table(new QTableWidget(this)),
      m_daily(countField(QStringLiteral("Daily backups kept"), "dailyCountField", 1, this)),
      m_weekly(countField(QStringLiteral("Weekly backups kept"), "weeklyCountField", 0, this)),
      m_monthly(countField(QStringLiteral("Monthly backups kept"), "monthlyCountField", 0, this)),
      m_secondFolder(new QLabel(this)), m_backUpNow(button(QStringLiteral("Back Up Now"), "backUpNowButton", this)),
      m_restore(button(QStringLiteral("Restore"), "restoreButton", this))
{
    setObjectName(QStringLiteral("backupsPanel"));
    auto* heading = new QLabel(QStringLiteral("Backups"), this);
    heading->setObjectName(QStringLiteral("backupsHeading"));
    heading->setTextFormat(Qt::PlainText);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    auto* where
        = new QLabel(QStringLiteral("Made by the desk once a day and before every upgrade, checked, and kept in %1")
                         .arg(QDir::toNativeSeparators(backups.folder())),
            this);
    where->setObjectName(QStringLiteral("backupsFolderLabel"));
    where->setWordWrap(true);
    where->setTextFormat(Qt::PlainText);
    m_lastVerified->setObjectName(QStringLiteral("lastVerifiedLabel"));
    m_lastVerified->setTextFormat(Qt::PlainText);

    // showBackups() fills its cells in this same order; a column added here needs its cell there.
    const QStringList headings = {QStringLiteral("Date"), QStringLiteral("Size"), QStringLiteral("Plays"),
        QStringLiteral("Last sale"), QStringLiteral("Verified")};
    m_table->setObjectName(QStringLiteral("backupsTable"));
    m_table->setAccessibleName(QStringLiteral("Backups"));
    m_table->setColumnCount(int(headings.size()));
    m_table->setHorizontalHeaderLabels(headings);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setMinimumHeight(220);

    auto* counts = new QFormLayout;
    // The accessible name given in the constructor serves as the visible label too, so the two
    // texts cannot differ.
    for (QSpinBox* field : {m_daily, m_weekly, m_monthly}) {
        auto* label = new QLabel(field->accessibleName(), this);
        label->setTextFormat(Qt::PlainText);
        label->setBuddy(field);
        counts->addRow(label, field);
    }
    m_secondFolder->setObjectName(QStringLiteral("secondFolderLabel"));
    m_secondFolder->setTextFormat(Qt::PlainText);
    m_secondFolder->setWordWrap(true);
    auto* choose = button(QStringLiteral("Choose Second Folder"), "chooseSecondFolderButton", this);
    auto* clear = button(QStringLiteral("No Second Folder"), "clearSecondFolderButton", this);
    auto* secondRow = new QHBoxLayout;
    secondRow->addWidget(m_secondFolder, 1);
    secondRow->addWidget(choose);
    secondRow->addWidget(clear);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(m_backUpNow);
    actions->addWidget(m_restore);
    m_restore->setEnabled(false);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 0);
    column->addWidget(heading);
    column->addWidget(where);
    column->addWidget(m_lastVerified);
    column->addWidget(m_table);
    column->addLayout(actions);
    column->addLayout(counts);
    column->addLayout(secondRow);

    // The fields are filled before saveLimits() is connected, so showing the stored limits does
    // not save them again.
    showSettings();
    connect(m_daily, &QSpinBox::valueChanged, this, &BackupsPanel::saveLimits);
    connect(m_weekly, &QSpinBox::valueChanged, this, &BackupsPanel::saveLimits);
    connect(m_monthly, &QSpinBox::valueChanged, this, &BackupsPanel::saveLimits);
    connect(choose, &QPushButton::clicked, this, &BackupsPanel::chooseSecondFolder);
    connect(clear, &QPushButton::clicked, this, &BackupsPanel::clearSecondFolder);
    connect(m_backUpNow, &QPushButton::clicked, this, &BackupsPanel::backUpNow);
    connect(m_restore, &QPushButton::clicked, this, &BackupsPanel::restoreSelected);
    // Only a verified backup can be restored. The bounds are checked because m_listed is replaced
    // before the table is resized: when five backups become three, row 4 can still be current for
    // a moment while m_listed ends at 2.
    connect(m_table, &QTableWidget::itemSelectionChanged, this, [this] {
        const int row = m_table->currentRow();
        m_restore->setEnabled(row >= 0 && row < m_listed.size() && m_listed[row].verified);
    });
    // Connected before the first refresh(), so a change that arrives during the first listing is
    // noted and leads to a second one.
    connect(&m_backups, &BackupService::backupsChanged, this, &BackupsPanel::refresh);
    refresh();
}

// Runs one listing at a time. Requests that come during a listing are folded into a single repeat:
// three changes while one is under way cause one more listing, not three, and that one starts
// after the last of them.
void BackupsPanel::refresh()
{
    if (m_listing) {
        m_refreshAgain = true;
        return;
    }
    m_listing = true;
    m_backups.list(this, [this](const QList<BackupRecord>& backups) {
        m_listing = false;
        showBackups(backups);
        // m_listing is already false here, otherwise the call would only set the flag again and
        // stop. The exchange clears the flag before the repeat starts; left set, it would make
        // every listing start another.
        if (std::exchange(m_refreshAgain, false))
            refresh();
    });
}

void BackupsPanel::showBackups(const QList<BackupRecord>& backups)
{
    m_listed = backups;
    // Asked of the service and not worked out from the list, so the line can name a date even if
    // no listed row is verified.
    const std::optional<DateTime> last = m_backups.lastVerified();
    m_lastVerified->setText(last
            ? QStringLiteral("Last verified backup: %1").arg(formatDate(*last, DateFormat::DayMonthYearTime))
            : QStringLiteral("Last verified backup: none yet"));
    m_lastVerified->setAccessibleName(m_lastVerified->text());
    m_table->clearContents();
    m_table->setRowCount(int(backups.size()));
    for (int row = 0; row < backups.size(); ++row) {
        const BackupRecord& b = backups[row];
        QString date = formatDate(b.madeAt, DateFormat::DayMonthYearTime);
        // Backups from "Back Up Now" are of the Scheduled kind as well and get no remark. Any kind
        // other than Scheduled and BeforeUpgrade is described as made before a restore, so a new
        // kind needs its own text here.
        if (b.kind != BackupKind::Scheduled)
            date += b.kind == BackupKind::BeforeUpgrade ? QStringLiteral(" (before an upgrade)")
                                                        : QStringLiteral(" (before a restore)");
        // The last sale is optional and held in seconds; a backup without one shows "None". An
        // unverified backup shows its problem in the last cell.
        const QStringList cells = {date, sizeText(b.size), QString::number(b.plays),
            b.lastSale ? formatDate(DateTime::fromSeconds(*b.lastSale), DateFormat::DayMonthYearTime)
                       : QStringLiteral("None"),
            b.verified ? QStringLiteral("Verified") : QStringLiteral("Not verified: %1").arg(b.problem)};
        for (int column = 0; column < cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            // The tooltip gives the full text when the column is too narrow for it, as a long
            // problem may be.
            item->setToolTip(cells[column]);
            m_table->setItem(row, column, item);
        }
    }
    m_table->resizeColumnsToContents();
    // A row number may now stand for another backup, so Restore goes off until the selection
    // changes.
    m_restore->setEnabled(false);
}

void BackupsPanel::showSettings()
{
    const RotationLimits limits = m_backups.limits();
    // Blocked so that filling the fields does not call saveLimits(). With the fields at 1, 0, 0
    // and stored limits of 7, 4, 12, setting the first would otherwise save 7, 0, 0 before the
    // other two were filled.
    const QSignalBlocker a(m_daily), b(m_weekly), c(m_monthly);
    m_daily->setValue(limits.daily);
    m_weekly->setValue(limits.weekly);
    m_monthly->setValue(limits.monthly);
    const QString second = m_backups.secondFolder();
    m_secondFolder->setText(second.isEmpty()
            ? QStringLiteral("Second folder: none")
            : QStringLiteral("Second folder: %1").arg(QDir::toNativeSeparators(second)));
    m_secondFolder->setAccessibleName(m_secondFolder->text());
}

void BackupsPanel::saveLimits()
{
    // Starts from the stored limits, so a member without a field here would keep its value. It
    // runs on each change of any of the three fields and writes all three.
    RotationLimits limits = m_backups.limits();
    limits.daily = m_daily->value();
    limits.weekly = m_weekly->value();
    limits.monthly = m_monthly->value();
    m_backups.setLimits(limits);
}

void BackupsPanel::backUpNow()
{
    // Disabled until the service answers, so presses cannot pile up, and enabled again whether the
    // backup succeeded or failed. The table is not touched here; it follows the service's
    // backupsChanged signal.
    m_backUpNow->setEnabled(false);
    m_backups.backUp(BackupKind::Scheduled, this, [this](const Result<BackupRecord>& made) {
        m_backUpNow->setEnabled(true);
        if (made)
            m_ctx.showSuccessToast(this, QStringLiteral("The backup was made and verified"));
        else
            m_ctx.showErrorToast(this, QStringLiteral("The backup failed: %1").arg(made.error()));
    });
}

void BackupsPanel::chooseSecondFolder()
{
    m_ctx.dialogs().pickFolder(
        this, QStringLiteral("Second Backup Folder"), m_backups.secondFolder(), [this](std::optional<QString> folder) {
            // A cancelled or empty choice keeps the present folder. Passing an empty path on would
            // remove the second folder, which is left to clearSecondFolder().
            if (!folder || folder->isEmpty())
                return;
            m_backups.setSecondFolder(*folder);
            // The label does not follow the service by itself, so it is read again after the
            // change.
            showSettings();
        });
}

void BackupsPanel::clearSecondFolder()
{
    // An empty path means that there is no second folder, and showSettings() then shows "none".
    m_backups.setSecondFolder({});
    showSettings();
}

void BackupsPanel::restoreSelected()
{
    const int row = m_table->currentRow();
    // Checked again although the button is enabled only for a verified row, since the index must
    // fit the list as it is now.
    if (row < 0 || row >= m_listed.size() || !m_listed[row].verified)
        return;
    auto* dialog = new RestoreBackupDialog(m_ctx, m_backups, m_listed[row], this);
    dialog->open();
}

} // namespace velmo
