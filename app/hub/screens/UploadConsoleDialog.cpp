/*
 * Sends the console list to the cloud in two steps. Once the dialog is first shown, prepare()
 * reads the list into m_plan and enables the button; each press then sends that same plan through
 * upload(). The status label carries the outcome.
 */
#include "UploadConsoleDialog.h"

#include "context/AppContext.h"
#include "prefs/ConsoleUploadMark.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace velmo {

UploadConsoleDialog::UploadConsoleDialog(AppContext& ctx, QWidget* parent)
    : FormDialog(ctx, QStringLiteral("Upload Console"), parent), m_upload(ctx), m_status(new QLabel(card()))
{
    setObjectName(QStringLiteral("uploadConsoleDialog"));
    m_status->setObjectName(QStringLiteral("uploadStatus"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    body()->addWidget(m_status);
    setStatus(QStringLiteral("Uploading Consoles to the cloud"));
    m_send = addButton(QStringLiteral("uploadButton"), QStringLiteral("Upload Console"), true);
    // Until the console list is read there is nothing to send: an empty list would empty the board.
    m_send->setEnabled(false);
    connect(m_send, &QPushButton::clicked, this, &UploadConsoleDialog::upload);
    addCancelButton();
}

QString UploadConsoleDialog::status() const { return m_status->text(); }

void UploadConsoleDialog::setStatus(const QString& text)
{
    m_status->setText(text);
    // The accessible name is kept equal to the text, so assistive tools get the new status too.
    m_status->setAccessibleName(text);
}

void UploadConsoleDialog::showEvent(QShowEvent* event)
{
    FormDialog::showEvent(event);
    if (!m_prepared) {
        m_prepared = true;
        // The zero timer lets the show event finish before the list is read; m_prepared keeps a
        // later show from reading it again.
        QTimer::singleShot(0, this, &UploadConsoleDialog::prepare);
    }
}

void UploadConsoleDialog::prepare()
{
    // This only changes the status text: a list already uploaded can be sent again.
    if (consoleListUploaded(m_ctx.prefs(), m_ctx.account()))
        setStatus(QStringLiteral("Console is already uploaded"));
    const Result<ConsoleUploadPlan> plan = m_upload.plan();
    // On failure the button stays disabled, because m_plan was never filled.
    if (!plan) {
        m_ctx.showErrorToast(this, QStringLiteral("The consoles could not be read: ") + plan.error());
        return;
    }
    m_plan = *plan;
    m_send->setEnabled(true);
}

void UploadConsoleDialog::upload()
{
    if (!m_send->isEnabled())
        return;
    m_upload.upload(m_plan, this, [this](Status written) {
        setStatus(written ? QStringLiteral("Successful Uploaded") : QStringLiteral("Failed To Uploaded"));
    });
}

} // namespace velmo
