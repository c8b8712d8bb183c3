/*
 * Injects database faults at two levels. Failing selects are decided per thread before a statement
 * is stepped: failsStep() uses up one planned failure and remembers the connection, and
 * lastErrorOf() then supplies the text. Full disks and kills work lower down, in an SQLite file
 * system that wraps the default one and forwards each file call to the real file unless a fault is
 * due. Their switches are atomics shared by the whole process, because connections on several
 * threads may write at once.
 */
#include "FaultHooks.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <mutex>

namespace velmo::sql::faults {
namespace {

// Kept per thread, so a failure planned on one thread leaves selects on the others alone.
thread_local int t_selectsToFail = 0;
thread_local sqlite3* t_failedOn = nullptr;

std::atomic<bool> g_diskFull {false};
std::atomic<int> g_killBefore {0};
std::atomic<int> g_writes {0};

// A file of the full-disk file system: the real file follows it in the same block.
struct FullFile {
    // Has to stay the first member: SQLite hands back a pointer to this base, and full() casts it
    // to the whole FullFile.
    sqlite3_file base;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

FullFile* full(sqlite3_file* f)
{
    return reinterpret_cast<FullFile*>(f);
}
sqlite3_file* real(sqlite3_file* f)
{
    return full(f)->real();
}

int xClose(sqlite3_file* f)
{
    // The real file has no methods when its own open failed, and then there is nothing to close.
    return real(f)->pMethods ? real(f)->pMethods->xClose(real(f)) : SQLITE_OK;
}
int xRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset)
{
    return real(f)->pMethods->xRead(real(f), buffer, amount, offset);
}
int xWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset)
{
    // Counted before the kill test, so after killBeforeWrite(3) two writes go through and the
    // third ends the process before its bytes reach the real file. The test is >= so that a thread
    // which counts past the limit at the same moment stops too.
    const int write = ++g_writes;
    if (const int killAt = g_killBefore.load(); killAt > 0 && write >= killAt)
        std::raise(SIGKILL);
    if (g_diskFull.load())
        return SQLITE_FULL;
    return real(f)->pMethods->xWrite(real(f), buffer, amount, offset);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    // Truncating fails on a full disk as well, but it is neither counted as a write nor a point
    // where the process is killed.
    if (g_diskFull.load())
        return SQLITE_FULL;
    return real(f)->pMethods->xTruncate(real(f), size);
}
int xSync(sqlite3_file* f, int flags)
{
    return real(f)->pMethods->xSync(real(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return real(f)->pMethods->xFileSize(real(f), size);
}
int xLock(sqlite3_file* f, int level)
{
    return real(f)->pMethods->xLock(real(f), level);
}
int xUnlock(sqlite3_file* f, int level)
{
    return real(f)->pMethods->xUnlock(real(f), level);
}
int xCheckReservedLock(sqlite3_file* f, int* out)
{
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg)
{
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int xSectorSize(sqlite3_file* f)
{
    return real(f)->pMethods->xSectorSize(real(f));
}
int xDeviceCharacteristics(sqlite3_file* f)
{
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
int xShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out)
{
    return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f)
{
    real(f)->pMethods->xShmBarrier(real(f));
}
int xShmUnmap(sqlite3_file* f, int deleteFlag)
{
    return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
}
int xFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out)
{
    return real(f)->pMethods->xFetch(real(f), offset, amount, out);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* p)
{
    return real(f)->pMethods->xUnfetch(real(f), offset, p);
}

sqlite3_vfs* g_real = nullptr;
// Indexed directly by version, so entry 0 stays unused.
sqlite3_io_methods g_methods[4] {}; // by the real file's version (1 to 3)

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    FullFile* f = full(file);
    // SQLite calls xClose only on a file whose pMethods is set, so this stays null unless the real
    // open supplied methods.
    f->base.pMethods = nullptr;
    const int rc = g_real->xOpen(g_real, name, f->real(), flags, outFlags);
    const sqlite3_io_methods* methods = f->real()->pMethods;
    if (methods) {
        // SQLite reads iVersion to learn which methods it may call. The table must therefore not
        // promise more than the real file has, and versions above 3 are cut to 3, the highest
        // forwarded here.
        const int version = std::min(methods->iVersion, 3);
        f->base.pMethods = &g_methods[version];
    }
    return rc;
}

sqlite3_vfs g_vfs {};

void install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Looked up before g_vfs is registered as the default; afterwards the same lookup would
        // return the wrapper, which would then forward to itself.
        g_real = sqlite3_vfs_find(nullptr);
        for (int version = 1; version <= 3; ++version) {
            sqlite3_io_methods& m = g_methods[version];
            m = sqlite3_io_methods {version, xClose, xRead, xWrite, xTruncate, xSync, xFileSize, xLock, xUnlock,
                xCheckReservedLock, xFileControl, xSectorSize, xDeviceCharacteristics, nullptr, nullptr, nullptr,
                nullptr, nullptr, nullptr};
            // The shared-memory calls, which write-ahead logging uses, exist from version 2 on,
            // and the memory-mapped fetches from version 3.
            if (version >= 2) {
                m.xShmMap = xShmMap;
                m.xShmLock = xShmLock;
                m.xShmBarrier = xShmBarrier;
                m.xShmUnmap = xShmUnmap;
            }
            if (version >= 3) {
                m.xFetch = xFetch;
                m.xUnfetch = xUnfetch;
            }
        }
        // Everything but opening files is the real file system's.
        g_vfs = *g_real;
        g_vfs.pNext = nullptr;
        // SQLite allocates this many bytes for each open file: the wrapper first, then room for
        // the real file that real() finds right behind it.
        g_vfs.szOsFile = int(sizeof(FullFile)) + g_real->szOsFile;
        g_vfs.zName = "velmo-faults";
        g_vfs.pAppData = nullptr;
        g_vfs.xOpen = xOpen;
        // The calls that are not about one file go to the real file system.
        g_vfs.xDelete = [](sqlite3_vfs*, const char* name, int sync) { return g_real->xDelete(g_real, name, sync); };
        g_vfs.xAccess = [](sqlite3_vfs*, const char* name, int flags, int* out) {
            return g_real->xAccess(g_real, name, flags, out);
        };
        g_vfs.xFullPathname = [](sqlite3_vfs*, const char* name, int n, char* out) {
            return g_real->xFullPathname(g_real, name, n, out);
        };
        g_vfs.xRandomness = [](sqlite3_vfs*, int n, char* out) { return g_real->xRandomness(g_real, n, out); };
        g_vfs.xSleep = [](sqlite3_vfs*, int us) { return g_real->xSleep(g_real, us); };
        g_vfs.xCurrentTime = [](sqlite3_vfs*, double* out) { return g_real->xCurrentTime(g_real, out); };
        g_vfs.xGetLastError = [](sqlite3_vfs*, int n, char* out) { return g_real->xGetLastError(g_real, n, out); };
        g_vfs.xCurrentTimeInt64
            = [](sqlite3_vfs*, sqlite3_int64* out) { return g_real->xCurrentTimeInt64(g_real, out); };
        // Version 2 covers xCurrentTimeInt64 but leaves out the system-call overrides of version
        // 3.
        g_vfs.iVersion = 2;
        // The 1 makes this the default, so connections opened later without naming a file system
        // use it, while those already open keep the real one.
        sqlite3_vfs_register(&g_vfs, 1);
    });
}

} // namespace

void failNextSelects(int count)
{
    t_selectsToFail = count;
}

void setDiskFull(bool on)
{
    install();
    g_diskFull.store(on);
}

void killBeforeWrite(int count)
{
    install();
    // Zeroed before the new limit is set, or writes counted earlier could reach that limit at
    // once.
    g_writes.store(0);
    g_killBefore.store(count);
}

int writesSoFar()
{
    return g_writes.load();
}

bool failsStep(sqlite3_stmt* statement)
{
    // Cleared on each call, so an earlier fault is not reported as the reason for a later step's
    // error.
    t_failedOn = nullptr;
    // A busy statement has already returned rows, so a select can fail only on its first step and
    // uses up one planned failure, not one per row. The read-only test keeps out a WITH that ends
    // in an INSERT, UPDATE or DELETE.
    if (t_selectsToFail <= 0 || sqlite3_stmt_busy(statement) || !sqlite3_stmt_readonly(statement))
        return false;
    const char* sql = sqlite3_sql(statement);
    if (!sql || (sqlite3_strnicmp(sql, "SELECT", 6) != 0 && sqlite3_strnicmp(sql, "WITH", 4) != 0))
        return false;
    --t_selectsToFail;
    t_failedOn = sqlite3_db_handle(statement);
    return true;
}

const char* lastErrorOf(sqlite3* db)
{
    // Null tells the caller that the fault was not on this connection, so SQLite's own message
    // applies.
    if (!db || t_failedOn != db)
        return nullptr;
    return sqlite3_errstr(SQLITE_IOERR_READ);
}

} // namespace velmo::sql::faults
