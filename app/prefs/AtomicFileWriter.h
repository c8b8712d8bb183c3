#pragma once

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace velmo {

// Writes the latest submitted content of one file on a thread of its own, replacing the file
// atomically (write to a temporary file, then rename). Older contents that were not written yet
// are skipped: only the newest matters. The content is made on that thread too, by the producer
// submitted, so the caller pays neither for encoding it nor for skipped versions.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(QString path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    using Producer = std::function<QByteArray()>;
    void submit(Producer content);
    // Waits until everything submitted so far has been written (or has failed).
    void flush();
    // Writes content now, on the calling thread. Returns false on failure.
    static bool writeNow(const QString& path, const QByteArray& content);

private:
    void run();

    QString m_path;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    Producer m_pending;
    quint64 m_submitted = 0;
    quint64 m_written = 0;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace velmo
