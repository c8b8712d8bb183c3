#pragma once

#include "context/Dialogs.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace velmo::test {

// File pickers and questions answered in advance: each question takes the next answer (a path, or
// nothing for a cancelled dialog; yes or no); file, save and folder pickers share one queue of
// paths. With no answer left a question is cancelled (no). Records what was asked.
class ScriptedDialogs final : public Dialogs {
public:
    void pickFile(QWidget*, FileKind kind, std::function<void(std::optional<QString>)> done) override
    {
        asked << kind;
        done(answers.isEmpty() ? std::nullopt : answers.takeFirst());
    }

    void pickSaveFile(QWidget*, const QString& title, const QString& suggestedPath, const QStringList&,
        std::function<void(std::optional<QString>)> done) override
    {
        saveTitles << title;
        suggestedPaths << suggestedPath;
        done(answers.isEmpty() ? std::nullopt : answers.takeFirst());
    }

    void pickFolder(
        QWidget*, const QString& title, const QString&, std::function<void(std::optional<QString>)> done) override
    {
        folderTitles << title;
        done(answers.isEmpty() ? std::nullopt : answers.takeFirst());
    }

    void confirm(QWidget*, const QString&, const QString& text, const QString&, std::function<void(bool)> done) override
    {
        questions << text;
        done(!confirmations.isEmpty() && confirmations.takeFirst());
    }

    QList<std::optional<QString>> answers;
    QList<FileKind> asked;
    QStringList saveTitles;
    QStringList suggestedPaths;
    QStringList folderTitles;
    QList<bool> confirmations;
    QStringList questions;
};

} // namespace velmo::test
