#pragma once

#include <QString>

class QLineEdit;

namespace velmo {

// Money typed into a price field: the longest prefix of the text made of optional digits, an
// optional point and at most two more digits. "12.345" -> "12.34", "abc" -> "", ".5" -> ".5".
QString filterAmount(const QString& text);

// Keeps a field's text filtered after every edit.
void installAmountFilter(QLineEdit* field);

} // namespace velmo
