#pragma once

#include "books/PlayCharges.h"
#include "db/ReadWorker.h"
#include "widgets/BarrierDialog.h"

class QLabel;

namespace velmo {

class AppContext;
class ListFrame;

// A play's charges, portion by portion: when each was charged, the time it bought, its amount, why
// it was made and who sold it, read off the UI thread and again after every new charge. Says so
// plainly when the play has no itemised charges. Nothing can be changed here.
class PlayChargesDialog final : public BarrierDialog {
    Q_OBJECT
public:
    // `heading`: what the dialog says of the play (its customer, console and day).
    PlayChargesDialog(AppContext& ctx, qint64 recordId, const QString& heading, QWidget* parent);
    ~PlayChargesDialog() override;

    ListFrame* list() const { return m_list; }
    // The total itemised, and what the list cannot show (no items, or a part charged before them).
    QLabel* total() const { return m_total; }
    QLabel* note() const { return m_note; }

    // The columns of the list.
    enum Column { Charged, Portion, Amount, Kind, Attendant, ColumnCount };

signals:
    // The charges were read and shown (or the read failed and says why).
    void chargesShown();

private:
    void read();
    void show(const Result<PlayCharges>& charges);

    AppContext& m_ctx;
    qint64 m_recordId;
    ListFrame* m_list;
    QLabel* m_total;
    QLabel* m_note;
    ReadWorker::CancelFlag m_running;
};

} // namespace velmo
