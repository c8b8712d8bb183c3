#include "FileDialogs.h"

#include <QFileDialog>
#include <QImageReader>
#include <QPointer>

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

} // namespace velmo
