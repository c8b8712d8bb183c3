#pragma once

#include "OnlineBackup.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

struct sqlite3;

namespace velmo {

// The one thread that copies, checks and restores the database, so the UI thread never waits on a
// file of hundreds of megabytes. Jobs run one after the other, each on connections of its own; the
// UI thread only posts them and takes their answers. When the worker is destroyed (the program
// ends), the running job is interrupted at its next step or SQL call and the queued ones dropped.
class BackupWorker final : public QObject {
    Q_OBJECT
public:
    // Runs on the worker thread; `steps` carries the stop flag and the interrupt hook for whatever
    // the job copies or checks. Returns the function to run on the UI thread with the answer (or
    // an empty function for none).
    using Job = std::function<std::function<void()>(const CopySteps& steps)>;

    explicit BackupWorker(QObject* parent = nullptr);
    ~BackupWorker() override;

    // Queues `job`; its answer runs on the UI thread unless `context` is gone by then.
    void post(QObject* context, Job job);
    // Whether a job is queued or running.
    bool busy() const;

private:
    struct Task {
        QPointer<QObject> context;
        Job job;
    };
    void run();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Task> m_tasks;
    bool m_running = false;
    std::atomic<bool> m_stopping {false};
    sqlite3* m_interruptible = nullptr; // under m_mutex
    std::thread m_thread;
};

} // namespace velmo
