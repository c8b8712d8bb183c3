#pragma once

#include "DocumentValue.h"
#include "core/Result.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

class QObject;

namespace velmo {

// A document as it was read: `path` relative to the database's documents root ("hub/UID").
struct DocumentSnapshot {
    QString path;
    bool exists = false;
    DocumentFields fields;
    QDateTime updateTime; // UTC; invalid when the document does not exist

    friend bool operator==(const DocumentSnapshot&, const DocumentSnapshot&) = default;
};

// The documents of one collection whose `field` compares with `value`, in the order of `orderBy`.
// `collection` is the collection's path ("version", "hub/UID/plays"). `field` and `orderBy` name
// top-level fields, taken as they stand (a dot or a space in a name is part of the name); an empty
// `field` reads the whole collection, an empty `orderBy` keeps the server's order.
struct DocumentQuery {
    enum class Op { Less, LessOrEqual, Greater, GreaterOrEqual, Equal, NotEqual };

    QString collection;
    QString field;
    Op op = Op::Equal;
    DocumentValue value;
    QString orderBy;
    bool descending = false;
    int limit = 0; // 0: no limit
};

// A change to one top-level array field that the server makes to the array it holds when the write
// arrives, so that entries others added or removed since the program last read the document stay as
// they are. Entries are compared whole (maps field by field, with every value's type).
struct ArrayChange {
    enum class Kind {
        Remove, // every entry equal to one of `values` leaves the array
        Append, // each of `values` not in the array yet is added at its end
    };

    Kind kind = Kind::Remove;
    QString field;
    DocumentArray values;
};

// The cloud document database, as the rest of the program sees it. Paths are relative to the
// database's documents root ("hub/UID", "global/hub"); a path that does not name a document (an odd
// number of segments, an empty segment) fails the call without reaching the server.
//
// Every call returns at once and answers once, later, on the thread that made it (the UI thread),
// never inside the call, unless `context` was destroyed first (a null context binds nothing) or the
// store itself is gone. Failures carry the server's status and message ("UNAVAILABLE: ..."), or
// "Failed host lookup: '<host>'" when the server's name does not resolve (no network).
class DocumentStore {
public:
    using Handle = quint64;

    virtual ~DocumentStore() = default;

    // The document, or a snapshot with exists == false when there is none.
    virtual void get(const QString& path, QObject* context, std::function<void(Result<DocumentSnapshot>)> done) = 0;
    // Writes the document whole: it holds exactly `fields` afterwards.
    virtual void replace(
        const QString& path, const DocumentFields& fields, QObject* context, std::function<void(Status)> done)
        = 0;
    // Writes only the top-level fields named in `fields` (a map field is replaced whole, not merged);
    // the document's other fields stay. Creates the document when there is none.
    virtual void merge(
        const QString& path, const DocumentFields& fields, QObject* context, std::function<void(Status)> done)
        = 0;
    // Writes the document only when there is none yet; fails (ALREADY_EXISTS) when there is one.
    virtual void create(
        const QString& path, const DocumentFields& fields, QObject* context, std::function<void(Status)> done)
        = 0;
    // Makes `changes` to the document's arrays, in order, all or none; nothing else of the document
    // changes. Fails (NOT_FOUND) when the document does not exist. A field that holds no array yet is
    // the server's to settle: the service takes it as an empty array, the local emulator refuses.
    virtual void changeArrays(
        const QString& path, const QList<ArrayChange>& changes, QObject* context, std::function<void(Status)> done)
        = 0;
    // Deletes the document; deleting one that does not exist succeeds.
    virtual void remove(const QString& path, QObject* context, std::function<void(Status)> done) = 0;
    virtual void query(
        const DocumentQuery& query, QObject* context, std::function<void(Result<QList<DocumentSnapshot>>)> done)
        = 0;

    // Follows one document: `snapshot` with its state once the server has it (exists or not), then
    // after every change. When the connection to the server ends or stops answering, `failed` says
    // why, once per outage, and the store reopens the connection by itself (with growing pauses)
    // until stopListening(); snapshots then resume. Neither callback runs after stopListening() or
    // once `context` is gone.
    virtual Handle listen(const QString& path, QObject* context, std::function<void(const DocumentSnapshot&)> snapshot,
        std::function<void(const QString& failure)> failed)
        = 0;
    // Unknown or stopped handles are ignored.
    virtual void stopListening(Handle handle) = 0;
};

} // namespace velmo
