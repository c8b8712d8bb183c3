#include "BackupWorker.h"

#include <sqlite3.h>

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace velmo {

BackupWorker::BackupWorker(QObject* parent) : QObject(parent)
{
    m_thread = std::thread([this] { run(); });
}

BackupWorker::~BackupWorker()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping.store(true);
        m_tasks.clear();
        // A long integrity check or copy call stops within a moment instead of holding up the exit.
        if (m_interruptible)
            sqlite3_interrupt(m_interruptible);
    }
    m_wake.notify_one();
    m_thread.join();
}

void BackupWorker::post(QObject* context, Job job)
{
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(Task {QPointer<QObject>(context), std::move(job)});
    }
    m_wake.notify_one();
}

bool BackupWorker::busy() const
{
    std::lock_guard lock(m_mutex);
    return m_running || !m_tasks.empty();
}

void BackupWorker::run()
{
#ifdef __linux__
    // A copy's check keeps a processor busy for many seconds; on a desk with two, the UI thread
    // (the countdowns, the charges) must not wait for it to be taken off one. A lower priority for
    // this thread alone (on Linux a thread's nice value is its own) lets the UI thread in first.
    constexpr int kNice = 10;
    (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kNice);
#endif
    CopySteps steps;
    steps.cancelled = &m_stopping;
    steps.running = [this](sqlite3* db) {
        std::lock_guard lock(m_mutex);
        m_interruptible = db;
        if (db && m_stopping.load())
            sqlite3_interrupt(db);
    };
    for (;;) {
        Task task;
        {
            std::unique_lock lock(m_mutex);
            m_running = false;
            m_wake.wait(lock, [this] { return m_stopping.load() || !m_tasks.empty(); });
            if (m_stopping.load())
                return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
            m_running = true;
        }
        std::function<void()> answer = task.job(steps);
        if (!answer || m_stopping.load())
            continue;
        QMetaObject::invokeMethod(
            this,
            [context = task.context, answer = std::move(answer)] {
                if (context)
                    answer();
            },
            Qt::QueuedConnection);
    }
}

} // namespace velmo
