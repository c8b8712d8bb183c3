/*
 * Converts the stored text of portions into a list of microsecond counts and back. parse() splits
 * the text at commas, trims JSON blanks from each piece and reads it as a strict JSON integer;
 * text() joins the same integers again, and portions() builds DateTime values from them on
 * request. One bad piece fails the whole parse, so a caller never gets a partial list.
 */
#include "PortionList.h"

namespace velmo {
namespace {

bool isJsonBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// A JSON integer: an optional minus, then 0 or a digit string without a leading zero.
std::optional<qint64> jsonInteger(QStringView token)
{
    QStringView digits = token;
    if (digits.startsWith(QLatin1Char('-')))
        digits = digits.mid(1);
    // Refuses "", "-" and "007" but accepts "0"; toLongLong alone would let the leading zeros
    // through.
    if (digits.isEmpty() || (digits.size() > 1 && digits.front() == QLatin1Char('0')))
        return std::nullopt;
    for (QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qint64 value = token.toLongLong(&ok);
    // Only digits get this far, so a failure here means the number does not fit in 64 bits.
    if (!ok)
        return std::nullopt;
    return value;
}

QStringView trimmedJson(QStringView s)
{
    while (!s.isEmpty() && isJsonBlank(s.front()))
        s = s.mid(1);
    while (!s.isEmpty() && isJsonBlank(s.back()))
        s.chop(1);
    return s;
}

} // namespace

Result<PortionList> PortionList::parse(const QString& text)
{
    PortionList list;
    // Splitting blank text would give one empty piece, which jsonInteger refuses; "1,,2" fails for
    // that reason.
    if (trimmedJson(text).isEmpty())
        return list;
    const auto bad = [&] {
        return Result<PortionList>::failure(QStringLiteral("The purchased time list \"%1\" cannot be read.").arg(text));
    };
    for (QStringView part : QStringView(text).split(QLatin1Char(','))) {
        const std::optional<qint64> value = jsonInteger(trimmedJson(part));
        if (!value)
            return bad();
        list.m_entries.append(*value);
    }
    return list;
}

PortionList PortionList::of(DateTime portion)
{
    PortionList list;
    list.append(portion);
    return list;
}

QList<DateTime> PortionList::portions() const
{
    QList<DateTime> out;
    out.reserve(m_entries.size());
    for (qint64 us : m_entries)
        out.append(DateTime::fromMicroseconds(us));
    return out;
}

QString PortionList::text() const
{
    QStringList parts;
    parts.reserve(m_entries.size());
    for (qint64 us : m_entries)
        parts.append(QString::number(us));
    return parts.join(QLatin1Char(','));
}

} // namespace velmo
