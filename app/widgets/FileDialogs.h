#pragma once

#include "context/Dialogs.h"

#include <QStringList>

namespace velmo {

// The program's file pickers: the platform's file dialog, opened window-modal and answered
// asynchronously, so the event loop (and every countdown) keeps running while it is open.
class FileDialogs final : public Dialogs {
public:
    void pickFile(QWidget* parent, FileKind kind, std::function<void(std::optional<QString>)> done) override;

    // The name filters offered for `kind`: audio offers aac, midi, mp3, ogg and wav files; images
    // every format the installed image readers can read.
    static QStringList nameFilters(FileKind kind);
};

} // namespace velmo
