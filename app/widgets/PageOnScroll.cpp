#include "PageOnScroll.h"

#include "db/ListFeed.h"

#include <QScrollBar>
#include <QTableView>

namespace velmo {

namespace {
// Rows left below the visible ones when the next page is read.
constexpr int kRowsAhead = 50;
} // namespace

void pageOnScroll(QTableView* table, ListFeed* feed)
{
    const auto nearTheEnd = [table, feed] {
        // A hidden table (another tab) has no rows in view: it reads on once it shows and scrolls.
        if (!feed->canFetchMore() || !table->isVisible())
            return;
        const int lastVisible = table->rowAt(table->viewport()->height() - 1);
        // Below the last row (a short list) rowAt gives -1: the view is not full, so read on.
        if (lastVisible < 0 || lastVisible + kRowsAhead >= feed->rowCount())
            feed->fetchMore();
    };
    QObject::connect(table->verticalScrollBar(), &QScrollBar::valueChanged, table, nearTheEnd);
    // Queued: the table is filled by the page on the same answer, and the rows it shows count.
    QObject::connect(feed, &ListFeed::answered, table, nearTheEnd, Qt::QueuedConnection);
}

} // namespace velmo
