#pragma once

#include "db/Records.h"

#include <QDialog>

namespace velmo {

class AppContext;
class ListFrame;

// The 25 deleted play records that started last, newest first, live. Nothing can be done to them.
class DeletedRecordsDialog final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kLimit = 25;

    DeletedRecordsDialog(AppContext& ctx, QWidget* parent);

    ListFrame* list() const { return m_list; }

private:
    void showRows(const QList<RecordData>& rows);

    ListFrame* m_list;
};

} // namespace velmo
