#pragma once

#include "widgets/NamePicker.h"

#include <optional>

namespace velmo {

class LocalDatabase;

// Offers the consoles with one status ("Free" unless the caller names another), optionally of one
// console type only, by name. Read once when built; not live. Shared with the play dialogs.
class ConsolePicker final : public NamePicker {
    Q_OBJECT
public:
    ConsolePicker(LocalDatabase& db, SelectionHolder& holder, const QString& status = QStringLiteral("Free"),
                  const std::optional<QString>& consoleType = std::nullopt, QWidget* parent = nullptr);
};

// Offers the console types (not the seed type "Default"), in stored order.
class ConsoleTypeDropdown final : public NamePicker {
    Q_OBJECT
public:
    ConsoleTypeDropdown(LocalDatabase& db, SelectionHolder& holder, QWidget* parent = nullptr);
};

} // namespace velmo
