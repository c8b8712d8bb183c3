#include "UpdateDialogs.h"

#include "context/AppContext.h"

#include <QLabel>
#include <QPointer>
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
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* label = new QLabel(text, dialog->card());
    label->setObjectName(QStringLiteral("updateMessage"));
    label->setTextFormat(Qt::PlainText);
    dialog->body()->addWidget(label);
    dialog->open();
}

QString versionText(const DocumentValue& version)
{
    if (version.isInteger())
        return QString::number(version.toInteger());
    if (version.isDouble())
        return QString::number(version.toDouble(), 'g', 15);
    return version.toText();
}

} // namespace

void checkForUpdate(AppContext& ctx, QWidget* page, const QString& versionText)
{
    findNewerVersion(ctx.documents(), versionText, page,
                     [page = QPointer<QWidget>(page), versionText](Result<std::optional<VersionOffer>> found) {
        if (!page)
            return;
        if (!found) {
            showNotice(page, QStringLiteral("Update Failed"), QStringLiteral("No Internet Access"),
                       QStringLiteral("updateFailedDialog"));
        } else if (!found->has_value()) {
            showNotice(page, QStringLiteral("Update PELK"),
                       QStringLiteral("Running The Latest Version\nVersion ") + versionText,
                       QStringLiteral("latestVersionDialog"));
        } else {
            auto* dialog = new UpdateDialog(**found, page);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->open();
        }
    });
}

UpdateDialog::UpdateDialog(const VersionOffer& offer, QWidget* parent)
    : BarrierDialog(parent, QStringLiteral("Update to Version ") + versionText(offer.version), false)
{
    setObjectName(QStringLiteral("updateDialog"));
    auto* scroll = new QScrollArea(card());
    scroll->setObjectName(QStringLiteral("changelog"));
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
    column->addStretch(1);
    scroll->setWidget(lines);
    body()->addWidget(scroll, 1);
    // Downloading and installing from the desk is not built yet: say so rather than offer a button
    // that cannot do its work.
    auto* note = new QLabel(QStringLiteral("Installing updates from the desk is not available yet."), card());
    note->setObjectName(QStringLiteral("updateNote"));
    note->setTextFormat(Qt::PlainText);
    note->setProperty("role", QStringLiteral("muted"));
    body()->addWidget(note);
    QPushButton* cancel = addButton(QStringLiteral("cancelButton"), QStringLiteral("Cancel"));
    connect(cancel, &QPushButton::clicked, this, [this] { finish(QDialog::Rejected); });
}

} // namespace velmo
