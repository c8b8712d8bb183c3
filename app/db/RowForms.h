#pragma once

// Generic forms of the row records and change sets: text, JSON, hash, reading from a statement and
// the column values a change set writes. Works on any type declared like those in Records.h.

#include "FieldTraits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace velmo {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {
    using Inner = T;
};

// "ConsoleData(id: 3, name: PS 2, ...)" or "ConsoleCompanion(id: Value(3), name: Value.absent(), ...)".
template <TableRow R>
QString toText(const R& row)
{
    QStringList parts;
    forEachField(R::kFields, [&](const auto& f) {
        using M = std::decay_t<decltype(row.*(f.member))>;
        const auto& v = row.*(f.member);
        QString text;
        if constexpr (IsOptional<M>::value) {
            text = v ? QStringLiteral("Value(%1)").arg(FieldTraits<typename IsOptional<M>::Inner>::text(*v))
                     : QStringLiteral("Value.absent()");
        } else {
            text = FieldTraits<M>::text(v);
        }
        parts << QString::fromLatin1(f.field) + QStringLiteral(": ") + text;
    });
    return QString::fromLatin1(R::kTypeName) + QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Keys in field order (QJsonObject sorts keys when serialised; fieldNames<R>() gives the order).
template <TableRow R>
QJsonObject toJson(const R& row)
{
    QJsonObject o;
    forEachField(R::kFields, [&](const auto& f) {
        using M = std::decay_t<decltype(row.*(f.member))>;
        if constexpr (!IsOptional<M>::value)
            o.insert(QString::fromLatin1(f.field), FieldTraits<M>::json(row.*(f.member)));
    });
    return o;
}

// The JSON text of a row record with its keys in field order (a QJsonObject would sort them).
template <TableRow R>
QString toJsonText(const R& row)
{
    QStringList members;
    forEachField(R::kFields, [&](const auto& f) {
        using M = std::decay_t<decltype(row.*(f.member))>;
        if constexpr (!IsOptional<M>::value) {
            const QByteArray item = QJsonDocument(QJsonArray{FieldTraits<M>::json(row.*(f.member))}).toJson(QJsonDocument::Compact);
            members << QLatin1Char('"') + QString::fromLatin1(f.field) + QStringLiteral("\":") + QString::fromUtf8(item.mid(1, item.size() - 2));
        }
    });
    return QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}');
}

template <TableRow R>
QStringList columnNames()
{
    QStringList names;
    forEachField(R::kFields, [&](const auto& f) { names << QString::fromLatin1(f.column); });
    return names;
}

template <TableRow R>
size_t qHash(const R& row, size_t seed = 0)
{
    QtPrivate::QHashCombine combine;
    forEachField(R::kFields, [&](const auto& f) {
        using M = std::decay_t<decltype(row.*(f.member))>;
        const auto& v = row.*(f.member);
        if constexpr (IsOptional<M>::value)
            seed = v ? combine(seed, *v) : combine(seed, 0x9e3779b9u);
        else if constexpr (std::is_same_v<M, double>)
            seed = combine(seed, v == 0.0 ? 0.0 : v); // -0.0 equals 0.0
        else
            seed = combine(seed, v);
    });
    return seed;
}

// Reads a row selected with columnNames<R>() in order. Nothing when a column is NULL.
template <TableRow R>
std::optional<R> readRow(const sql::Statement& s)
{
    R row{};
    bool complete = true;
    int index = 0;
    forEachField(R::kFields, [&](const auto& f) {
        using M = std::decay_t<decltype(row.*(f.member))>;
        if (auto v = FieldTraits<M>::fromSql(s, index++))
            row.*(f.member) = std::move(*v);
        else
            complete = false;
    });
    if (!complete)
        return std::nullopt;
    return row;
}

struct ColumnValue {
    QString column;
    sql::Value value;
};

// The present fields of a change set, converted to their storage form.
template <TableRow C>
QList<ColumnValue> presentColumns(const C& change)
{
    QList<ColumnValue> values;
    forEachField(C::kFields, [&](const auto& f) {
        using M = std::decay_t<decltype(change.*(f.member))>;
        static_assert(IsOptional<M>::value, "change sets hold optional fields");
        const auto& v = change.*(f.member);
        if (v)
            values.append({QString::fromLatin1(f.column), FieldTraits<typename IsOptional<M>::Inner>::toSql(*v)});
    });
    return values;
}

} // namespace velmo
