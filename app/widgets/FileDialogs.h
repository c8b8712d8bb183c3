#pragma once

#include "context/Dialogs.h"

#include <QStringList>

namespace velmo {

// The program's file pickers and questions: the platform's file dialog and the program's own
// question card, opened window-modal and answered asynchronously, so the event loop (and every
// countdown) keeps running while they are open.
class FileDialogs final : public Dialogs {
public:
    void pickFile(QWidget* parent, FileKind kind, std::function<void(std::optional<QString>)> done) override;
    void pickSaveFile(QWidget* parent, const QString& title, const QString& suggestedPath,
        const QStringList& nameFilters, std::function<void(std::optional<QString>)> done) override;
    void pickFolder(QWidget* parent, const QString& title, const QString& startFolder,
        std::function<void(std::optional<QString>)> done) override;
    // A card with the text, the confirming button and "Cancel" (object name "confirmQuestion");
    // a click outside it is "Cancel".
    void confirm(QWidget* parent, const QString& title, const QString& text, const QString& confirmText,
        std::function<void(bool)> done) override;

    // The name filters offered for `kind`: audio offers aac, midi, mp3, ogg and wav files; images
    // every format the installed image readers can read.
    static QStringList nameFilters(FileKind kind);
};

} // namespace velmo
