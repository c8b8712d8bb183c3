// The upgrade of a file of the version before the desk's own tables must survive the program being
// killed at any moment of it: the file is left either as it was or wholly upgraded, never half, and
// the next start finishes the upgrade with every row kept. The binary re-runs itself as the
// upgrading program, which kills itself just before a chosen write to the file or its log.

#include "core/TimeOfDay.h"
#include "db/FaultHooks.h"
#include "db/LocalDatabase.h"
#include "db/Records.h"
#include "db/Schema.h"
#include "support/Fixtures.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

using namespace velmo;

namespace {

constexpr char kUpgradeChildFlag[] = "--upgrade-child";

// The child: opens the file (which upgrades it), killing itself before write `killAt` (0: never),
// and says how many writes opening and closing took.
int runUpgradeChild(const QString& path, int killAt)
{
    sql::faults::killBeforeWrite(killAt);
    {
        LocalDatabase db(path);
        if (Status s = db.open(); !s) {
            std::printf("failed %s\n", qPrintable(s.error()));
            return 1;
        }
    }
    std::printf("writes %d\n", sql::faults::writesSoFar());
    return 0;
}

// Rows of a file read with the plain C API: the schema's objects, or every row of some tables.
QStringList readRows(const QString& path, const QString& select)
{
    sqlite3* db = nullptr;
    QStringList lines;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return {QStringLiteral("cannot open")};
    auto collect = [](void* out, int n, char** values, char**) {
        QStringList cells;
        for (int i = 0; i < n; ++i)
            cells << (values[i] ? QString::fromUtf8(values[i]) : QStringLiteral("NULL"));
        static_cast<QStringList*>(out)->append(cells.join(u'|'));
        return 0;
    };
    char* error = nullptr;
    if (sqlite3_exec(db, select.toUtf8().constData(), collect, &lines, &error) != SQLITE_OK) {
        lines = {QString::fromUtf8(error)};
        sqlite3_free(error);
    }
    sqlite3_close(db);
    return lines;
}

const QStringList kVersion5Tables = {"console", "console_type", "financial", "record", "timer", "user", "online_user"};
const QStringList kDeskTables = {"play_console_type", "owed_portion", "charge_item", "balance_change", "shift"};

// Every row of the version-5 tables, in order.
QStringList version5Rows(const QString& path)
{
    QStringList rows;
    for (const QString& table : kVersion5Tables)
        rows << table + QStringLiteral(":")
             << readRows(path, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
    return rows;
}

// The desk's tables the file holds, and its version.
QStringList deskTablesIn(const QString& path)
{
    QStringList quoted;
    for (const QString& t : kDeskTables)
        quoted << schema::textLiteral(t);
    return readRows(path,
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name IN (%1) ORDER BY name")
            .arg(quoted.join(u',')));
}
int versionOf(const QString& path)
{
    return readRows(path, QStringLiteral("PRAGMA user_version")).value(0).toInt();
}

} // namespace

class TestUpgradeCrash : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QHash<QString, QString> m_templates; // a version-5 file by its kind
    QHash<QString, int> m_writes; // the writes of an upgrade left to finish

    QProcess* upgrade(const QString& path, int killAt)
    {
        auto* p = new QProcess(this);
        p->setProgram(QCoreApplication::applicationFilePath());
        p->setArguments({QString::fromLatin1(kUpgradeChildFlag), path, QString::number(killAt)});
        p->start();
        return p;
    }

    QString copyOf(const QString& kind, const QString& name)
    {
        const QString path = m_dir.filePath(name);
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        if (!QFile::copy(m_templates.value(kind), path))
            return {};
        return path;
    }

private slots:
    // A version-5 file with a few thousand plays (running, paused, finished and deleted), as the
    // desk's earlier build left it (with its indexes, which the upgrade replaces in part) and as
    // the older program left it (no indexes: the upgrade builds them all).
    void initTestCase()
    {
        const QString made = m_dir.filePath(QStringLiteral("made.sqlite"));
        {
            LocalDatabase db(made);
            QVERIFY(db.open());
            const DateTime start = DateTime::fromLocal(2026, 12, 1, 10);
            QVERIFY(db.transaction([&]() -> Status {
                for (int t = 0; t < 3; ++t)
                    (void)test::addConsoleType(db, QStringLiteral("Type %1").arg(t), start);
                for (int c = 0; c < 20; ++c)
                    (void)test::addConsole(db, QStringLiteral("PS %1").arg(c), QStringLiteral("Type %1").arg(c % 3),
                        start, c < 5 ? QStringLiteral("Busy") : QStringLiteral("Free"));
                for (int i = 0; i < 3000; ++i) {
                    RecordCompanion r;
                    r.user = QStringLiteral("Customer %1").arg(i % 97);
                    r.console = QStringLiteral("PS %1").arg(i % 20);
                    r.timeRemaining = r.timePurchased = timeofday::make(1 + i % 3, 30);
                    r.startTime = start + std::chrono::minutes(7 * i);
                    r.endTime = start + std::chrono::minutes(7 * i + 90);
                    r.canDeleteRecord = false;
                    r.timer = QStringLiteral("Kofi");
                    r.timePurchasedList = QString();
                    r.multiplayer = r.micSupport = false;
                    r.timePaused = i % 50 == 1;
                    r.timeUp = i % 50 > 5;
                    r.deleted = i % 50 == 2;
                    r.moneyAdded = i % 50 != 0;
                    r.timeCost = 12.5;
                    (void)db.insert(r);
                }
                for (int d = 0; d < 60; ++d) {
                    FinancialCompanion f;
                    f.money = QStringLiteral("%1.0").arg(100 + d);
                    f.date = QStringLiteral("Day %1").arg(d);
                    (void)db.insert(f);
                }
                return {};
            }));
        }
        QString drop;
        for (const QString& t : kDeskTables)
            drop += QStringLiteral("DROP TABLE %1; ").arg(t);
        QVERIFY(readRows(made, drop + QStringLiteral("PRAGMA user_version = 5; PRAGMA journal_mode = DELETE; VACUUM;"))
                    .value(0)
                    .startsWith(u"delete"));
        const QString bare = m_dir.filePath(QStringLiteral("bare.sqlite"));
        QVERIFY(QFile::copy(made, bare));
        QString dropIndexes;
        for (const QString& index : readRows(bare,
                 QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' "
                                "AND sql IS NOT NULL")))
            dropIndexes += QStringLiteral("DROP INDEX %1; ").arg(index);
        QVERIFY(!dropIndexes.isEmpty());
        QVERIFY(readRows(bare, dropIndexes + QStringLiteral("VACUUM;")).isEmpty());
        m_templates.insert(QStringLiteral("with indexes"), made);
        m_templates.insert(QStringLiteral("bare"), bare);
        // How many writes an upgrade takes, from the first to the last (the checkpoint at closing).
        for (auto it = m_templates.cbegin(); it != m_templates.cend(); ++it) {
            const QString path = copyOf(it.key(), QStringLiteral("count.sqlite"));
            std::unique_ptr<QProcess> child(upgrade(path, 0));
            QVERIFY(child->waitForFinished(60'000));
            const QByteArray output = child->readAllStandardOutput();
            QVERIFY2(output.startsWith("writes "), output.constData());
            m_writes.insert(it.key(), output.mid(7).trimmed().toInt());
            QVERIFY(m_writes.value(it.key()) > 10);
            QCOMPARE(versionOf(path), schema::kVersion);
        }
    }

    void killedMidwayIsFinishedNextTime_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("when"); // the share of the upgrade's writes made before the kill
        for (const char* kind : {"with indexes", "bare"})
            for (double when : {0.0, 0.1, 0.25, 0.5, 0.75, 0.9, 0.99})
                QTest::addRow("%s, after %d%% of its writes", kind, int(when * 100))
                    << QString::fromLatin1(kind) << when;
    }

    void killedMidwayIsFinishedNextTime()
    {
        QFETCH(QString, kind);
        QFETCH(double, when);
        const QString path = copyOf(kind, QStringLiteral("upgraded.sqlite"));
        QVERIFY(!path.isEmpty());
        const QStringList before = version5Rows(path);
        QVERIFY(before.size() > 3000);

        const int writes = m_writes.value(kind);
        const int killAt = std::clamp(int(when * writes), 1, writes);
        std::unique_ptr<QProcess> child(upgrade(path, killAt));
        QVERIFY(child->waitForFinished(60'000));
        QCOMPARE(child->exitStatus(), QProcess::CrashExit);

        // Left as it was, or wholly upgraded: never the desk's tables without the version, or half of them.
        QCOMPARE(readRows(path, QStringLiteral("PRAGMA integrity_check")), QStringList {QStringLiteral("ok")});
        const int version = versionOf(path);
        QVERIFY2(version == 5 || version == schema::kVersion, qPrintable(QString::number(version)));
        QStringList sortedDesk = kDeskTables;
        sortedDesk.sort();
        QCOMPARE(deskTablesIn(path), version == 5 ? QStringList() : sortedDesk);
        QCOMPARE(version5Rows(path), before);

        // The next start finishes it, and every row is as it was.
        {
            LocalDatabase db(path);
            QVERIFY(db.open());
            QVERIFY2(db.missingSchema().isEmpty(), qPrintable(db.missingSchema().join(u',')));
        }
        QCOMPARE(versionOf(path), schema::kVersion);
        QCOMPARE(version5Rows(path), before);
        // The plays running or paused then keep their console's type.
        QCOMPARE(readRows(path, QStringLiteral("SELECT count(*) FROM play_console_type")),
            readRows(path, QStringLiteral("SELECT count(*) FROM record WHERE time_up = 0 AND deleted = 0")));
        QCOMPARE(readRows(path, QStringLiteral("PRAGMA integrity_check")), QStringList {QStringLiteral("ok")});
        QCOMPARE(readRows(path,
                     QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name LIKE "
                                    "'record_kept_by_%'")),
            QStringList {QStringLiteral("7")});
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String(kUpgradeChildFlag))
        return runUpgradeChild(arguments.at(2), arguments.at(3).toInt());
    TestUpgradeCrash tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_upgrade_crash.moc"
