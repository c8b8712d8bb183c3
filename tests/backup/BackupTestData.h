#pragma once

#include <QString>

#include <sqlite3.h>

namespace velmo::test {

// Plays and sales written straight into a database file, as the desk writes them: `count` plays
// starting at `firstStart` (seconds, one a minute), the last `running` of them still running, and
// one itemised charge with its day's sales entry per play.
inline bool addPlaysAndSales(const QString& file, int count, qint64 firstStart, int running = 0)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    sqlite3_busy_timeout(db, 10'000);
    bool ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* play = nullptr;
    sqlite3_stmt* charge = nullptr;
    sqlite3_stmt* sale = nullptr;
    ok = ok
        && sqlite3_prepare_v2(db,
               "INSERT INTO record (user, console, time_remaining, time_purchased, start_time, end_time, "
               "can_delete_record, timer, time_purchased_list, multiplayer, mic_support, time_paused, time_up, "
               "money_added) VALUES ('Player ' || ?1, 'Station 1', 0, 3600, ?2, ?2 + 3600, 0, 'Desk', '', 0, 0, 0, ?3, "
               "1)",
               -1, &play, nullptr)
            == SQLITE_OK
        && sqlite3_prepare_v2(db,
               "INSERT INTO charge_item (charged_at, day, record_id, console, console_type, user, attendant, "
               "portion_seconds, amount, kind) VALUES (?2, 'day', ?1, 'Station 1', 'PS5', 'Player', 'Desk', 3600, "
               "11.0, "
               "'time-up')",
               -1, &charge, nullptr)
            == SQLITE_OK
        && sqlite3_prepare_v2(
               db, "INSERT INTO financial (money, date) VALUES ('11.0', 'day ' || ?1)", -1, &sale, nullptr)
            == SQLITE_OK;
    for (int i = 0; ok && i < count; ++i) {
        const qint64 start = firstStart + i * 60;
        sqlite3_bind_int(play, 1, i);
        sqlite3_bind_int64(play, 2, start);
        sqlite3_bind_int(play, 3, i < count - running ? 1 : 0);
        ok = sqlite3_step(play) == SQLITE_DONE;
        sqlite3_reset(play);
        sqlite3_bind_int64(charge, 1, sqlite3_last_insert_rowid(db));
        sqlite3_bind_int64(charge, 2, start + 3600);
        ok = ok && sqlite3_step(charge) == SQLITE_DONE;
        sqlite3_reset(charge);
        sqlite3_bind_int(sale, 1, i);
        ok = ok && sqlite3_step(sale) == SQLITE_DONE;
        sqlite3_reset(sale);
    }
    sqlite3_finalize(play);
    sqlite3_finalize(charge);
    sqlite3_finalize(sale);
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// The number of rows of `table` in the file, read on a connection of its own; -1 when unreadable.
inline qint64 rowsIn(const QString& file, const char* table)
{
    sqlite3* db = nullptr;
    qint64 n = -1;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = QByteArray("SELECT count(*) FROM ") + table;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return n;
}

} // namespace velmo::test
