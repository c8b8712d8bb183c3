#pragma once

class QTableView;

namespace velmo {

class ListFeed;

// Reads the next page of `feed` whenever `table`, which shows its rows, comes near the end of what
// was read: as it scrolls, and after each answer (a short list that does not fill the view reads
// on at once).
void pageOnScroll(QTableView* table, ListFeed* feed);

} // namespace velmo
