#include "CallQueue.h"

#include <pthread.h>

#include <chrono>

namespace velmo::firestore {

grpc::CompletionQueue* QueuedCall::cq() const
{
    return m_queue.cq();
}

void* QueuedCall::tag(Op op)
{
    if (m_out++ == 0)
        m_self = shared_from_this();
    m_queue.sent();
    return &m_tags[int(op)];
}

std::shared_ptr<QueuedCall> QueuedCall::back(Op op, bool ok)
{
    --m_out;
    step(op, ok);
    return m_out == 0 ? std::move(m_self) : nullptr;
}

CallQueue::CallQueue() : m_thread([this] { run(); })
{
    pthread_setname_np(m_thread.native_handle(), "document_calls");
}

CallQueue::~CallQueue()
{
    m_cq.Shutdown();
    m_thread.join();
}

void CallQueue::sent()
{
    std::lock_guard lock(m_mutex);
    ++m_out;
}

bool CallQueue::waitIdle(int ms)
{
    std::unique_lock lock(m_mutex);
    return m_idle.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_out == 0; });
}

void CallQueue::run()
{
    void* raw = nullptr;
    bool ok = false;
    // Next() returns false only once the queue is shut down and every tag has come back.
    while (m_cq.Next(&raw, &ok)) {
        auto* tag = static_cast<QueuedCall::Tag*>(raw);
        // A call whose last tag this was is let go of here, before the tag counts as back: once
        // waitIdle() sees none out, this thread holds no call any more.
        tag->call->back(tag->op, ok).reset();
        std::lock_guard lock(m_mutex);
        if (--m_out == 0)
            m_idle.notify_all();
    }
}

} // namespace velmo::firestore
