#include "OnlineBackup.h"

#include "core/PrivateFiles.h"
#include "prefs/AtomicFileWriter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace velmo {
namespace {

constexpr int kBusyTimeoutMs = 10'000;
// The copy is written to disk every few megabytes while it is made. Left to pile up in the page
// cache, hundreds of megabytes would go to disk at its final sync, and a charge committed on the
// desk meanwhile waits for all of them: the file system writes a file's new blocks before any
// later commit of its journal, and the charge's own sync needs such a commit.
constexpr qint64 kWriteBackBytes = 4 << 20;
// The page cache of the connection that checks a copy: the integrity check looks every row of a
// table up in each of its indexes, and a cache smaller than those indexes reads the same pages from
// the file again and again. Only the pages read are held, for the length of the check.
constexpr const char* kCheckCache = "PRAGMA cache_size = -262144;";

struct CloseDb {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, CloseDb>;

QString errorOf(sqlite3* db, int rc)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
}

Result<Db> openFile(const QString& path, int flags)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, flags, nullptr);
    Db db(raw);
    if (rc != SQLITE_OK)
        return Result<Db>::failure(errorOf(raw, rc));
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    sqlite3_extended_result_codes(raw, 1);
    return db;
}

bool exec(sqlite3* db, const char* sql, QString& error)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    error = message ? QString::fromUtf8(message) : errorOf(db, SQLITE_ERROR);
    sqlite3_free(message);
    return false;
}

// The rows of a one-column select, as integers or texts.
bool column(sqlite3* db, const QByteArray& sql, QList<QVariant>& out, QString& error)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
        error = errorOf(db, SQLITE_ERROR);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        switch (sqlite3_column_type(st, 0)) {
        case SQLITE_INTEGER:
            out << QVariant(qint64(sqlite3_column_int64(st, 0)));
            break;
        case SQLITE_NULL:
            out << QVariant();
            break;
        default:
            out << QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
        }
    }
    if (rc != SQLITE_DONE)
        error = errorOf(db, rc);
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

QByteArray quoted(const QString& name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return '"' + q.toUtf8() + '"';
}

// What the check compares: the schema version and every table's row count, read in the caller's
// transaction (when it has one).
struct Content {
    int version = 0;
    QMap<QString, qint64> rowCounts;
    std::optional<qint64> lastSale;
};

bool readContent(sqlite3* db, Content& content, QString& error)
{
    QList<QVariant> version;
    if (!column(db, "PRAGMA user_version;", version, error) || version.isEmpty())
        return false;
    content.version = version.first().toInt();
    QList<QVariant> tables;
    if (!column(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name;", tables, error))
        return false;
    for (const QVariant& t : std::as_const(tables)) {
        QList<QVariant> n;
        if (!column(db, "SELECT count(*) FROM " + quoted(t.toString()) + ';', n, error) || n.isEmpty())
            return false;
        content.rowCounts.insert(t.toString(), n.first().toLongLong());
    }
    if (content.rowCounts.contains(QStringLiteral("charge_item"))) {
        QList<QVariant> last;
        if (!column(db, "SELECT max(charged_at) FROM charge_item;", last, error))
            return false;
        if (!last.isEmpty() && !last.first().isNull())
            content.lastSale = last.first().toLongLong();
    }
    return true;
}

bool syncFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

bool renameOver(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool cancelled(const CopySteps& steps)
{
    return steps.cancelled && steps.cancelled->load();
}

// Copies every page of `source` (in its open transaction) into `target` (the file `targetFile`),
// step by step, writing what was copied to disk every few megabytes.
bool copyPages(sqlite3* source, sqlite3* target, const QString& targetFile, const CopySteps& steps, QString& error)
{
    sqlite3_backup* job = sqlite3_backup_init(target, "main", source, "main");
    if (!job) {
        error = errorOf(target, SQLITE_ERROR);
        return false;
    }
    // Its own descriptor of the copy, only to ask for what was written to go to disk.
    const int fd = ::open(QFile::encodeName(targetFile).constData(), O_RDONLY | O_CLOEXEC);
    QList<QVariant> pageSize;
    QString ignored;
    const qint64 pageBytes = column(source, "PRAGMA page_size;", pageSize, ignored) && !pageSize.isEmpty()
        ? std::max<qint64>(512, pageSize.first().toLongLong())
        : 4096;
    qint64 unsynced = 0;
    int rc = SQLITE_OK;
    int done = 0;
    while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (cancelled(steps)) {
            sqlite3_backup_finish(job);
            if (fd >= 0)
                ::close(fd);
            error = QStringLiteral("the program was ending");
            return false;
        }
        const int before = sqlite3_backup_remaining(job);
        rc = sqlite3_backup_step(job, steps.pagesPerStep);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            QThread::msleep(5);
            continue;
        }
        unsynced += qint64(std::max(0, before - sqlite3_backup_remaining(job))) * pageBytes;
        if (fd >= 0 && unsynced >= kWriteBackBytes) {
            ::fdatasync(fd);
            unsynced = 0;
        }
        if (rc == SQLITE_OK && steps.afterStep)
            steps.afterStep(++done);
    }
    if (fd >= 0)
        ::close(fd);
    const int finished = sqlite3_backup_finish(job);
    if (rc != SQLITE_DONE || finished != SQLITE_OK) {
        error = errorOf(target, rc != SQLITE_DONE ? rc : finished);
        return false;
    }
    return true;
}

} // namespace

Result<BackupRecord> OnlineBackup::make(const QString& livePath, const QString& target, BackupKind kind,
    DateTime madeAt, const CopySteps& steps, bool withRecord)
{
    using R = Result<BackupRecord>;
    if (!QFileInfo(livePath).isFile())
        return R::failure(QStringLiteral("the database %1 does not exist").arg(livePath));
    const QString partial = partialName(target);
    const QString recordFile = BackupRecord::recordPathFor(target);
    QFile::remove(partial);
    // Private from its first byte: SQLite keeps the permissions of a file it finds.
    {
        QFile created(partial);
        if (!created.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return R::failure(QStringLiteral("%1 cannot be written: %2").arg(partial, created.errorString()));
        created.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    const auto fail = [&](const QString& why) {
        if (steps.running)
            steps.running(nullptr);
        QFile::remove(partial);
        QFile::remove(partial + QStringLiteral("-journal"));
        return R::failure(why);
    };

    Content live;
    QString unreadable;
    {
        auto source = openFile(livePath, SQLITE_OPEN_READWRITE);
        if (!source)
            return fail(source.error());
        sqlite3* src = source->get();
        QString error;
        // A reader only; one read transaction holds the snapshot that is counted and copied.
        if (!exec(src, "PRAGMA query_only = 1; BEGIN;", error))
            return fail(error);
        if (!readContent(src, live, error)) {
            // The copy taken before a restore is kept whatever the live file holds: a damaged
            // database is often why it is being replaced, and it may still be wanted.
            if (kind != BackupKind::BeforeRestore)
                return fail(error);
            unreadable = error;
        }
        auto copy = openFile(partial, SQLITE_OPEN_READWRITE);
        if (!copy)
            return fail(copy.error());
        if (steps.running)
            steps.running(src);
        // Synced here as it goes (see copyPages) and as a whole before it is checked: SQLite's own
        // syncs of it would only repeat that.
        if (!exec(copy->get(), "PRAGMA synchronous = OFF;", error))
            return fail(error);
        if (!copyPages(src, copy->get(), partial, steps, error))
            return fail(error);
        if (steps.running)
            steps.running(nullptr);
        (void)exec(src, "COMMIT;", error);
        // The copy carries the live file's WAL mode; a plain journal makes it one self-contained
        // file that opens anywhere, also read-only.
        if (!exec(copy->get(), "PRAGMA journal_mode = DELETE;", error))
            return fail(error);
        if (sqlite3_close(copy.value().release()) != SQLITE_OK)
            return fail(QStringLiteral("the copy could not be closed"));
    }
    if (!syncFile(partial))
        return fail(QStringLiteral("%1 could not be written to disk").arg(partial));
    QString problem = unreadable.isEmpty() ? check(partial, live.version, live.rowCounts, steps) : unreadable;
    if (!problem.isEmpty() && kind != BackupKind::BeforeRestore)
        return fail(QStringLiteral("the copy failed its check: %1").arg(problem));

    BackupRecord record;
    record.file = target;
    record.kind = kind;
    record.madeAt = DateTime::fromSeconds(madeAt.secondsSinceEpoch());
    record.size = QFileInfo(partial).size();
    record.schemaVersion = live.version;
    record.plays = live.rowCounts.value(QStringLiteral("record"));
    record.lastSale = live.lastSale;
    record.rowCounts = live.rowCounts;
    record.digest = sha256Of(partial);
    if (record.digest.isEmpty())
        return fail(QStringLiteral("%1 cannot be read back").arg(partial));
    record.verified = problem.isEmpty();
    record.problem = problem;
    // The record first: a backup under its final name always has its record beside it.
    if (withRecord && !AtomicFileWriter::writeNow(recordFile, record.toJson()))
        return fail(QStringLiteral("its check record %1 cannot be written").arg(recordFile));
    if (!renameOver(partial, target)) {
        const QString why = QString::fromLocal8Bit(strerror(errno));
        if (withRecord)
            QFile::remove(recordFile);
        return fail(QStringLiteral("%1 cannot be renamed: %2").arg(partial, why));
    }
    syncFolder(QFileInfo(target).absolutePath());
    return record;
}

QString OnlineBackup::check(
    const QString& file, int schemaVersion, const QMap<QString, qint64>& rowCounts, const CopySteps& steps)
{
    auto opened = openFile(file, SQLITE_OPEN_READONLY);
    if (!opened)
        return opened.error();
    sqlite3* db = opened->get();
    QString error;
    (void)exec(db, kCheckCache, error);
    if (steps.running)
        steps.running(db);
    const auto done = [&](QString problem) {
        if (steps.running)
            steps.running(nullptr);
        return problem;
    };
    QList<QVariant> integrity;
    if (!column(db, "PRAGMA integrity_check;", integrity, error))
        return done(error);
    QStringList problems;
    for (const QVariant& line : std::as_const(integrity))
        if (line.toString() != QLatin1String("ok"))
            problems << line.toString();
    if (!problems.isEmpty())
        return done(problems.join(QLatin1Char('\n')).left(500));
    Content content;
    if (!readContent(db, content, error))
        return done(error);
    if (content.version != schemaVersion)
        return done(QStringLiteral("its schema version is %1, not %2").arg(content.version).arg(schemaVersion));
    for (auto it = rowCounts.cbegin(); it != rowCounts.cend(); ++it)
        if (content.rowCounts.value(it.key(), -1) != it.value())
            return done(QStringLiteral("table %1 holds %2 rows, not %3")
                            .arg(it.key())
                            .arg(content.rowCounts.value(it.key(), 0))
                            .arg(it.value()));
    if (content.rowCounts.size() != rowCounts.size())
        return done(QStringLiteral("it holds %1 tables, not %2").arg(content.rowCounts.size()).arg(rowCounts.size()));
    return done({});
}

QString OnlineBackup::sha256Of(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

Status OnlineBackup::copyFile(const QString& from, const QString& to)
{
    const QString partial = partialName(to);
    QFile::remove(partial);
    QFile in(from);
    QFile out(partial);
    if (!in.open(QIODevice::ReadOnly))
        return Status::failure(QStringLiteral("%1 cannot be read: %2").arg(from, in.errorString()));
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return Status::failure(QStringLiteral("%1 cannot be written: %2").arg(partial, out.errorString()));
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    qint64 unsynced = 0;
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0 || (n > 0 && out.write(buffer.constData(), n) != n)) {
            const QString why = n < 0 ? in.errorString() : out.errorString();
            out.close();
            QFile::remove(partial);
            return Status::failure(QStringLiteral("%1 could not be copied to %2: %3").arg(from, to, why));
        }
        if (n == 0)
            break;
        // To disk as it goes, like a new backup (see kWriteBackBytes).
        unsynced += n;
        if (unsynced >= kWriteBackBytes && out.flush()) {
            ::fdatasync(out.handle());
            unsynced = 0;
        }
    }
    const bool flushed = out.flush() && ::fsync(out.handle()) == 0;
    out.close();
    if (!flushed || !renameOver(partial, to)) {
        QFile::remove(partial);
        return Status::failure(QStringLiteral("%1 could not be written to disk").arg(to));
    }
    syncFolder(QFileInfo(to).absolutePath());
    return {};
}

void OnlineBackup::syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace velmo
