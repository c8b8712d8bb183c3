/*
 * Leads the user from a version query to a running installer. A query ends in one of two plain
 * notices or in an UpdateDialog that keeps its own copy of the offer. The dialog starts an
 * UpdateDownload, follows its signals, and passes the installer path with the downloaded manifest
 * to installUpdate. What its buttons and progress widgets show is derived in updateButtons from
 * the download pointer and two flags, so that method has to run after a change to one of them.
 */
#include "UpdateDialogs.h"

#include "BuildSettings.h"
#include "UpdateInstall.h"
#include "cloud/DocumentEndpoint.h"
#include "context/AppContext.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmo {

namespace {

// A dialog with one line of text, closed by a click outside it.
void showNotice(QWidget* page, const QString& title, const QString& text, const QString& objectName)
{
    auto* dialog = new BarrierDialog(page, title);
    dialog->setObjectName(objectName);
    // open() returns at once and no pointer to the dialog is kept, so closing has to free it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* label = new QLabel(text, dialog->card());
    label->setObjectName(QStringLiteral("updateMessage"));
    // Plain text stops Qt from guessing at markup and keeps the line break in the latest-version
    // notice.
    label->setTextFormat(Qt::PlainText);
    dialog->body()->addWidget(label);
    dialog->open();
}

QString versionText(const DocumentValue& version)
{
    if (version.isInteger())
        return QString::number(version.toInteger());
    // Fifteen significant digits hide binary rounding: 2.3 reads "2.3", not "2.2999999999999998".
    if (version.isDouble())
        return QString::number(version.toDouble(), 'g', 15);
    return version.toText();
}

} // namespace

// The parameter hides the helper function of the same name in here. The context is captured as a
// bare pointer, so it must outlive the query.
void checkForUpdate(AppContext& ctx, QWidget* page, const QString& versionText)
{
    findNewerVersion(ctx.documents(), versionText, page,
                     [ctx = &ctx, page = QPointer<QWidget>(page), versionText](Result<std::optional<VersionOffer>> found) {
        // The page can be destroyed while the query runs; the guarded pointer is then null and the
        // answer is dropped.
        if (!page)
            return;
        // The outer result tells whether the query worked, the inner optional whether there is an
        // offer. The order matters: the optional may be read only after success.
        if (!found) {
            showNotice(page, QStringLiteral("Update Failed"), QStringLiteral("No Internet Access"),
                       QStringLiteral("updateFailedDialog"));
        } else if (!found->has_value()) {
            showNotice(page, QStringLiteral("Update PELK"),
                       QStringLiteral("Running The Latest Version\nVersion ") + versionText,
                       QStringLiteral("latestVersionDialog"));
        } else {
            auto* dialog = new UpdateDialog(*ctx, **found, UpdateDialog::defaultOptions(), page);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->open();
        }
    });
}

UpdateDialog::Options UpdateDialog::defaultOptions()
{
    Options options;
    options.installerPath = installerPath();
    options.publisherKey = QByteArray(build::kPublisherKey);
    // The local setup serves its installers without TLS; the real cloud's must come over https.
    options.allowPlainHttp = !DocumentEndpoint::fromEnvironment().secure;
    return options;
}

// The options are moved into the member, so the body must read m_options and not the emptied
// parameter.
UpdateDialog::UpdateDialog(AppContext& ctx, const VersionOffer& offer, Options options, QWidget* parent)
    : BarrierDialog(parent, QStringLiteral("Update to Version ") + versionText(offer.version), false)
    , m_ctx(ctx)
    , m_offer(offer)
    , m_options(std::move(options))
    , m_versionText(versionText(offer.version))
{
    // Settled once here, so that the download writes and the installation checks the same file.
    if (m_options.installerPath.isEmpty())
        m_options.installerPath = installerPath();
    setObjectName(QStringLiteral("updateDialog"));
    auto* scroll = new QScrollArea(card());
    scroll->setObjectName(QStringLiteral("changelog"));
    // Lets the column follow the viewport's width, which the wrapped lines below need.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* lines = new QWidget(scroll);
    auto* column = new QVBoxLayout(lines);
    for (const QString& line : offer.changelog) {
        auto* row = new QLabel(QStringLiteral("•  ") + line, lines);
        row->setTextFormat(Qt::PlainText);
        row->setWordWrap(true);
        column->addWidget(row);
    }
    // Takes up spare height, so a short log stays at the top.
    column->addStretch(1);
    scroll->setWidget(lines);
    body()->addWidget(scroll, 1);

    // Starts as "0.00%", hidden with the bar until a download exists.
    m_percent = new QLabel(progressText(0), card());
    m_percent->setObjectName(QStringLiteral("updateProgressText"));
    m_percent->setVisible(false);
    body()->addWidget(m_percent);
    m_bar = new QProgressBar(card());
    m_bar->setObjectName(QStringLiteral("updateProgress"));
    m_bar->setTextVisible(false);
    m_bar->setRange(0, 0); // indeterminate until a share is known
    m_bar->setVisible(false);
    body()->addWidget(m_bar);

    m_install = addButton(QStringLiteral("installButton"), QStringLiteral("Install"));
    m_update = addButton(QStringLiteral("updateButton"), QStringLiteral("Update"));
    m_cancel = addButton(QStringLiteral("cancelButton"), QStringLiteral("Cancel"));
    connect(m_update, &QPushButton::clicked, this, &UpdateDialog::startDownload);
    connect(m_install, &QPushButton::clicked, this, &UpdateDialog::install);
    // Cancelling a running download emits finished inside the call, so updateButtons runs once
    // more before the dialog closes. On an ended download cancel() does nothing.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        // Also withdraws an "Install" whose check is still running: the installer does not start.
        m_cancelled = true;
        if (m_download)
            m_download->cancel();
        finish(QDialog::Rejected);
    });
    updateButtons();
}

// The pointer is never reset, so the progress widgets stay visible after the download has ended.
// ended() does not tell success from failure; whether the file may start is decided by the check
// in installUpdate.
void UpdateDialog::updateButtons()
{
    const bool downloading = m_download != nullptr;
    m_update->setVisible(!downloading);
    m_install->setVisible(downloading && m_download->ended());
    m_install->setEnabled(!m_installing);
    // Once the installer has started there is nothing left to cancel: the program is ending.
    m_cancel->setEnabled(!m_started);
    m_percent->setVisible(downloading);
    m_bar->setVisible(downloading);
}

// A dialog makes one download at most: once the pointer is set, later calls return at once.
void UpdateDialog::startDownload()
{
    if (m_download)
        return;
    UpdateDownload::Options download;
    download.url = QUrl(m_offer.url);
    // A double, because the manifest's version is compared with it as one.
    download.version = m_offer.version.toDouble();
    download.publisherKey = m_options.publisherKey;
    download.installerPath = m_options.installerPath;
    download.allowPlainHttp = m_options.allowPlainHttp;
    // The dialog owns the download, whose destructor cancels it if it is still running.
    m_download = new UpdateDownload(m_ctx, download, this);
    titleLabel()->setText(QStringLiteral("Updating to Version ") + m_versionText);
    connect(m_download, &UpdateDownload::progressChanged, this, &UpdateDialog::showProgress);
    connect(m_download, &UpdateDownload::finished, this, [this] { updateButtons(); });
    updateButtons();
    // Comes after the connections and the button update, so that no signal is missed and the bar
    // is already showing. It stays indeterminate while the manifest and signature are fetched, as
    // those steps report no progress.
    m_download->start();
}

void UpdateDialog::showProgress(double progress)
{
    m_percent->setText(progressText(progress));
    if (progress <= 0) {
        m_bar->setRange(0, 0);
        return;
    }
    m_bar->setRange(0, 10000);
    // Ten thousand steps match the text's two decimals: 0.4527 gives 4527 beside "45.27%". Adding
    // 0.5 rounds, where int() alone would cut 4526.9999 down to 4526.
    m_bar->setValue(int(progress * 10000.0 + 0.5));
    const bool complete = progress >= 1.0;
    // The property remembers the last state, so the style sheet is set only when it changes and
    // not on each progress signal. Unset, it reads as false.
    if (m_bar->property("complete").toBool() != complete) {
        m_bar->setProperty("complete", complete);
        // Green once the whole installer is here.
        m_bar->setStyleSheet(complete ? QStringLiteral("QProgressBar::chunk { background: #43a047; }") : QString());
    }
}

// The flag is set before the check begins, so a second click cannot start another one while the
// worker thread is busy.
void UpdateDialog::install()
{
    if (m_installing || m_cancelled)
        return;
    m_installing = true;
    updateButtons();
    InstallCheck check;
    check.installer = m_options.installerPath;
    if (m_download)
        check.manifest = m_download->manifest();
    check.publisherKey = m_options.publisherKey;
    check.version = m_offer.version.toDouble();
    // Both callbacks run on the UI thread, and neither is called once the dialog is destroyed, so
    // capturing `this` holds. The first is asked after the check and just before the start, which
    // is why a late "Cancel" still counts.
    installUpdate(m_ctx, std::move(check), this, [this] { return !m_cancelled; }, [this](Status started) {
        // Once started, the program ends shortly: the buttons stay off.
        m_installing = started.ok();
        // A failure clears both flags, so "Install" can be pressed again.
        m_started = started.ok();
        updateButtons();
        // After a "Cancel" the failure is expected, so it raises no toast.
        if (!started && !m_cancelled) {
            qWarning("The update was not installed: %s", qUtf8Printable(started.error()));
            m_ctx.showErrorToast(this, QStringLiteral("Update Failed"));
        }
    });
}

} // namespace velmo
