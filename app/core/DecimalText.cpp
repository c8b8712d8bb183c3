#include "DecimalText.h"

#include <array>
#include <charconv>
#include <cmath>

namespace velmo {

QString decimalText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    std::array<char, 64> buf{};
    const double magnitude = std::fabs(value);
    // Plain notation in the usual range, exponent notation for very large or very small numbers.
    const bool plain = magnitude == 0.0 || (magnitude >= 1e-6 && magnitude < 1e21);
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value,
                                   plain ? std::chars_format::fixed : std::chars_format::scientific);
    QString text = QString::fromLatin1(buf.data(), int(res.ptr - buf.data()));
    if (plain) {
        if (!text.contains(QLatin1Char('.')))
            text += QStringLiteral(".0");
        if (text == QStringLiteral("-0.0") && !std::signbit(value))
            text = QStringLiteral("0.0");
    } else {
        // "1e+21" and "1.5e-7": a signed exponent without leading zeros, as the stored texts have it.
        const qsizetype e = text.indexOf(QLatin1Char('e'));
        if (e >= 0) {
            QString exponent = text.mid(e + 1);
            const QChar sign = exponent.startsWith(QLatin1Char('-')) ? QLatin1Char('-') : QLatin1Char('+');
            if (exponent.startsWith(QLatin1Char('-')) || exponent.startsWith(QLatin1Char('+')))
                exponent.remove(0, 1);
            while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0')))
                exponent.remove(0, 1);
            text = text.left(e + 1) + sign + exponent;
        }
    }
    return text;
}

std::optional<double> parseDecimal(const QString& text)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    if (bytes.isEmpty())
        return std::nullopt;
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    if (*begin == '+')
        ++begin;
    // Only plain decimal numbers: "nan" and "inf" are not amounts of money.
    for (const char* c = begin; c != end; ++c)
        if (!((*c >= '0' && *c <= '9') || *c == '.' || *c == '-' || *c == '+' || *c == 'e' || *c == 'E'))
            return std::nullopt;
    double value = 0;
    const auto res = std::from_chars(begin, end, value);
    if (res.ec != std::errc() || res.ptr != end)
        return std::nullopt;
    return value;
}

} // namespace velmo
