#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <memory>
#include <variant>

class QDebug;

namespace velmo {

class DocumentValue;
using DocumentArray = QList<DocumentValue>;
// A document's fields, or the entries of a map value, by name.
using DocumentFields = QMap<QString, DocumentValue>;

// One value of a cloud document: null, bool, integer, double, string, timestamp, array or map, and
// the kinds the program never makes but other writers may leave (bytes, a reference to a document, a
// geographical point), kept as they came so that a value read and written back stays the same. A
// plain value type (copies of arrays and maps share their contents until changed, like Qt's
// containers). Timestamps keep microseconds, which QDateTime alone would round to milliseconds.
class DocumentValue {
public:
    enum class Type { Null, Bool, Integer, Double, String, Timestamp, Array, Map, Bytes, Reference, GeoPoint };

    DocumentValue() = default;
    DocumentValue(std::nullptr_t) { } // NOLINT(google-explicit-constructor)
    DocumentValue(bool value) : m_value(value) { } // NOLINT(google-explicit-constructor)
    DocumentValue(int value) : m_value(qint64(value)) { } // NOLINT(google-explicit-constructor)
    DocumentValue(qint64 value) : m_value(value) { } // NOLINT(google-explicit-constructor)
    DocumentValue(double value) : m_value(value) { } // NOLINT(google-explicit-constructor)
    DocumentValue(QString value) : m_value(std::move(value)) { } // NOLINT(google-explicit-constructor)
    DocumentValue(const char*) = delete; // say QStringLiteral: a literal would otherwise become a bool
    // A timestamp (an invalid date-time is null).
    DocumentValue(const QDateTime& value); // NOLINT(google-explicit-constructor)
    DocumentValue(DocumentArray value); // NOLINT(google-explicit-constructor)
    DocumentValue(DocumentFields value); // NOLINT(google-explicit-constructor)

    // A timestamp given in microseconds since 1970-01-01T00:00:00Z.
    static DocumentValue timestamp(qint64 microsecondsSinceEpoch);
    static DocumentValue bytes(QByteArray value);
    // A reference by the document's full name ("projects/P/databases/(default)/documents/hub/UID").
    static DocumentValue reference(QString documentName);
    // A point on the earth, in degrees.
    static DocumentValue geoPoint(double latitude, double longitude);

    Type type() const { return Type(m_value.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isDouble() const { return type() == Type::Double; }
    // An integer or a double.
    bool isNumber() const { return isInteger() || isDouble(); }
    bool isString() const { return type() == Type::String; }
    bool isTimestamp() const { return type() == Type::Timestamp; }
    bool isArray() const { return type() == Type::Array; }
    bool isMap() const { return type() == Type::Map; }
    bool isBytes() const { return type() == Type::Bytes; }
    bool isReference() const { return type() == Type::Reference; }
    bool isGeoPoint() const { return type() == Type::GeoPoint; }

    // Each gives the value when it has that type, else `fallback` (or an empty value).
    bool toBool(bool fallback = false) const;
    qint64 toInteger(qint64 fallback = 0) const; // a double is truncated
    double toDouble(double fallback = 0) const; // an integer converts
    QString toString() const;
    QDateTime toDateTime() const; // UTC, milliseconds
    qint64 toMicroseconds() const; // of a timestamp: since the epoch
    DocumentArray toArray() const;
    DocumentFields toMap() const;
    QByteArray toBytes() const;
    QString toReference() const; // the full document name
    double latitude() const; // of a geographical point, in degrees
    double longitude() const;
    // An entry of a map value; null when absent or not a map.
    DocumentValue value(const QString& key) const;

    // Readable text: null, true, 42, 1.5, "text", 2026-12-16T14:03:07.123456Z, [..], {key: ..},
    // bytes(base64), ref(name), geo(latitude, longitude).
    QString toText() const;

    // To and from QVariant: null, bool, qlonglong, double, QString, QDateTime (milliseconds),
    // QVariantList, QVariantMap (bytes give a QByteArray, a reference its name, a point a map of
    // "latitude" and "longitude", one way only). Other variants (int, float...) convert where the meaning is plain;
    // anything else becomes a string.
    QVariant toVariant() const;
    static DocumentValue fromVariant(const QVariant& variant);

    friend bool operator==(const DocumentValue& a, const DocumentValue& b);
    friend bool operator!=(const DocumentValue& a, const DocumentValue& b) { return !(a == b); }

private:
    struct Micros {
        qint64 value = 0;
    };
    struct Reference {
        QString name;
    };
    struct GeoPoint {
        double latitude = 0;
        double longitude = 0;
    };
    // In the order of Type.
    std::variant<std::monostate, bool, qint64, double, QString, Micros, std::shared_ptr<const DocumentArray>,
        std::shared_ptr<const DocumentFields>, QByteArray, Reference, GeoPoint>
        m_value;
};

// The readable text of every field, in name order: {name: value, ...}.
QString toText(const DocumentFields& fields);

QDebug operator<<(QDebug debug, const DocumentValue& value);

} // namespace velmo
