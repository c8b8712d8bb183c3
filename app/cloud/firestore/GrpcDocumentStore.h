#pragma once

#include "cloud/DocumentEndpoint.h"
#include "cloud/DocumentStore.h"

#include <QObject>

#include <any>
#include <map>
#include <memory>

namespace grpc {
class ClientContext;
class Status;
} // namespace grpc

namespace google::firestore::v1 {
class CommitRequest;
} // namespace google::firestore::v1

namespace velmo::firestore {

class CallQueue;
class Mailbox;
class QueuedCall;
struct Connection;

// The document store over the database's gRPC interface. Calls run on a completion queue served by
// one thread of the store's own (see CallQueue); what they bring back is turned into the program's
// values there, and only the finished values are posted to the thread that owns the store. Reads use
// BatchGetDocuments, writes Commit, queries RunQuery, listeners Listen with a target on one document.
//
// Destroying the store cancels every call still running and waits for gRPC to hand back all of
// them, so no callback runs afterwards; the channel goes last, on the store's thread.
class GrpcDocumentStore final : public QObject, public DocumentStore {
    Q_OBJECT
public:
    explicit GrpcDocumentStore(DocumentStoreOptions options);
    ~GrpcDocumentStore() override;

    void get(const QString& path, QObject* context, std::function<void(Result<DocumentSnapshot>)> done) override;
    void replace(
        const QString& path, const DocumentFields& fields, QObject* context, std::function<void(Status)> done) override;
    void merge(
        const QString& path, const DocumentFields& fields, QObject* context, std::function<void(Status)> done) override;
    void create(
        const QString& path, const DocumentFields& fields, QObject* context, std::function<void(Status)> done) override;
    void changeArrays(const QString& path, const QList<ArrayChange>& changes, QObject* context,
        std::function<void(Status)> done) override;
    void remove(const QString& path, QObject* context, std::function<void(Status)> done) override;
    void query(const DocumentQuery& query, QObject* context,
        std::function<void(Result<QList<DocumentSnapshot>>)> done) override;
    Handle listen(const QString& path, QObject* context, std::function<void(const DocumentSnapshot&)> snapshot,
        std::function<void(const QString& failure)> failed) override;
    void stopListening(Handle handle) override;

private:
    struct Waiting;
    struct Listener;

    void prepare(grpc::ClientContext& context, bool deadline) const;
    enum class WriteKind { Replace, Merge, Create, Delete };
    void write(const QString& path, const DocumentFields& fields, WriteKind kind, QObject* context,
        std::function<void(Status)> done);
    void commit(
        const google::firestore::v1::CommitRequest& request, QObject* context, std::function<void(Status)> done);
    // Keeps `done` on this thread until `call` answers, under the id this returns; gives the call its
    // headers and deadline.
    template <class Value>
    quint64 wait(QObject* context, std::function<void(Value)> done, std::shared_ptr<QueuedCall> call);
    // What the call answering `id` runs on the queue's thread when it ends: posts `value()` if it
    // succeeded, its failure otherwise.
    template <class Value>
    std::function<void(const grpc::Status&)> answerWhenDone(quint64 id, std::function<Value()> value);
    // Runs on this thread: the answer to call `id`.
    template <class Value> void answer(quint64 id, Value value);
    // A failure a moment later, for calls refused before they reach the server.
    template <class Value> void refuse(QObject* context, std::function<void(Value)> done, const QString& why);

    void openStream(Handle handle);
    void streamSnapshot(Handle handle, quint64 attempt, const DocumentSnapshot& snapshot);
    void streamEnded(Handle handle, quint64 attempt, const QString& failure);

    DocumentStoreOptions m_options;
    std::shared_ptr<Connection> m_connection;
    std::unique_ptr<CallQueue> m_queue;
    std::shared_ptr<Mailbox> m_mailbox;
    std::map<quint64, std::unique_ptr<Waiting>> m_waiting;
    std::map<Handle, std::unique_ptr<Listener>> m_listeners;
    quint64 m_nextId = 1;
};

} // namespace velmo::firestore
