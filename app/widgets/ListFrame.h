#pragma once

#include <QStackedWidget>

#include <functional>

class QLabel;
class QTableWidget;

namespace velmo {

class ListFeed;

// A live list's three faces: a busy indicator until the first result, a table, and a line of text
// when there is nothing to show.
class ListFrame : public QStackedWidget {
    Q_OBJECT
public:
    // `emptyText` empty: the table (with its headings alone) is shown when there is no row.
    ListFrame(const QStringList& headings, const QString& emptyText, QWidget* parent = nullptr);

    QTableWidget* table() const { return m_table; }
    void setHeadings(const QStringList& headings);
    // Clears the table for `rows` rows and shows it, or the empty text when there is none.
    void startRows(int rows);
    bool isLoading() const;
    // Shows the rows of `feed` from now on, each written by `fillRow` (which may set every cell
    // of its row anew): all of them for a new list, the new ones for a further page, the changed
    // ones after a write. The next page is read as the table nears the end of what was read.
    void follow(ListFeed* feed, std::function<void(int row)> fillRow);

    // A read-only cell.
    void setText(int row, int column, const QString& text);
    // The row's action buttons ("editButton_<row>", "deleteButton_<row>"); no edit button without `onEdit`.
    void setActions(int row, int column, std::function<void()> onEdit, std::function<void()> onDelete);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_loading;
    QTableWidget* m_table;
    QLabel* m_empty;
    bool m_tableWhenEmpty;
};

} // namespace velmo
