#include "AtomicFileWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <utility>

namespace velmo {

AtomicFileWriter::AtomicFileWriter(QString path) : m_path(std::move(path)), m_thread([this] { run(); }) {}

AtomicFileWriter::~AtomicFileWriter()
{
    flush();
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void AtomicFileWriter::submit(Producer content)
{
    {
        std::lock_guard lock(m_mutex);
        m_pending = std::move(content);
        ++m_submitted;
    }
    m_changed.notify_all();
}

void AtomicFileWriter::flush()
{
    std::unique_lock lock(m_mutex);
    const quint64 target = m_submitted;
    m_changed.wait(lock, [&] { return m_written >= target; });
}

bool AtomicFileWriter::writeNow(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Settings hold the PIN's hash: the file is for this account alone.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(content) != content.size())
        return false;
    // QSaveFile flushes and fsyncs before the rename, so the old file stays until the new one is whole.
    return file.commit();
}

void AtomicFileWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return m_stop || m_written < m_submitted; });
        if (m_written >= m_submitted && m_stop)
            return;
        const Producer produce = std::exchange(m_pending, {});
        const quint64 generation = m_submitted;
        lock.unlock();
        // A failed write is not reported: the in-memory value stays as written for this run.
        writeNow(m_path, produce());
        lock.lock();
        m_written = generation;
        m_changed.notify_all();
    }
}

} // namespace velmo
