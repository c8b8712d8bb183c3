#pragma once

#include "Sqlite.h"

#include <QList>
#include <QString>

namespace velmo {

struct Order {
    QString column;
    bool descending = false;
};

// A select on one table: an optional condition with `?` placeholders and its arguments, the
// ordering, and a row limit (-1: none). Column names and orderings come from code, never from input;
// input only ever travels in `args`.
struct Query {
    QString where;
    QList<sql::Value> args;
    QList<Order> orderBy;
    int limit = -1;

    static Query all() { return {}; }
    static Query filter(QString condition, QList<sql::Value> arguments = {})
    {
        Query q;
        q.where = std::move(condition);
        q.args = std::move(arguments);
        return q;
    }
    Query& orderedBy(QString column, bool descending = false)
    {
        orderBy.append({std::move(column), descending});
        return *this;
    }
    Query& limitedTo(int count)
    {
        limit = count;
        return *this;
    }
};

enum class InsertMode { Plain, OrIgnore };

} // namespace velmo
