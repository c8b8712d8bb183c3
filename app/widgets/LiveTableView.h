#pragma once

#include <QWidget>

#include <vector>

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
    // After each result: shows the table, or the empty text when it has no rows. Columns are
    // fitted to the rows on screen at the first result, and widen when a row on screen no longer
    // fits: each row is measured once it is on screen (at a result or as the table scrolls), and
    // again after it changed, never at every result.
    void showResult(int rows);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The rows on screen, first and last (last < first when there are none).
    std::pair<int, int> rowsOnScreen() const;
    void widenToRowsOnScreen();

    QTableView* m_table;
    QLabel* m_empty;
    QStackedLayout* m_stack;
    bool m_fitted = false;
    // Per row: whether its cells were measured since it came or last changed.
    std::vector<bool> m_measured;
};

} // namespace velmo
