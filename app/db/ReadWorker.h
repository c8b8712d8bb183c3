#pragma once

#include "Sqlite.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace velmo {

// A reading connection of its own on a thread of its own, for selects that can take long (a search
// over years of records): the UI thread only posts the work and takes the answer. The connection
// reads committed data only (the database is in WAL mode, so it never blocks the writer) and
// cannot write. Jobs run one after the other; a job can be cancelled, which interrupts its SQL.
class ReadWorker final : public QObject {
    Q_OBJECT
public:
    // A job's cancel flag: set it to stop the job; its SQL fails with "interrupted" soon after.
    using CancelFlag = std::shared_ptr<std::atomic<bool>>;
    // Runs on the worker thread with its connection; returns the function to run on the UI thread
    // with the answer (or an empty function for none).
    using Job = std::function<std::function<void()>(sql::Connection& connection, const std::atomic<bool>& cancelled)>;

    explicit ReadWorker(QString databasePath, QObject* parent = nullptr);
    ~ReadWorker() override;

    // Queues `job`. Its answer runs on the UI thread unless the job was cancelled by then or
    // `context` is gone.
    CancelFlag post(QObject* context, Job job);

    // Opens the connection: the failure text, or empty. Called on the worker thread by each job.
    static QString openReading(sql::Connection& connection, const QString& path);

private:
    struct Task {
        QPointer<QObject> context;
        CancelFlag cancelled;
        Job job;
    };
    void run();

    QString m_path;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Task> m_tasks;
    bool m_stopping = false;
    // The job that runs now: its flag, kept alive here for the destructor (under the mutex), and
    // the same flag for the connection's progress handler on the worker thread.
    CancelFlag m_running;
    std::atomic<std::atomic<bool>*> m_current {nullptr};
    std::thread m_thread;
};

} // namespace velmo
