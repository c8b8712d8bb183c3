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
    // After each result: shows the table, or the empty text when it has no rows.
    void showResult(int rows);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void widenToVisibleRows();

    QTableView* m_table;
    QLabel* m_empty;
    QStackedLayout* m_stack;
    bool m_fitted = false;
};

} // namespace velmo
