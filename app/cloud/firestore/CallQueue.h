#pragma once

#include <grpcpp/client_context.h>
#include <grpcpp/completion_queue.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace velmo::firestore {

class CallQueue;

// One call served by a CallQueue. Each operation the call starts (start, read, write, finish) goes
// out with a tag of its own; the queue's thread hands each tag back to step() and lets go of the call
// once none of its tags is out, so nothing a pending operation refers to is freed before gRPC is done
// with it.
//
// The thread that makes the call starts its first operation; from then on only the queue's thread
// touches the call, except for `context.TryCancel()`, which any thread may do.
class QueuedCall : public std::enable_shared_from_this<QueuedCall> {
public:
    enum class Op { Start, Read, Write, Finish };

    explicit QueuedCall(CallQueue& queue) : m_queue(queue) { }
    virtual ~QueuedCall() = default;
    QueuedCall(const QueuedCall&) = delete;
    QueuedCall& operator=(const QueuedCall&) = delete;

    grpc::ClientContext context;

protected:
    grpc::CompletionQueue* cq() const;
    // The tag to give the operation `op` about to start; at most one of each kind is out at a time.
    void* tag(Op op);
    // On the queue's thread: operation `op` is done, `ok` as gRPC reports it.
    virtual void step(Op op, bool ok) = 0;

private:
    friend class CallQueue;
    struct Tag {
        QueuedCall* call;
        Op op;
    };
    // Runs step(); hands back the call's hold on itself once no tag of it is out any more.
    std::shared_ptr<QueuedCall> back(Op op, bool ok);

    CallQueue& m_queue;
    Tag m_tags[4] {{this, Op::Start}, {this, Op::Read}, {this, Op::Write}, {this, Op::Finish}};
    int m_out = 0;
    std::shared_ptr<QueuedCall> m_self; // while a tag is out
};

// The document store's completion queue and the one thread that serves it. The thread blocks in
// Next() without a deadline, so it sleeps until an operation completes: an idle stream costs no
// wake-ups here. (gRPC's callback interface would poll with threads of its own that wake several
// times a second for ever.)
//
// Before the queue goes, every call must be cancelled and waitIdle() must have seen all tags back;
// the destructor then shuts the queue down and joins the thread.
class CallQueue {
public:
    CallQueue();
    ~CallQueue();
    CallQueue(const CallQueue&) = delete;
    CallQueue& operator=(const CallQueue&) = delete;

    grpc::CompletionQueue* cq() { return &m_cq; }
    // Whether every tag came back within `ms` milliseconds.
    bool waitIdle(int ms);

private:
    friend class QueuedCall;
    void sent();
    void run();

    grpc::CompletionQueue m_cq;
    std::mutex m_mutex;
    std::condition_variable m_idle;
    int m_out = 0; // tags out, of all calls
    std::thread m_thread;
};

} // namespace velmo::firestore
