#pragma once

#include "DeletedRecordsFeed.h"

#include <QDialog>

namespace velmo {

class AppContext;
class ListFrame;

// The 25 deleted play records that started last, newest first, live (read off the UI thread).
// Nothing can be done to them.
class DeletedRecordsDialog final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kLimit = DeletedRecordsFeed::kLimit;

    DeletedRecordsDialog(AppContext& ctx, QWidget* parent);

    ListFrame* list() const { return m_list; }

private:
    void fillRow(int row);

    ListFrame* m_list;
    DeletedRecordsFeed* m_feed;
};

} // namespace velmo
