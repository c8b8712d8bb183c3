/*
 * Builds the file, save and folder pickers and a yes-or-no card, each of which returns to its
 * caller at once and reports later through a callback. The three pickers differ only in how they
 * set up a QFileDialog; answerOnce then opens it and turns its signals into a single answer. The
 * card does the same with its own finished signal. In both cases a caller whose parent widget has
 * been destroyed in the meantime gets no answer.
 */
#include "FileDialogs.h"

#include "BarrierDialog.h"

#include <QFileDialog>
#include <QFileInfo>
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
    // The patterns end up in one filter, so formats png and jpg give "Images (*.png *.jpg)".
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    return {QStringLiteral("Images (%1)").arg(patterns.join(QLatin1Char(' ')))};
}

namespace {

// Opens `dialog` window-modal and answers `done` once: the chosen path, or nothing when the dialog
// closes any other way. Nothing is answered when `parent` went meanwhile.
void answerOnce(QFileDialog* dialog, QWidget* parent, std::function<void(std::optional<QString>)> done)
{
    // The dialog frees itself once closed, so nobody has to keep its pointer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Both handlers share this flag: after fileSelected has delivered a path, the finished signal
    // of the same dialog must not add an empty answer.
    auto answered = std::make_shared<bool>(false);
    QPointer<QWidget> owner(parent);
    // A QPointer is null both for a parent that was never given and for one since destroyed; this
    // remembers which, so calls without a parent are still answered.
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

} // namespace

void FileDialogs::pickFile(QWidget* parent, FileKind kind, std::function<void(std::optional<QString>)> done)
{
    auto* dialog = new QFileDialog(parent,
        kind == FileKind::Audio ? QStringLiteral("Choose an alarm sound")
                                : QStringLiteral("Choose a background image"));
    dialog->setObjectName(QStringLiteral("fileDialog"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilters(nameFilters(kind));
    answerOnce(dialog, parent, std::move(done));
}

void FileDialogs::pickSaveFile(QWidget* parent, const QString& title, const QString& suggestedPath,
    const QStringList& nameFilters, std::function<void(std::optional<QString>)> done)
{
    auto* dialog = new QFileDialog(parent, title);
    dialog->setObjectName(QStringLiteral("saveFileDialog"));
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setNameFilters(nameFilters);
    // "/data/report.csv" opens the folder "/data" with "report.csv" filled in, and a typed "notes"
    // becomes "notes.csv".
    const QFileInfo suggested(suggestedPath);
    dialog->setDirectory(suggested.absolutePath());
    dialog->selectFile(suggested.fileName());
    // The filter's suffix is added when the typed name has none.
    const QString suffix = suggested.suffix();
    if (!suffix.isEmpty())
        dialog->setDefaultSuffix(suffix);
    answerOnce(dialog, parent, std::move(done));
}

void FileDialogs::pickFolder(
    QWidget* parent, const QString& title, const QString& startFolder, std::function<void(std::optional<QString>)> done)
{
    auto* dialog = new QFileDialog(parent, title, startFolder);
    dialog->setObjectName(QStringLiteral("folderDialog"));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    answerOnce(dialog, parent, std::move(done));
}

void FileDialogs::confirm(QWidget* parent, const QString& title, const QString& text, const QString& confirmText,
    std::function<void(bool)> done)
{
    // The card is dismissible by default, so Escape or a click outside ends as Rejected and
    // reaches `done` as false.
    auto* dialog = new BarrierDialog(parent, title);
    dialog->setObjectName(QStringLiteral("confirmQuestion"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* label = new QLabel(text, dialog->card());
    label->setObjectName(QStringLiteral("confirmText"));
    // The text may contain names, so characters such as "<" are shown as typed.
    label->setTextFormat(Qt::PlainText);
    label->setAccessibleName(text);
    dialog->body()->addWidget(label);
    QPushButton* cancel = dialog->addButton(QStringLiteral("cancelButton"), QStringLiteral("Cancel"));
    QPushButton* yes = dialog->addButton(QStringLiteral("confirmButton"), confirmText, true);
    // Both buttons only close the card with a result code; the answer itself is given in the
    // finished handler, the one place all ways of closing share.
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
