#include "MainAppWindow.h"
#include "startup/SingleDesk.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>

#include <csignal>

using namespace velmo;

namespace {

// A user's throw-away folders, shared by every start of the program in one test, as two starts by
// one user share theirs. The runtime folder stays this test's own, where it looks for the desk's
// socket too (each data folder's socket has a name of its own).
class UserFolders {
public:
    UserFolders()
    {
        for (const char* name : {"home", "config", "data", "cache"})
            QDir().mkpath(m_dir.filePath(QString::fromLatin1(name)));
    }

    QString dataDir() const { return m_dir.filePath(QStringLiteral("data/velmo-core")); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }

    // Every file of the program's data and settings, by path, with a hash of its bytes.
    QMap<QString, QByteArray> files() const
    {
        QMap<QString, QByteArray> found;
        for (const char* folder : {"config", "data"}) {
            QDirIterator it(
                m_dir.filePath(QString::fromLatin1(folder)), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile file(it.next());
                found[file.fileName()] = file.open(QIODevice::ReadOnly)
                    ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                    : QByteArray("unreadable");
            }
        }
        return found;
    }

    void start(QProcess& program, const QStringList& arguments = {}) const
    {
        program.setProcessEnvironment(environment());
        program.start(QStringLiteral(VELMO_CORE_PROGRAM), arguments);
        QVERIFY2(program.waitForStarted(30000), qPrintable(program.errorString()));
    }

private:
    QTemporaryDir m_dir;
};

// Ends a desk left running by a failed check.
struct Ender {
    QProcess& program;
    ~Ender()
    {
        if (program.state() != QProcess::NotRunning) {
            ::kill(pid_t(program.processId()), SIGCONT);
            program.kill();
            program.waitForFinished(30000);
        }
    }
};

// Runs a start that is expected to end by itself; returns what it printed.
QByteArray runToTheEnd(const UserFolders& folders, const QStringList& arguments, int& exitCode)
{
    QProcess program;
    folders.start(program, arguments);
    // Well within the test's own time limit, so that a start that hangs is ended with the test.
    if (!program.waitForFinished(45000)) {
        program.kill();
        program.waitForFinished();
        exitCode = -1;
        return "(it did not end)";
    }
    exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -2;
    return program.readAllStandardOutput();
}

} // namespace

class TestSingleDesk : public QObject {
    Q_OBJECT
private slots:
    // The desk holds its data folder while it lives; the next claim succeeds once it is gone.
    void theClaimIsHeldForAsLongAsTheDeskLives()
    {
        QTemporaryDir dir;
        SingleDesk::Claim first = SingleDesk::claim(dir.path());
        QVERIFY(first.desk);
        QVERIFY(first.problem.isEmpty());
        const SingleDesk::Claim second = SingleDesk::claim(dir.path());
        QVERIFY(!second.desk);
        QVERIFY(second.running);
        first.desk.reset();
        const SingleDesk::Claim third = SingleDesk::claim(dir.path());
        QVERIFY(third.desk);
        QVERIFY(!third.running);
    }

    // A later start's request reaches the desk with the launcher's activation token, and is answered.
    void aRequestToShowReachesTheDesk()
    {
        QTemporaryDir dir;
        SingleDesk::Claim claim = SingleDesk::claim(dir.path());
        QVERIFY(claim.desk);
        QVERIFY(claim.desk->listening());
        QSignalSpy shown(claim.desk.get(), &SingleDesk::showRequested);
        // The caller waits for the answer, which the desk gives from this thread's event loop.
        QFuture<bool> answered
            = QtConcurrent::run([path = dir.path()] { return SingleDesk::askToShow(path, "token-42\nextra"); });
        QTRY_VERIFY_WITH_TIMEOUT(answered.isFinished(), 60000);
        QVERIFY(answered.result());
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().first().toByteArray(), QByteArray("token-42 extra"));
    }

    // The window asked to show comes back from the task bar.
    void theWindowIsBroughtBackWhenMinimised()
    {
        MainAppWindow window;
        window.show();
        window.setWindowState(Qt::WindowMinimized);
        QTRY_VERIFY(window.isMinimized());
        window.bringToFront();
        QVERIFY(window.isVisible());
        QVERIFY(!window.isMinimized());
    }

    // Real processes: a second start ends with code 0, brings the running desk forward and writes
    // nothing; also when the running desk does not answer (it is stopped here).
    void aSecondStartLeavesTheRunningDeskAlone()
    {
        UserFolders folders;
        QProcess first;
        const Ender ender {first};
        folders.start(first);
        // The running desk answers once its event loop runs.
        QTRY_VERIFY_WITH_TIMEOUT(SingleDesk::askToShow(folders.dataDir(), {}), 120000);

        int exitCode = 0;
        QByteArray said = runToTheEnd(folders, {}, exitCode);
        QCOMPARE(exitCode, 0);
        QVERIFY2(said.contains("already running") && said.contains("brought to the front"), said.constData());
        QCOMPARE(first.state(), QProcess::Running);

        // Stopped, the running desk can write nothing: any change now would be the second start's.
        QCOMPARE(::kill(pid_t(first.processId()), SIGSTOP), 0);
        const QMap<QString, QByteArray> before = folders.files();
        QVERIFY(before.contains(folders.dataDir() + QStringLiteral("/db.sqlite")));
        said = runToTheEnd(folders, {QStringLiteral("--exit-after-first-paint")}, exitCode);
        QCOMPARE(exitCode, 0);
        QVERIFY2(said.contains("already running"), said.constData());
        QCOMPARE(folders.files(), before);
        QCOMPARE(::kill(pid_t(first.processId()), SIGCONT), 0);
        QCOMPARE(first.state(), QProcess::Running);
    }

    // Real processes: what a desk that ended badly left behind does not keep the next one from starting.
    void aLockLeftBehindDoesNotBlockTheNextStart_data()
    {
        QTest::addColumn<bool>("killed");
        QTest::newRow("a desk killed with SIGKILL") << true;
        QTest::newRow("a lock file naming a live process, and a socket file") << false;
    }
    void aLockLeftBehindDoesNotBlockTheNextStart()
    {
        QFETCH(bool, killed);
        UserFolders folders;
        if (killed) {
            QProcess first;
            const Ender ender {first};
            folders.start(first);
            QTRY_VERIFY_WITH_TIMEOUT(SingleDesk::askToShow(folders.dataDir(), {}), 120000);
            first.kill();
            QVERIFY(first.waitForFinished(30000));
            QVERIFY(QFile::exists(SingleDesk::socketPath(folders.dataDir())));
        } else {
            QVERIFY(QDir().mkpath(folders.dataDir()));
            QFile lock(folders.dataDir() + QStringLiteral("/velmo-core.lock"));
            QVERIFY(lock.open(QIODevice::WriteOnly));
            lock.write(QByteArray::number(QCoreApplication::applicationPid()) + "\nvelmo-core\n");
            lock.close();
            QFile socket(SingleDesk::socketPath(folders.dataDir()));
            QVERIFY(socket.open(QIODevice::WriteOnly));
        }
        QVERIFY(QFile::exists(folders.dataDir() + QStringLiteral("/velmo-core.lock")));

        // The next start shows its window (and quits once it has painted it).
        int exitCode = -1;
        const QByteArray said = runToTheEnd(folders, {QStringLiteral("--exit-after-first-paint")}, exitCode);
        QCOMPARE(exitCode, 0);
        QVERIFY2(!said.contains("already running"), said.constData());

        // And it becomes the desk that later starts find.
        QProcess next;
        const Ender ender {next};
        folders.start(next);
        QTRY_VERIFY_WITH_TIMEOUT(SingleDesk::askToShow(folders.dataDir(), {}), 120000);
    }
};

QTEST_MAIN(TestSingleDesk)
#include "tst_single_desk.moc"
