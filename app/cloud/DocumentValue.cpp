/*
 * Stores one typed document value in a variant and converts it to readable text, to QVariant and
 * back, and into equality comparisons. Constructors and factories pick the alternative held. The
 * reading methods test for it with std::get_if and give a fallback or empty value when another
 * kind is held, so reading with the wrong type does no harm. The three large switches (text,
 * variant, equality) branch on type(), which is the variant's index, so the enum and the variant's
 * alternatives must stay in the same order. Arrays and maps are handled by recursion.
 */
#include "DocumentValue.h"

#include "core/DecimalText.h"

#include <QDebug>
#include <QTimeZone>

#include <cmath>

namespace velmo {

namespace {

constexpr qint64 kMicrosPerMilli = 1000;

// Rounds toward minus infinity, so that times before 1970 keep a positive sub-millisecond part.
qint64 floorDiv(qint64 a, qint64 b)
{
    // C++ division truncates toward zero, so one is taken off when there is a remainder and the
    // signs differ. With a = -1500 and b = 1000, the quotient -1 becomes -2, while -2000 stays -2.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// Splits the time into whole milliseconds, which QDateTime can format, and the remaining 0 to 999
// microseconds, which are appended as three digits. For -1500 this gives millis = -2 and rest =
// 500, hence 1969-12-31T23:59:59.998500Z. The zero padding matters: a rest of 7 must read 007, or
// the fraction would have the wrong size.
QString timestampText(qint64 micros)
{
    const qint64 millis = floorDiv(micros, kMicrosPerMilli);
    const qint64 rest = micros - millis * kMicrosPerMilli;
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(millis, QTimeZone::utc());
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
        + QStringLiteral("%1Z").arg(rest, 3, 10, QLatin1Char('0'));
}

QString quoted(const QString& text)
{
    QString out = text;
    // Backslashes are doubled before quotes are escaped. In the other order, the backslash put
    // before a quote would itself be doubled.
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

} // namespace

DocumentValue::DocumentValue(const QDateTime& value)
{
    // An invalid date-time leaves m_value at its first alternative, which is null. A valid one is
    // scaled up from milliseconds, so its last three microsecond digits are zero; use timestamp()
    // to keep finer precision.
    if (value.isValid())
        m_value = Micros {value.toMSecsSinceEpoch() * kMicrosPerMilli};
}

// The contents go behind a shared pointer to const: copying a value copies only the pointer, and
// no holder can alter what another sees. The readers dereference this pointer without checking it,
// so an array or map value must be given an object even when it is empty.
DocumentValue::DocumentValue(DocumentArray value) : m_value(std::make_shared<const DocumentArray>(std::move(value))) { }

DocumentValue::DocumentValue(DocumentFields value) : m_value(std::make_shared<const DocumentFields>(std::move(value)))
{
}

DocumentValue DocumentValue::timestamp(qint64 microsecondsSinceEpoch)
{
    DocumentValue v;
    v.m_value = Micros {microsecondsSinceEpoch};
    return v;
}

DocumentValue DocumentValue::bytes(QByteArray value)
{
    DocumentValue v;
    v.m_value = std::move(value);
    return v;
}

DocumentValue DocumentValue::reference(QString documentName)
{
    DocumentValue v;
    v.m_value = Reference {std::move(documentName)};
    return v;
}

DocumentValue DocumentValue::geoPoint(double latitude, double longitude)
{
    DocumentValue v;
    v.m_value = GeoPoint {latitude, longitude};
    return v;
}

bool DocumentValue::toBool(bool fallback) const
{
    const bool* b = std::get_if<bool>(&m_value);
    return b ? *b : fallback;
}

// Doubles are cut toward zero, so 2.9 gives 2 and -2.9 gives -2. NaN and the infinities have no
// integer form and give the fallback.
qint64 DocumentValue::toInteger(qint64 fallback) const
{
    if (const qint64* i = std::get_if<qint64>(&m_value))
        return *i;
    if (const double* d = std::get_if<double>(&m_value); d && std::isfinite(*d))
        return qint64(*d);
    return fallback;
}

// Integers beyond 2^53 in magnitude may lose their lowest digits here, as a double cannot hold all
// of them.
double DocumentValue::toDouble(double fallback) const
{
    if (const double* d = std::get_if<double>(&m_value))
        return *d;
    if (const qint64* i = std::get_if<qint64>(&m_value))
        return double(*i);
    return fallback;
}

QString DocumentValue::toString() const
{
    const QString* s = std::get_if<QString>(&m_value);
    return s ? *s : QString();
}

QDateTime DocumentValue::toDateTime() const
{
    const Micros* m = std::get_if<Micros>(&m_value);
    // Floor division gives the same millisecond that timestampText() prints, also before 1970. The
    // microseconds below it are dropped.
    return m ? QDateTime::fromMSecsSinceEpoch(floorDiv(m->value, kMicrosPerMilli), QTimeZone::utc()) : QDateTime();
}

qint64 DocumentValue::toMicroseconds() const
{
    const Micros* m = std::get_if<Micros>(&m_value);
    return m ? m->value : 0;
}

DocumentArray DocumentValue::toArray() const
{
    const auto* a = std::get_if<std::shared_ptr<const DocumentArray>>(&m_value);
    return a ? **a : DocumentArray();
}

DocumentFields DocumentValue::toMap() const
{
    const auto* m = std::get_if<std::shared_ptr<const DocumentFields>>(&m_value);
    return m ? **m : DocumentFields();
}

QByteArray DocumentValue::toBytes() const
{
    const QByteArray* b = std::get_if<QByteArray>(&m_value);
    return b ? *b : QByteArray();
}

QString DocumentValue::toReference() const
{
    const Reference* r = std::get_if<Reference>(&m_value);
    return r ? r->name : QString();
}

double DocumentValue::latitude() const
{
    const GeoPoint* g = std::get_if<GeoPoint>(&m_value);
    return g ? g->latitude : 0;
}

double DocumentValue::longitude() const
{
    const GeoPoint* g = std::get_if<GeoPoint>(&m_value);
    return g ? g->longitude : 0;
}

// Because a missing key or a value that is not a map gives null, lookups can be chained through
// nested maps without testing each level.
DocumentValue DocumentValue::value(const QString& key) const
{
    const auto* m = std::get_if<std::shared_ptr<const DocumentFields>>(&m_value);
    return m ? (*m)->value(key) : DocumentValue();
}

QString DocumentValue::toText() const
{
    switch (type()) {
    case Type::Null:
        return QStringLiteral("null");
    case Type::Bool:
        return toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Type::Integer:
        return QString::number(toInteger());
    case Type::Double:
        return decimalText(toDouble());
    case Type::String:
        return quoted(toString());
    case Type::Timestamp:
        return timestampText(toMicroseconds());
    case Type::Array: {
        QStringList parts;
        // Reads the shared array in place, where toArray() would return a list of its own.
        // std::get cannot throw here because the case has already fixed the type.
        for (const DocumentValue& v : *std::get<std::shared_ptr<const DocumentArray>>(m_value))
            parts.append(v.toText());
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case Type::Map:
        // The namespace is spelled out because the member toText() hides the free function of the
        // same name.
        return velmo::toText(*std::get<std::shared_ptr<const DocumentFields>>(m_value));
    case Type::Bytes:
        return QStringLiteral("bytes(") + QString::fromLatin1(toBytes().toBase64()) + QLatin1Char(')');
    case Type::Reference:
        return QStringLiteral("ref(") + toReference() + QLatin1Char(')');
    case Type::GeoPoint:
        return QStringLiteral("geo(%1, %2)").arg(decimalText(latitude()), decimalText(longitude()));
    }
    return QString();
}

// QMap iterates in key order, so equal fields give equal text whatever order they were inserted
// in. Keys are written as they are, without the quoting and escaping that string values get.
QString toText(const DocumentFields& fields)
{
    QStringList parts;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        parts.append(it.key() + QStringLiteral(": ") + it.value().toText());
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

QVariant DocumentValue::toVariant() const
{
    switch (type()) {
    case Type::Null:
        return QVariant();
    case Type::Bool:
        return toBool();
    case Type::Integer:
        return qlonglong(toInteger());
    case Type::Double:
        return toDouble();
    case Type::String:
        return toString();
    case Type::Timestamp:
        return toDateTime();
    case Type::Array: {
        QVariantList list;
        for (const DocumentValue& v : *std::get<std::shared_ptr<const DocumentArray>>(m_value))
            list.append(v.toVariant());
        return list;
    }
    case Type::Map: {
        QVariantMap map;
        const DocumentFields& fields = *std::get<std::shared_ptr<const DocumentFields>>(m_value);
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            map.insert(it.key(), it.value().toVariant());
        return map;
    }
    case Type::Bytes:
        return toBytes();
    case Type::Reference:
        return toReference();
    case Type::GeoPoint:
        return QVariantMap {{QStringLiteral("latitude"), latitude()}, {QStringLiteral("longitude"), longitude()}};
    }
    return QVariant();
}

DocumentValue DocumentValue::fromVariant(const QVariant& variant)
{
    if (!variant.isValid() || variant.isNull())
        return DocumentValue();
    // Integer types whose whole range fits qint64 are listed together. An unsigned 64-bit integer
    // is not among them, so it reaches the default and becomes its decimal text.
    switch (variant.typeId()) {
    case QMetaType::Bool:
        return variant.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
        return qint64(variant.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return variant.toDouble();
    case QMetaType::QDateTime:
        return DocumentValue(variant.toDateTime());
    case QMetaType::QVariantList: {
        DocumentArray array;
        // Each element is converted on its own, so a list may mix types, and an invalid element
        // becomes a null entry that keeps its position.
        for (const QVariant& v : variant.toList())
            array.append(fromVariant(v));
        return array;
    }
    case QMetaType::QVariantMap: {
        DocumentFields fields;
        const QVariantMap map = variant.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            fields.insert(it.key(), fromVariant(it.value()));
        return fields;
    }
    default:
        return variant.toString();
    }
}

bool operator==(const DocumentValue& a, const DocumentValue& b)
{
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case DocumentValue::Type::Null:
        return true;
    case DocumentValue::Type::Bool:
        return a.toBool() == b.toBool();
    case DocumentValue::Type::Integer:
        return a.toInteger() == b.toInteger();
    case DocumentValue::Type::Double: {
        // Two NaNs read from the same document are the same value.
        const double x = a.toDouble(), y = b.toDouble();
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    case DocumentValue::Type::String:
        return a.toString() == b.toString();
    case DocumentValue::Type::Timestamp:
        return a.toMicroseconds() == b.toMicroseconds();
    case DocumentValue::Type::Array:
        // The lists are compared, not the pointers, so two arrays built separately are equal when
        // their elements are. Elements come back through this operator, which applies the type and
        // NaN rules at every depth.
        return *std::get<std::shared_ptr<const DocumentArray>>(a.m_value)
            == *std::get<std::shared_ptr<const DocumentArray>>(b.m_value);
    case DocumentValue::Type::Map:
        return *std::get<std::shared_ptr<const DocumentFields>>(a.m_value)
            == *std::get<std::shared_ptr<const DocumentFields>>(b.m_value);
    case DocumentValue::Type::Bytes:
        return a.toBytes() == b.toBytes();
    case DocumentValue::Type::Reference:
        return a.toReference() == b.toReference();
    case DocumentValue::Type::GeoPoint:
        return a.latitude() == b.latitude() && a.longitude() == b.longitude();
    }
    return false;
}

QDebug operator<<(QDebug debug, const DocumentValue& value)
{
    QDebugStateSaver saver(debug);
    // Without noquote() QDebug would put the text in quotes and escape it a second time. The saver
    // restores the stream's settings for whatever is printed next.
    debug.noquote() << value.toText();
    return debug;
}

} // namespace velmo
