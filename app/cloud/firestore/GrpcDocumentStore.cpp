#include "GrpcDocumentStore.h"

#include "CallQueue.h"
#include "DocumentProtos.h"
#include "ListenState.h"

#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <google/firestore/v1/firestore.grpc.pb.h>
#include <grpcpp/grpcpp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>

namespace velmo::firestore {

namespace {

constexpr int kFirstRetryMs = 500;
constexpr int kLastRetryMs = 30000;
// gRPC lets go of a cancelled call within milliseconds; this only bounds a wait that went wrong.
constexpr int kShutdownWaitMs = 5000;

const char* codeName(grpc::StatusCode code)
{
    static const char* const names[] = {"OK", "CANCELLED", "UNKNOWN", "INVALID_ARGUMENT", "DEADLINE_EXCEEDED",
        "NOT_FOUND", "ALREADY_EXISTS", "PERMISSION_DENIED", "RESOURCE_EXHAUSTED", "FAILED_PRECONDITION", "ABORTED",
        "OUT_OF_RANGE", "UNIMPLEMENTED", "INTERNAL", "UNAVAILABLE", "DATA_LOSS", "UNAUTHENTICATED"};
    const int index = int(code);
    return index >= 0 && index < int(std::size(names)) ? names[index] : "UNKNOWN";
}

// The text of a failed call: gRPC's status and message, except for a name that does not resolve,
// which says so the way the program's other clients do.
QString statusText(const grpc::Status& status, const QString& host)
{
    const std::string& message = status.error_message();
    if (status.error_code() == grpc::StatusCode::UNAVAILABLE && message.rfind("DNS resolution failed", 0) == 0)
        return QStringLiteral("Failed host lookup: '%1'").arg(host);
    if (status.ok())
        return QStringLiteral("The server ended the connection");
    return QString::fromLatin1(codeName(status.error_code())) + QStringLiteral(": ")
        + QString::fromUtf8(message.data(), qsizetype(message.size()));
}

QString notAPath(const QString& path, bool document)
{
    return QStringLiteral("INVALID_ARGUMENT: '%1' is not the path of a %2")
        .arg(path, document ? QStringLiteral("document") : QStringLiteral("collection"));
}

bool live(const QPointer<QObject>& context, bool bound)
{
    return !bound || context;
}

// A header value gRPC accepts: printable ASCII. A token with anything else is not sent at all.
bool headerSafe(const QString& value)
{
    return std::all_of(value.begin(), value.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
}

v1::StructuredQuery::FieldFilter::Operator operatorOf(DocumentQuery::Op op)
{
    using F = v1::StructuredQuery::FieldFilter;
    switch (op) {
    case DocumentQuery::Op::Less:
        return F::LESS_THAN;
    case DocumentQuery::Op::LessOrEqual:
        return F::LESS_THAN_OR_EQUAL;
    case DocumentQuery::Op::Greater:
        return F::GREATER_THAN;
    case DocumentQuery::Op::GreaterOrEqual:
        return F::GREATER_THAN_OR_EQUAL;
    case DocumentQuery::Op::Equal:
        return F::EQUAL;
    case DocumentQuery::Op::NotEqual:
        return F::NOT_EQUAL;
    }
    return F::EQUAL;
}

} // namespace

// Hands the finished values from the queue's thread to the store's thread, until the store closes it.
class Mailbox {
public:
    explicit Mailbox(QObject* receiver) : m_receiver(receiver) { }

    void post(std::function<void()> work)
    {
        std::lock_guard lock(m_mutex);
        if (m_receiver)
            QMetaObject::invokeMethod(m_receiver, std::move(work), Qt::QueuedConnection);
    }
    // Nothing is posted after this.
    void close()
    {
        std::lock_guard lock(m_mutex);
        m_receiver = nullptr;
    }

private:
    std::mutex m_mutex;
    QObject* m_receiver;
};

// The channel, the stub and the names of the database.
struct Connection {
    std::shared_ptr<grpc::Channel> channel;
    std::unique_ptr<v1::Firestore::Stub> stub;
    DocumentNames names;
    QString host;
    std::string routing; // "database=projects%2FP%2Fdatabases%2F(default)": where the service routes a call
};

// The reader objects gRPC hands out live in the call's own memory, which the context frees: they are
// declared after the context (in the base class) so that they go first.

// A call that answers with one message (Commit).
template <class Response> class UnaryCall final : public QueuedCall {
public:
    using QueuedCall::QueuedCall;

    std::function<void(const grpc::Status&)> onDone; // on the queue's thread

    template <class Prepare> void start(Prepare&& prepare)
    {
        m_reader = prepare(&context, cq());
        m_reader->StartCall();
        m_reader->Finish(&m_response, &m_status, tag(Op::Finish));
    }

private:
    void step(Op, bool) override { onDone(m_status); }

    std::unique_ptr<grpc::ClientAsyncResponseReader<Response>> m_reader;
    Response m_response;
    grpc::Status m_status;
};

// A call that answers with a stream of messages (BatchGetDocuments, RunQuery): read until the stream
// ends, then its status.
template <class Response> class ReadCall final : public QueuedCall {
public:
    using QueuedCall::QueuedCall;

    std::function<void(const Response&)> onMessage; // on the queue's thread, one message at a time
    std::function<void(const grpc::Status&)> onDone; // on the queue's thread, last

    template <class Prepare> void start(Prepare&& prepare)
    {
        m_reader = prepare(&context, cq());
        m_reader->StartCall(tag(Op::Start));
    }

private:
    void step(Op op, bool ok) override
    {
        if (op == Op::Finish)
            return onDone(m_status);
        if (op == Op::Read && ok) {
            onMessage(m_response);
            m_response.Clear();
        }
        if (ok)
            m_reader->Read(&m_response, tag(Op::Read));
        else
            m_reader->Finish(&m_status, tag(Op::Finish));
    }

    std::unique_ptr<grpc::ClientAsyncReader<Response>> m_reader;
    Response m_response;
    grpc::Status m_status;
};

// One listen stream: the request that follows one document, and the state of what came back. The
// request is written once the call has started (its first write carries the call's headers); reads
// go on until the stream ends or the server drops the target.
class ListenCall final : public QueuedCall {
public:
    ListenCall(CallQueue& queue, const DocumentNames& names, const std::string& name, QString host)
        : QueuedCall(queue), m_state(names, name), m_host(std::move(host))
    {
        m_request.set_database(names.database());
        v1::Target* target = m_request.mutable_add_target();
        target->set_target_id(ListenState::kTargetId);
        target->mutable_documents()->add_documents(name);
    }

    std::function<void(DocumentSnapshot)> onSnapshot; // on the queue's thread
    std::function<void(const QString&)> onEnded; // on the queue's thread, last

    void start(v1::Firestore::Stub& stub)
    {
        m_stream = stub.PrepareAsyncListen(&context, cq());
        m_stream->StartCall(tag(Op::Start));
    }

private:
    void step(Op op, bool ok) override
    {
        switch (op) {
        case Op::Start:
            if (!ok)
                return finish();
            m_stream->Write(m_request, tag(Op::Write));
            return m_stream->Read(&m_response, tag(Op::Read));
        case Op::Write:
            return; // a write that failed ends the stream, which the read sees
        case Op::Read:
            return ok ? received() : finish();
        case Op::Finish:
            return onEnded(m_failure.isEmpty() ? statusText(m_status, m_host) : m_failure);
        }
    }
    void received()
    {
        ListenState::Step step = m_state.apply(m_response);
        if (!step.failure.isEmpty()) {
            m_failure = step.failure;
            context.TryCancel();
            return finish();
        }
        if (step.snapshot)
            onSnapshot(std::move(*step.snapshot));
        m_response.Clear();
        m_stream->Read(&m_response, tag(Op::Read));
    }
    void finish() { m_stream->Finish(&m_status, tag(Op::Finish)); }

    std::unique_ptr<grpc::ClientAsyncReaderWriter<v1::ListenRequest, v1::ListenResponse>> m_stream;
    ListenState m_state;
    QString m_host;
    v1::ListenRequest m_request;
    v1::ListenResponse m_response;
    grpc::Status m_status;
    QString m_failure;
};

// A call waiting for its answer: what to do with it, kept on the store's thread.
struct GrpcDocumentStore::Waiting {
    QPointer<QObject> context;
    bool bound = false;
    std::any done; // std::function<void(Value)>
    std::shared_ptr<QueuedCall> call;
};

struct GrpcDocumentStore::Listener {
    QString path;
    std::string name;
    QPointer<QObject> context;
    bool bound = false;
    std::function<void(const DocumentSnapshot&)> snapshot;
    std::function<void(const QString&)> failed;
    std::shared_ptr<ListenCall> stream;
    quint64 attempt = 0; // counts the streams opened; answers of an earlier one are ignored
    int retryMs = kFirstRetryMs;
    bool outageReported = false;
};

namespace {

std::shared_ptr<Connection> openConnection(const DocumentStoreOptions& options)
{
    grpc::ChannelArguments args;
    args.SetInt(GRPC_ARG_KEEPALIVE_TIME_MS, options.keepaliveMs);
    args.SetInt(GRPC_ARG_KEEPALIVE_TIMEOUT_MS, options.keepaliveTimeoutMs);
    // Without this, pings stop after two on a quiet listen stream and a frozen server goes unnoticed.
    // No pings while no call is open: servers may take those as abuse and close the connection.
    args.SetInt(GRPC_ARG_HTTP2_MAX_PINGS_WITHOUT_DATA, 0);
    // A channel that lost its server tries again at least this often (gRPC's own limit is 2 min).
    args.SetInt(GRPC_ARG_MAX_RECONNECT_BACKOFF_MS, kLastRetryMs);
    args.SetInt(GRPC_ARG_INITIAL_RECONNECT_BACKOFF_MS, kFirstRetryMs);
    args.SetInt(GRPC_ARG_MIN_RECONNECT_BACKOFF_MS, kFirstRetryMs);
    const DocumentEndpoint& endpoint = options.endpoint;
    auto credentials
        = endpoint.secure ? grpc::SslCredentials(grpc::SslCredentialsOptions()) : grpc::InsecureChannelCredentials();
    auto connection = std::make_shared<Connection>(
        Connection {grpc::CreateCustomChannel(endpoint.target.toStdString(), credentials, args), nullptr,
            DocumentNames(endpoint.projectId), endpoint.host(), {}});
    connection->stub = v1::Firestore::NewStub(connection->channel);
    const QByteArray database = QByteArray::fromStdString(connection->names.database());
    connection->routing = "database=" + QUrl::toPercentEncoding(QString::fromUtf8(database), "()").toStdString();
    return connection;
}

} // namespace

GrpcDocumentStore::GrpcDocumentStore(DocumentStoreOptions options)
    : m_options(std::move(options)), m_connection(openConnection(m_options)), m_queue(std::make_unique<CallQueue>()),
      m_mailbox(std::make_shared<Mailbox>(this))
{
}

// Each call's context holds the channel, and a channel freed by the last of its calls on a thread
// that serves them tears down what that thread runs on (gRPC once freed a completion queue twice that
// way). So the calls go first, each once gRPC has handed back every operation of it, then the queue
// and its thread, and the channel last, here on the store's thread.
GrpcDocumentStore::~GrpcDocumentStore()
{
    m_mailbox->close();
    for (auto& [id, waiting] : m_waiting)
        waiting->call->context.TryCancel();
    for (auto& [handle, listener] : m_listeners)
        if (listener->stream)
            listener->stream->context.TryCancel();
    // Only the queue's thread holds the calls now; it lets go of each when its last tag is back.
    m_waiting.clear();
    m_listeners.clear();
    if (!m_queue->waitIdle(kShutdownWaitMs)) {
        qWarning("The document store closed with calls still running");
        // A tag still out refers to its call, the call to the queue and the channel: all of them stay
        // for the rest of the process.
        static auto* kept = new std::vector<std::pair<std::unique_ptr<CallQueue>, std::shared_ptr<Connection>>>;
        kept->emplace_back(std::move(m_queue), m_connection);
        return;
    }
    m_queue.reset();
    m_connection.reset();
}

// Every call carries the database it is for and who makes it.
void GrpcDocumentStore::prepare(grpc::ClientContext& context, bool deadline) const
{
    context.AddMetadata("google-cloud-resource-prefix", m_connection->names.database());
    context.AddMetadata("x-goog-request-params", m_connection->routing);
    if (!m_options.endpoint.secure) {
        // The emulator takes this token as the project's owner.
        context.AddMetadata("authorization", "Bearer owner");
    } else if (const QString token = m_options.idToken ? m_options.idToken() : QString();
               !token.isEmpty() && headerSafe(token)) {
        context.AddMetadata("authorization", "Bearer " + token.toStdString());
    }
    if (deadline)
        context.set_deadline(std::chrono::system_clock::now() + std::chrono::milliseconds(m_options.callTimeoutMs));
}

template <class Value>
quint64 GrpcDocumentStore::wait(QObject* context, std::function<void(Value)> done, std::shared_ptr<QueuedCall> call)
{
    const quint64 id = m_nextId++;
    auto waiting = std::make_unique<Waiting>();
    waiting->context = context;
    waiting->bound = context != nullptr;
    waiting->done = std::move(done);
    prepare(call->context, true);
    waiting->call = std::move(call);
    m_waiting.emplace(id, std::move(waiting));
    return id;
}

template <class Value>
std::function<void(const grpc::Status&)> GrpcDocumentStore::answerWhenDone(quint64 id, std::function<Value()> value)
{
    return [this, mailbox = m_mailbox, id, value = std::move(value), host = m_connection->host](
               const grpc::Status& status) {
        Value result = status.ok() ? value() : Value::failure(statusText(status, host));
        mailbox->post([this, id, result = std::move(result)]() mutable { answer(id, std::move(result)); });
    };
}

template <class Value> void GrpcDocumentStore::answer(quint64 id, Value value)
{
    auto it = m_waiting.find(id);
    if (it == m_waiting.end())
        return;
    std::unique_ptr<Waiting> waiting = std::move(it->second);
    m_waiting.erase(it);
    auto& done = std::any_cast<std::function<void(Value)>&>(waiting->done);
    if (live(waiting->context, waiting->bound) && done)
        done(std::move(value));
}

template <class Value>
void GrpcDocumentStore::refuse(QObject* context, std::function<void(Value)> done, const QString& why)
{
    QTimer::singleShot(
        0, this, [guard = QPointer<QObject>(context), bound = context != nullptr, done = std::move(done), why] {
            if (live(guard, bound) && done)
                done(Value::failure(why));
        });
}

void GrpcDocumentStore::get(const QString& path, QObject* context, std::function<void(Result<DocumentSnapshot>)> done)
{
    const std::optional<std::string> name = m_connection->names.document(path);
    if (!name)
        return refuse(context, std::move(done), notAPath(path, true));
    v1::BatchGetDocumentsRequest request;
    request.set_database(m_connection->names.database());
    request.add_documents(*name);
    auto call = std::make_shared<ReadCall<v1::BatchGetDocumentsResponse>>(*m_queue);
    auto found = std::make_shared<DocumentSnapshot>();
    found->path = path;
    call->onMessage = [found, names = m_connection->names](const v1::BatchGetDocumentsResponse& response) {
        if (response.has_found())
            *found = snapshotOf(response.found(), names);
    };
    call->onDone = answerWhenDone<Result<DocumentSnapshot>>(
        wait(context, std::move(done), call), [found] { return Result<DocumentSnapshot>(std::move(*found)); });
    call->start([&](grpc::ClientContext* c, grpc::CompletionQueue* cq) {
        return m_connection->stub->PrepareAsyncBatchGetDocuments(c, request, cq);
    });
}

void GrpcDocumentStore::replace(
    const QString& path, const DocumentFields& fields, QObject* context, std::function<void(Status)> done)
{
    write(path, fields, WriteKind::Replace, context, std::move(done));
}

void GrpcDocumentStore::merge(
    const QString& path, const DocumentFields& fields, QObject* context, std::function<void(Status)> done)
{
    write(path, fields, WriteKind::Merge, context, std::move(done));
}

void GrpcDocumentStore::create(
    const QString& path, const DocumentFields& fields, QObject* context, std::function<void(Status)> done)
{
    write(path, fields, WriteKind::Create, context, std::move(done));
}

void GrpcDocumentStore::remove(const QString& path, QObject* context, std::function<void(Status)> done)
{
    write(path, {}, WriteKind::Delete, context, std::move(done));
}

void GrpcDocumentStore::write(const QString& path, const DocumentFields& fields, WriteKind kind, QObject* context,
    std::function<void(Status)> done)
{
    const std::optional<std::string> name = m_connection->names.document(path);
    if (!name)
        return refuse(context, std::move(done), notAPath(path, true));
    v1::CommitRequest request;
    request.set_database(m_connection->names.database());
    v1::Write* w = request.add_writes();
    if (kind == WriteKind::Delete) {
        w->set_delete_(*name);
    } else {
        w->mutable_update()->set_name(*name);
        toProto(fields, w->mutable_update()->mutable_fields());
    }
    if (kind == WriteKind::Create)
        w->mutable_current_document()->set_exists(false);
    if (kind == WriteKind::Merge) {
        // The mask names whole top-level fields: a map field given here replaces the stored one.
        v1::DocumentMask* mask = w->mutable_update_mask();
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            mask->add_field_paths(fieldPath(it.key()));
    }
    commit(request, context, std::move(done));
}

void GrpcDocumentStore::changeArrays(
    const QString& path, const QList<ArrayChange>& changes, QObject* context, std::function<void(Status)> done)
{
    const std::optional<std::string> name = m_connection->names.document(path);
    if (!name)
        return refuse(context, std::move(done), notAPath(path, true));
    v1::CommitRequest request;
    request.set_database(m_connection->names.database());
    // One write per change, each a transform alone (an empty mask writes no field) on a document that
    // must exist: several transforms of one field in one write are not applied in turn everywhere.
    for (const ArrayChange& change : changes) {
        v1::Write* w = request.add_writes();
        w->mutable_update()->set_name(*name);
        w->mutable_update_mask();
        w->mutable_current_document()->set_exists(true);
        v1::DocumentTransform::FieldTransform* transform = w->add_update_transforms();
        transform->set_field_path(fieldPath(change.field));
        v1::ArrayValue* values = change.kind == ArrayChange::Kind::Remove
            ? transform->mutable_remove_all_from_array()
            : transform->mutable_append_missing_elements();
        for (const DocumentValue& value : change.values)
            toProto(value, values->add_values());
    }
    commit(request, context, std::move(done));
}

void GrpcDocumentStore::commit(const v1::CommitRequest& request, QObject* context, std::function<void(Status)> done)
{
    auto call = std::make_shared<UnaryCall<v1::CommitResponse>>(*m_queue);
    call->onDone = answerWhenDone<Status>(wait(context, std::move(done), call), [] { return Status(); });
    call->start([&](grpc::ClientContext* c, grpc::CompletionQueue* cq) {
        return m_connection->stub->PrepareAsyncCommit(c, request, cq);
    });
}

void GrpcDocumentStore::query(
    const DocumentQuery& query, QObject* context, std::function<void(Result<QList<DocumentSnapshot>>)> done)
{
    using Answer = Result<QList<DocumentSnapshot>>;
    if (!isPath(query.collection, false))
        return refuse(context, std::move(done), notAPath(query.collection, false));
    const qsizetype slash = query.collection.lastIndexOf(QLatin1Char('/'));
    const DocumentNames& names = m_connection->names;
    v1::RunQueryRequest request;
    request.set_parent(slash < 0 ? names.root() : *names.document(query.collection.left(slash)));
    v1::StructuredQuery* structured = request.mutable_structured_query();
    structured->add_from()->set_collection_id(query.collection.mid(slash + 1).toStdString());
    if (!query.field.isEmpty()) {
        const bool unary = (query.op == DocumentQuery::Op::Equal || query.op == DocumentQuery::Op::NotEqual)
            && (query.value.isNull() || (query.value.isDouble() && std::isnan(query.value.toDouble())));
        if (unary) {
            // Null and NaN are matched by their own operators: an equality with them matches nothing.
            using U = v1::StructuredQuery::UnaryFilter;
            U* filter = structured->mutable_where()->mutable_unary_filter();
            filter->mutable_field()->set_field_path(fieldPath(query.field));
            const bool equal = query.op == DocumentQuery::Op::Equal;
            filter->set_op(
                query.value.isNull() ? (equal ? U::IS_NULL : U::IS_NOT_NULL) : (equal ? U::IS_NAN : U::IS_NOT_NAN));
        } else {
            v1::StructuredQuery::FieldFilter* filter = structured->mutable_where()->mutable_field_filter();
            filter->mutable_field()->set_field_path(fieldPath(query.field));
            filter->set_op(operatorOf(query.op));
            toProto(query.value, filter->mutable_value());
        }
    }
    if (!query.orderBy.isEmpty()) {
        v1::StructuredQuery::Order* order = structured->add_order_by();
        order->mutable_field()->set_field_path(fieldPath(query.orderBy));
        order->set_direction(query.descending ? v1::StructuredQuery::DESCENDING : v1::StructuredQuery::ASCENDING);
    }
    if (query.limit > 0)
        structured->mutable_limit()->set_value(query.limit);

    auto call = std::make_shared<ReadCall<v1::RunQueryResponse>>(*m_queue);
    auto found = std::make_shared<QList<DocumentSnapshot>>();
    call->onMessage = [found, names](const v1::RunQueryResponse& response) {
        if (response.has_document())
            found->append(snapshotOf(response.document(), names));
    };
    call->onDone
        = answerWhenDone<Answer>(wait(context, std::move(done), call), [found] { return Answer(std::move(*found)); });
    call->start([&](grpc::ClientContext* c, grpc::CompletionQueue* cq) {
        return m_connection->stub->PrepareAsyncRunQuery(c, request, cq);
    });
}

DocumentStore::Handle GrpcDocumentStore::listen(const QString& path, QObject* context,
    std::function<void(const DocumentSnapshot&)> snapshot, std::function<void(const QString& failure)> failed)
{
    const Handle handle = m_nextId++;
    const std::optional<std::string> name = m_connection->names.document(path);
    if (!name) {
        // Nothing to follow: the reason, once.
        refuse<Status>(
            context,
            [failed = std::move(failed)](const Status& s) {
                if (failed)
                    failed(s.error());
            },
            notAPath(path, true));
        return handle;
    }
    auto listener = std::make_unique<Listener>();
    listener->path = path;
    listener->name = *name;
    listener->context = context;
    listener->bound = context != nullptr;
    listener->snapshot = std::move(snapshot);
    listener->failed = std::move(failed);
    m_listeners.emplace(handle, std::move(listener));
    if (context)
        connect(context, &QObject::destroyed, this, [this, handle] { stopListening(handle); });
    openStream(handle);
    return handle;
}

void GrpcDocumentStore::stopListening(Handle handle)
{
    auto it = m_listeners.find(handle);
    if (it == m_listeners.end())
        return;
    if (it->second->stream)
        it->second->stream->context.TryCancel();
    m_listeners.erase(it);
}

void GrpcDocumentStore::openStream(Handle handle)
{
    Listener& listener = *m_listeners.at(handle);
    const quint64 attempt = ++listener.attempt;
    auto stream = std::make_shared<ListenCall>(*m_queue, m_connection->names, listener.name, m_connection->host);
    stream->onSnapshot = [this, mailbox = m_mailbox, handle, attempt](DocumentSnapshot snapshot) {
        mailbox->post([this, handle, attempt, snapshot = std::move(snapshot)]() mutable {
            streamSnapshot(handle, attempt, snapshot);
            // Whatever the listener did not keep is freed on another thread: a busy hub document
            // holds thousands of entries, milliseconds of the UI thread's time to free.
            QThreadPool::globalInstance()->start([dropped = std::move(snapshot)] {});
        });
    };
    stream->onEnded = [this, mailbox = m_mailbox, handle, attempt](const QString& failure) {
        mailbox->post([this, handle, attempt, failure] { streamEnded(handle, attempt, failure); });
    };
    prepare(stream->context, false);
    // A reopened stream waits for the server to come back instead of failing at once while the
    // channel still remembers the lost connection.
    if (attempt > 1)
        stream->context.set_wait_for_ready(true);
    listener.stream = stream;
    stream->start(*m_connection->stub);
}

void GrpcDocumentStore::streamSnapshot(Handle handle, quint64 attempt, const DocumentSnapshot& snapshot)
{
    auto it = m_listeners.find(handle);
    if (it == m_listeners.end() || it->second->attempt != attempt)
        return;
    Listener& listener = *it->second;
    listener.retryMs = kFirstRetryMs;
    listener.outageReported = false;
    if (!live(listener.context, listener.bound))
        return;
    // A copy: the callback may stop this listener.
    auto deliver = listener.snapshot;
    if (deliver)
        deliver(snapshot);
}

void GrpcDocumentStore::streamEnded(Handle handle, quint64 attempt, const QString& failure)
{
    auto it = m_listeners.find(handle);
    if (it == m_listeners.end() || it->second->attempt != attempt)
        return;
    Listener& listener = *it->second;
    listener.stream.reset();
    const int delay = listener.retryMs;
    listener.retryMs = std::min(listener.retryMs * 2, kLastRetryMs);
    QTimer::singleShot(delay, this, [this, handle, attempt] {
        auto again = m_listeners.find(handle);
        if (again != m_listeners.end() && again->second->attempt == attempt)
            openStream(handle);
    });
    if (listener.outageReported || !live(listener.context, listener.bound))
        return;
    listener.outageReported = true;
    auto report = listener.failed;
    if (report)
        report(failure);
}

} // namespace velmo::firestore
