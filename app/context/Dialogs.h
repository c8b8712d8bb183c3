#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace velmo {

// The kinds of file the program asks the user for.
enum class FileKind { Audio, Image };

// The questions the program asks through the platform's own dialogs. Kept behind an interface so
// that tests answer them in advance instead of facing a dialog they cannot click.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Asks for one file of `kind` over the window that holds `parent`. `done` gets the chosen
    // file's full path, or nothing when the user cancelled; it is not called when `parent` went.
    virtual void pickFile(QWidget* parent, FileKind kind, std::function<void(std::optional<QString>)> done) = 0;
    // Asks where to write a new file, titled `title`, starting at `suggestedPath` (a folder and a
    // file name) and offering `nameFilters` ("CSV files (*.csv)"). `done` gets the chosen path, or
    // nothing when the user cancelled; it is not called when `parent` went.
    virtual void pickSaveFile(QWidget* parent, const QString& title, const QString& suggestedPath,
        const QStringList& nameFilters, std::function<void(std::optional<QString>)> done)
        = 0;
    // Asks for an existing folder, titled `title`, starting at `startFolder`. `done` gets the
    // chosen folder, or nothing when the user cancelled; it is not called when `parent` went.
    virtual void pickFolder(QWidget* parent, const QString& title, const QString& startFolder,
        std::function<void(std::optional<QString>)> done)
        = 0;
    // Asks a yes-or-no question titled `title` over the window that holds `parent`; `confirmText`
    // names the button that says yes. `done` gets whether it was said; it is not called when
    // `parent` went.
    virtual void confirm(QWidget* parent, const QString& title, const QString& text, const QString& confirmText,
        std::function<void(bool)> done)
        = 0;
};

} // namespace velmo
