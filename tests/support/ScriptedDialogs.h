#pragma once

#include "context/Dialogs.h"

#include <QList>

#include <optional>

namespace velmo::test {

// File pickers answered in advance: each question takes the next answer (a path, or nothing for a
// cancelled dialog); with no answer left it is cancelled. Records the kinds asked for.
class ScriptedDialogs final : public Dialogs {
public:
    void pickFile(QWidget*, FileKind kind, std::function<void(std::optional<QString>)> done) override
    {
        asked << kind;
        done(answers.isEmpty() ? std::nullopt : answers.takeFirst());
    }

    QList<std::optional<QString>> answers;
    QList<FileKind> asked;
};

} // namespace velmo::test
