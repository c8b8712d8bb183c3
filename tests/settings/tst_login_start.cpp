// The start at login: the XDG autostart entry the settings page writes and removes.

#include "settings/LoginStart.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmo;

class TestLoginStart : public QObject {
    Q_OBJECT
private slots:
    // Turned on, the entry starts the given program (quoted as desktop entries require) and passes
    // the desktop's own check; turned off, it is gone. Off until the user turns it on.
    void theEntryIsWrittenAndRemoved_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");
        QTest::newRow("installed, by name") << "velmo-core"
                                            << "velmo-core";
        QTest::newRow("a plain path") << "/home/desk/velmo/build/host/velmo-core"
                                      << "/home/desk/velmo/build/host/velmo-core";
        QTest::newRow("a path with a space") << "/opt/Velmo Core/velmo-core"
                                             << "\"/opt/Velmo Core/velmo-core\"";
        QTest::newRow("a path with $, a quote and %") << "/opt/a$b\"c%d/velmo-core"
                                                      << "\"/opt/a\\\\$b\\\\\"c%%d/velmo-core\"";
    }
    void theEntryIsWrittenAndRemoved()
    {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        QTemporaryDir config;
        const LoginStart start(config.path(), program);
        QCOMPARE(start.entryPath(), config.filePath("autostart/velmo-core.desktop"));
        QVERIFY(!start.enabled());

        QVERIFY(start.setEnabled(true).ok());
        QVERIFY(start.enabled());
        QFile entry(start.entryPath());
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QByteArray text = entry.readAll();
        QVERIFY2(text.contains("\nExec=" + exec.toUtf8() + "\n"), text.constData());
        const QString validate = QStandardPaths::findExecutable("desktop-file-validate");
        if (!validate.isEmpty()) {
            QProcess check;
            check.start(validate, {start.entryPath()});
            QVERIFY(check.waitForFinished(30000));
            QVERIFY2(check.exitCode() == 0, check.readAllStandardOutput().constData());
        }
        QVERIFY(start.setEnabled(true).ok()); // again: still one entry, still on
        QVERIFY(start.enabled());

        QVERIFY(start.setEnabled(false).ok());
        QVERIFY(!QFile::exists(start.entryPath()));
        QVERIFY(!start.enabled());
        QVERIFY(start.setEnabled(false).ok()); // already off
    }

    // An entry switched off by the desktop's own settings panel counts as off; turning the start
    // on again writes an entry that is on.
    void anEntrySwitchedOffByTheDesktopIsOff_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("Hidden") << QByteArray("Hidden=true");
        QTest::newRow("GNOME's switch") << QByteArray("X-GNOME-Autostart-enabled=false");
    }
    void anEntrySwitchedOffByTheDesktopIsOff()
    {
        QFETCH(QByteArray, line);
        QTemporaryDir config;
        const LoginStart start(config.path(), "velmo-core");
        QVERIFY(start.setEnabled(true).ok());
        QFile entry(start.entryPath());
        QVERIFY(entry.open(QIODevice::Append));
        entry.write(line + "\n");
        entry.close();
        QVERIFY(!start.enabled());
        QVERIFY(start.setEnabled(true).ok());
        QVERIFY(start.enabled());
    }

    // A configuration folder that cannot hold the entry: the failure is told, not a success.
    void aFailedWriteIsTold()
    {
        QTemporaryDir config;
        QFile blocker(config.filePath("autostart"));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder belongs
        blocker.close();
        const LoginStart start(config.path(), "velmo-core");
        const Outcome outcome = start.setEnabled(true);
        QVERIFY(!outcome.ok());
        QVERIFY2(outcome.message.contains(start.entryPath()), qPrintable(outcome.message));
        QVERIFY(!start.enabled());
    }
};

QTEST_GUILESS_MAIN(TestLoginStart)
#include "tst_login_start.moc"
