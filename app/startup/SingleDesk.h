#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;

namespace velmo {

// One desk per user. Two desks on one data folder would both ring and both charge every time-up, so
// the first start for a data folder holds a lock on it for as long as it runs, and listens on a
// socket of its own for later starts, which ask it to come to the front and end.
// The lock is the kernel's (flock on a file in the data folder): it goes with the process however
// that ends (a crash, kill -9), so a lock left behind never blocks the next start.
class SingleDesk final : public QObject {
    Q_OBJECT
public:
    // What a start finds for its data folder.
    struct Claim {
        std::unique_ptr<SingleDesk> desk; // this process is the desk: keep it for as long as it runs
        bool running = false; // another process is the desk for this folder
        QString problem; // neither: the lock could not be taken (why); start anyway
    };

    // Claims the desk for `dataDir` (which must exist) and, when it is ours, starts listening for
    // later starts. Writes nothing but the lock file.
    static Claim claim(const QString& dataDir);

    // Asks the desk running for `dataDir` to come to the front, passing `activationToken` (the launcher's
    // start-up notice, may be empty). Waits for it a little; true when it answered.
    static bool askToShow(const QString& dataDir, const QByteArray& activationToken);

    // The socket a desk for `dataDir` listens on: in the user's runtime folder, named after the folder.
    static QString socketPath(const QString& dataDir);

    ~SingleDesk() override;
    SingleDesk(const SingleDesk&) = delete;
    SingleDesk& operator=(const SingleDesk&) = delete;

    // Whether later starts can reach this desk (the socket could be made).
    bool listening() const { return m_listenFd >= 0; }

signals:
    // A later start asked this desk to show its window.
    void showRequested(const QByteArray& activationToken);

private:
    SingleDesk(int lockFd, const QString& dataDir);
    void listen();
    void acceptCaller();
    void readCaller(int fd, QSocketNotifier* notifier, const std::shared_ptr<QByteArray>& received);

    int m_lockFd = -1;
    int m_listenFd = -1;
    QString m_socketPath;
    QSocketNotifier* m_listener = nullptr;
};

} // namespace velmo
