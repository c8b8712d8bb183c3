#pragma once

#include <QString>

#include <optional>

namespace velmo {

// The shortest decimal text that reads back as the same double, with ".0" for whole numbers:
// 25 -> "25.0", 0.1 + 0.2 -> "0.30000000000000004". Money and prices are stored in this form.
QString decimalText(double value);

// Reads a decimal number written as text ("12", "12.5", " 3.0 ", "-1e3"); nothing when the text is
// not a number.
std::optional<double> parseDecimal(const QString& text);

} // namespace velmo
