#pragma once

#include "db/RowFeed.h"

namespace velmo {

// One row of the deleted records' list with its cell texts, made when the row is read (off the UI thread).
struct DeletedLine {
    qint64 id = 0;
    QString user;
    bool online = false;
    QString console;
    QString timeSet;
    QString date;
    QString created;
    QString deleted;
    QString timer;

    bool operator==(const DeletedLine&) const = default;
    static DeletedLine fromRow(const sql::Statement& st, const DeletedLine* before);
};

// The select of the deleted records that started last: at most `limit`, newest first.
PageQuery deletedRecordsQuery(int limit);

// The deleted play records that started last, newest first (at most `kLimit`), read on the reading
// connection and read again after every write to the records.
class DeletedRecordsFeed final : public RowFeed<DeletedLine> {
    Q_OBJECT
public:
    static constexpr int kLimit = 25;

    DeletedRecordsFeed(LocalDatabase& db, ReadWorker& reader, QObject* parent = nullptr);

private:
    int rowCap() const override { return kLimit; }
    PageQuery pageQuery(const DeletedLine* after, int limit) const override;
};

} // namespace velmo
