#pragma once

#include <QWidget>

class QAbstractItemModel;
class QLabel;
class QStackedLayout;
class QTableView;

namespace velmo {

// A table that follows a live query: a busy indicator until the first result, a centred text when
// the result is empty, the table otherwise.
class LiveTableView : public QWidget {
    Q_OBJECT
public:
    LiveTableView(QAbstractItemModel* model, const QString& emptyText, QWidget* parent = nullptr);
    QTableView* table() const { return m_table; }
    // After each result: shows the table, or the empty text when it has no rows. Columns fitted
    // at the first result widen when a row that came or changed since the last result no longer
    // fits (only those rows are measured, and only where they are on screen).
    void showResult(int rows);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void noteRows(int first, int last);
    void widenToNotedRows();

    QTableView* m_table;
    QLabel* m_empty;
    QStackedLayout* m_stack;
    bool m_fitted = false;
    // The rows that came or changed since the last result: all of them after a reset.
    bool m_notedAll = false;
    QList<std::pair<int, int>> m_noted;
};

} // namespace velmo
