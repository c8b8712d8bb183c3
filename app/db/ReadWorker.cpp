#include "ReadWorker.h"

#include "Regexp.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace velmo {

namespace {

constexpr int kBusyTimeoutMs = 5000;
// How often (in SQLite virtual-machine steps) a running select looks at its cancel flag: often
// enough that a newer keystroke stops an older search within a fraction of a millisecond.
constexpr int kCancelCheckSteps = 1000;

} // namespace

ReadWorker::ReadWorker(QString databasePath, QObject* parent) : QObject(parent), m_path(std::move(databasePath))
{
    m_thread = std::thread([this] { run(); });
}

ReadWorker::~ReadWorker()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        for (Task& task : m_tasks)
            task.cancelled->store(true);
        m_tasks.clear();
        if (m_running)
            m_running->store(true);
    }
    m_wake.notify_one();
    m_thread.join();
}

ReadWorker::CancelFlag ReadWorker::post(QObject* context, Job job)
{
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(Task {QPointer<QObject>(context), cancelled, std::move(job)});
    }
    m_wake.notify_one();
    return cancelled;
}

QString ReadWorker::openReading(sql::Connection& connection, const QString& path)
{
    // Never creates the file: the program's own connection has made it by the time anyone reads.
    if (!QFileInfo::exists(path))
        return QStringLiteral("The database %1 does not exist").arg(path);
    if (Status s = connection.open(path); !s)
        return s.error();
    sqlite3_busy_timeout(connection.handle(), kBusyTimeoutMs);
    // A reader only: whatever a job's SQL says, this connection writes nothing.
    if (Status s = connection.exec(QStringLiteral("PRAGMA query_only = 1; PRAGMA cache_size = -16384;")); !s) {
        connection.close();
        return s.error();
    }
    registerRegexp(connection.handle());
    return {};
}

void ReadWorker::run()
{
    sql::Connection connection;
    bool warned = false;
    for (;;) {
        Task task;
        std::atomic<bool>* flag = nullptr;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
            if (m_stopping)
                break;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
            flag = task.cancelled.get();
            m_running = task.cancelled;
            m_current.store(flag);
        }
        const auto finished = [this] {
            m_current.store(nullptr);
            std::lock_guard lock(m_mutex);
            m_running.reset();
        };
        if (task.cancelled->load()) {
            finished();
            continue;
        }
        if (!connection.isOpen()) {
            // Opened at the first job and kept. A failure is the job's to report (its SQL fails), and
            // the next job tries again: the file may be there by then, or the fault gone.
            const QString error = openReading(connection, m_path);
            if (!error.isEmpty()) {
                if (!warned)
                    qWarning("The reading connection cannot open: %s", qUtf8Printable(error));
                warned = true;
            } else {
                warned = false;
                sqlite3_progress_handler(connection.handle(), kCancelCheckSteps, [](void* self) -> int {
                    const std::atomic<bool>* running = static_cast<ReadWorker*>(self)->m_current.load();
                    return running && running->load() ? 1 : 0;
                }, this);
            }
        }
        std::function<void()> answer = task.job(connection, *flag);
        finished();
        if (!answer || task.cancelled->load())
            continue;
        QMetaObject::invokeMethod(this, [context = task.context, cancelled = task.cancelled, answer = std::move(answer)] {
            // Checked again on the UI thread: a cancel can come while the answer is on its way.
            if (context && !cancelled->load())
                answer();
        }, Qt::QueuedConnection);
    }
    connection.close();
}

} // namespace velmo
