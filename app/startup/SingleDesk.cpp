#include "SingleDesk.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace velmo {
namespace {

constexpr char kLockFile[] = "velmo-core.lock";
constexpr char kShowRequest[] = "show\n";
constexpr char kShownAnswer[] = "shown\n";
// A caller's message is one short line and a start-up id; anything longer is not one of ours.
constexpr qsizetype kMaxMessage = 4096;
// A desk that has just started takes the lock before it listens: a later start tries for a while.
constexpr int kConnectAttempts = 50;
constexpr int kConnectPauseMs = 100;
// How long a later start waits for the running desk to say it came to the front. The desk answers
// from its event loop, which may be busy building its first page.
constexpr int kAnswerWaitMs = 20000;

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool fillAddress(const QString& path, sockaddr_un& address)
{
    const QByteArray native = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    if (native.size() >= qsizetype(sizeof(address.sun_path)))
        return false;
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    return true;
}

// Sends all of `data`; false when the other end went away.
bool sendAll(int fd, const QByteArray& data)
{
    qsizetype sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(fd, data.constData() + sent, size_t(data.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

// Whether the process at the other end of `fd` runs as this user.
bool sameUser(int fd)
{
    ucred peer {};
    socklen_t size = sizeof(peer);
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

} // namespace

SingleDesk::Claim SingleDesk::claim(const QString& dataDir)
{
    Claim result;
    const QString lockPath = QDir(dataDir).filePath(QString::fromLatin1(kLockFile));
    const int fd = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        result.problem = QStringLiteral("The lock %1 could not be made: %2.").arg(lockPath, systemError(errno));
        return result;
    }
    int locked = 0;
    do
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            result.running = true;
        else
            result.problem = QStringLiteral("The lock %1 could not be taken: %2.").arg(lockPath, systemError(error));
        return result;
    }
    // Only for a person who looks: which process is the desk. The lock itself is the kernel's.
    const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid()) + '\n';
    if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.constData(), size_t(pid.size()), 0) < 0) {
        // The lock holds all the same.
    }
    result.desk.reset(new SingleDesk(fd, dataDir));
    return result;
}

QString SingleDesk::socketPath(const QString& dataDir)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    // Named after the data folder, so desks of several data folders (tests, a second account) each
    // have their own; short, since a socket's path has little room.
    const QByteArray key = QFile::encodeName(QDir(dataDir).canonicalPath());
    const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16);
    return QDir(folder).filePath(QStringLiteral("velmo-core-%1.sock").arg(QString::fromLatin1(hash)));
}

SingleDesk::SingleDesk(int lockFd, const QString& dataDir) : m_lockFd(lockFd), m_socketPath(socketPath(dataDir))
{
    listen();
}

SingleDesk::~SingleDesk()
{
    delete m_listener;
    if (m_listenFd >= 0) {
        ::close(m_listenFd);
        ::unlink(QFile::encodeName(m_socketPath).constData());
    }
    // Closing the file lets go of the lock. The file stays: removing it could let two starts lock
    // two different files of the same name.
    ::close(m_lockFd);
}

void SingleDesk::listen()
{
    sockaddr_un address;
    if (!fillAddress(m_socketPath, address))
        return;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return;
    // A socket left by a desk that crashed: the lock is ours now, so nobody listens on it.
    ::unlink(address.sun_path);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return;
    }
    ::chmod(address.sun_path, S_IRUSR | S_IWUSR);
    m_listenFd = fd;
    m_listener = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_listener, &QSocketNotifier::activated, this, &SingleDesk::acceptCaller);
}

void SingleDesk::acceptCaller()
{
    for (;;) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            return; // none waiting
        }
        if (!sameUser(fd)) {
            ::close(fd);
            continue;
        }
        auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        auto received = std::make_shared<QByteArray>();
        connect(notifier, &QSocketNotifier::activated, this,
            [this, fd, notifier, received] { readCaller(fd, notifier, received); });
    }
}

void SingleDesk::readCaller(int fd, QSocketNotifier* notifier, const std::shared_ptr<QByteArray>& received)
{
    char buffer[512];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof(buffer));
        if (n > 0) {
            received->append(buffer, n);
            if (received->size() > kMaxMessage)
                break;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return; // the rest comes later
        break; // the caller has said all (or went away)
    }
    notifier->setEnabled(false);
    notifier->deleteLater();
    const bool request = received->size() <= kMaxMessage && received->startsWith(kShowRequest);
    if (request) {
        const QByteArray rest = received->mid(qsizetype(std::strlen(kShowRequest)));
        emit showRequested(rest.left(rest.indexOf('\n')).trimmed());
        sendAll(fd, kShownAnswer);
    }
    ::close(fd);
}

bool SingleDesk::askToShow(const QString& dataDir, const QByteArray& activationToken)
{
    sockaddr_un address;
    if (!fillAddress(socketPath(dataDir), address))
        return false;
    int fd = -1;
    for (int attempt = 0; attempt < kConnectAttempts && fd < 0; ++attempt) {
        if (attempt > 0)
            QThread::msleep(kConnectPauseMs);
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
            break;
        const int error = errno;
        ::close(fd);
        fd = -1;
        if (error != ENOENT && error != ECONNREFUSED && error != EINTR)
            return false;
    }
    if (fd < 0)
        return false;
    QByteArray id = activationToken;
    id.replace('\n', ' ');
    const bool sent = sendAll(fd, kShowRequest + id.left(1024) + '\n') && ::shutdown(fd, SHUT_WR) == 0;
    QByteArray answer;
    pollfd wait {fd, POLLIN, 0};
    while (sent && answer.size() < qsizetype(std::strlen(kShownAnswer))) {
        const int ready = ::poll(&wait, 1, kAnswerWaitMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char buffer[64];
        const ssize_t n = ::read(fd, buffer, sizeof(buffer));
        if (n <= 0)
            break;
        answer.append(buffer, n);
    }
    ::close(fd);
    return answer.startsWith(kShownAnswer);
}

} // namespace velmo
