#include "FileDialogs.h"

#include "BarrierDialog.h"

#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace velmo {

QStringList FileDialogs::nameFilters(FileKind kind)
{
    if (kind == FileKind::Audio)
        return {QStringLiteral("Audio (*.aac *.mid *.midi *.mp3 *.ogg *.wav)")};
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    return {QStringLiteral("Images (%1)").arg(patterns.join(QLatin1Char(' ')))};
}

void FileDialogs::pickFile(QWidget* parent, FileKind kind, std::function<void(std::optional<QString>)> done)
{
    auto* dialog = new QFileDialog(parent,
        kind == FileKind::Audio ? QStringLiteral("Choose an alarm sound")
                                : QStringLiteral("Choose a background image"));
    dialog->setObjectName(QStringLiteral("fileDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilters(nameFilters(kind));
    // Answered once: a chosen file, or nothing when the dialog closes any other way.
    auto answered = std::make_shared<bool>(false);
    QPointer<QWidget> owner(parent);
    const bool orphan = parent == nullptr;
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [done, answered, owner, orphan](const QString& path) {
        *answered = true;
        if (owner || orphan)
            done(path);
    });
    QObject::connect(dialog, &QDialog::finished, dialog, [done, answered, owner, orphan](int) {
        if (*answered)
            return;
        *answered = true;
        if (owner || orphan)
            done(std::nullopt);
    });
    dialog->open();
}

void FileDialogs::confirm(QWidget* parent, const QString& title, const QString& text, const QString& confirmText,
    std::function<void(bool)> done)
{
    auto* dialog = new BarrierDialog(parent, title);
    dialog->setObjectName(QStringLiteral("confirmQuestion"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* label = new QLabel(text, dialog->card());
    label->setObjectName(QStringLiteral("confirmText"));
    label->setTextFormat(Qt::PlainText);
    label->setAccessibleName(text);
    dialog->body()->addWidget(label);
    QPushButton* cancel = dialog->addButton(QStringLiteral("cancelButton"), QStringLiteral("Cancel"));
    QPushButton* yes = dialog->addButton(QStringLiteral("confirmButton"), confirmText, true);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->finish(QDialog::Rejected); });
    QObject::connect(yes, &QPushButton::clicked, dialog, [dialog] { dialog->finish(QDialog::Accepted); });
    // Answered once, after the card closed, whichever way it closed.
    QPointer<QWidget> owner(parent);
    const bool orphan = parent == nullptr;
    QObject::connect(dialog, &QDialog::finished, dialog, [done, owner, orphan](int result) {
        if (owner || orphan)
            done(result == QDialog::Accepted);
    });
    dialog->open();
}

} // namespace velmo
