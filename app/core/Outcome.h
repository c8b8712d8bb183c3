#pragma once

#include <QString>

namespace velmo {

// What a catalogue or admin action ended with: the toast to raise (none when the message is empty)
// and whether the dialog that asked for it closes. Operations decide both, so the rules of each
// dialog are tested without a window.
struct Outcome {
    enum class Kind { Success, Error };

    Kind kind = Kind::Success;
    QString message;
    bool closeDialog = true;

    static Outcome success(QString text, bool close = true) { return {Kind::Success, std::move(text), close}; }
    static Outcome error(QString text, bool close = false) { return {Kind::Error, std::move(text), close}; }

    bool ok() const { return kind == Kind::Success; }
};

} // namespace velmo
