#pragma once

#include <QLineEdit>

namespace velmo {

// The search field above a list: its hint is its accessible name, with a button that clears it.
// Lists follow textChanged.
class SearchField final : public QLineEdit {
    Q_OBJECT
public:
    SearchField(const QString& hint, QWidget* parent = nullptr);
};

} // namespace velmo
