/*
 * Maps the fields of in-memory rows to SQL values, display text and JSON. A row type lists its
 * columns as Field entries in kFields; forEachField() walks that list, and each member's type
 * selects the FieldTraits specialisation that converts it. The general template is only declared,
 * so using a field type without a specialisation fails to compile. In each specialisation
 * fromSql() gives nothing for an SQL NULL, which leaves the caller to choose a default.
 */
#pragma once

#include "Sqlite.h"
#include "core/DateTime.h"
#include "core/DecimalText.h"

#include <QHashFunctions>
#include <QJsonValue>

#include <optional>
#include <tuple>

namespace velmo {

// How each in-memory field type is stored, read back, written as text and as JSON.
template <class T>
struct FieldTraits;

template <>
struct FieldTraits<qint64> {
    static sql::Value toSql(qint64 v) { return v; }
    static std::optional<qint64> fromSql(const sql::Statement& s, int i)
    {
        if (s.isNull(i))
            return std::nullopt;
        return s.columnInt(i);
    }
    static QString text(qint64 v) { return QString::number(v); }
    static QJsonValue json(qint64 v) { return QJsonValue(v); }
};

template <>
struct FieldTraits<QString> {
    static sql::Value toSql(const QString& v) { return v; }
    static std::optional<QString> fromSql(const sql::Statement& s, int i)
    {
        if (s.isNull(i))
            return std::nullopt;
        return s.columnText(i);
    }
    static QString text(const QString& v) { return v; }
    static QJsonValue json(const QString& v) { return v; }
};

template <>
struct FieldTraits<bool> {
    static sql::Value toSql(bool v) { return qint64(v ? 1 : 0); }
    static std::optional<bool> fromSql(const sql::Statement& s, int i)
    {
        if (s.isNull(i))
            return std::nullopt;
        // Any non-zero number reads as true, so a stored 2 comes back as true and is written again
        // as 1.
        return s.columnInt(i) != 0;
    }
    static QString text(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
    static QJsonValue json(bool v) { return v; }
};

template <>
struct FieldTraits<double> {
    static sql::Value toSql(double v) { return v; }
    static std::optional<double> fromSql(const sql::Statement& s, int i)
    {
        if (s.isNull(i))
            return std::nullopt;
        return s.columnDouble(i);
    }
    // The text keeps ".0" on whole numbers (25 gives "25.0"), while the JSON form below stays a
    // number.
    static QString text(double v) { return decimalText(v); }
    static QJsonValue json(double v) { return v; }
};

// Date-times are stored as whole seconds since the epoch; the fraction of a second is dropped.
template <>
struct FieldTraits<DateTime> {
    // 1.5 s after the epoch is stored as 1 and reads back as 1.0 s, so a value with a fraction
    // does not compare equal after a round trip.
    static sql::Value toSql(DateTime v) { return v.secondsSinceEpoch(); }
    static std::optional<DateTime> fromSql(const sql::Statement& s, int i)
    {
        if (s.isNull(i))
            return std::nullopt;
        return DateTime::fromSeconds(s.columnInt(i));
    }
    static QString text(DateTime v) { return v.toText(); }
    // JSON carries milliseconds where the column holds seconds, so the two numbers are not
    // interchangeable.
    static QJsonValue json(DateTime v) { return QJsonValue(v.millisecondsSinceEpoch()); }
};

// One column of a table: its SQL name, the field name used in text and JSON forms, and the member.
template <class Owner, class Member>
struct Field {
    // Both names are bare pointers that are not copied; string literals suit them, as they live as
    // long as the program.
    const char* column;
    const char* field;
    Member Owner::*member;
};

// Deduces Owner and Member from the member pointer, so a field list need not spell out the types.
template <class Owner, class Member>
constexpr Field<Owner, Member> field(const char* column, const char* name, Member Owner::*member)
{
    return {column, name, member};
}

// Checks that kTable and kTypeName convert to C strings, but of kFields only that it exists.
template <class T>
concept TableRow = requires {
    { T::kTable } -> std::convertible_to<const char*>;
    { T::kTypeName } -> std::convertible_to<const char*>;
    T::kFields;
};

template <class F>
constexpr void forEachField(auto&& tuple, F&& f)
{
    // The comma fold calls `f` in the order the fields are listed, and not at all for an empty
    // tuple. Fields differ in type, so `f` has to be generic.
    std::apply([&](const auto&... fields) { (f(fields), ...); }, tuple);
}

} // namespace velmo
