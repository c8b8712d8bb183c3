#pragma once

#include "db/Records.h"
#include "shell/ShellPage.h"

#include <QPointer>

class QLineEdit;
class QToolButton;

namespace velmo {

class ListFrame;
class LiveQuery;

// The consoles: a live table of the consoles whose name matches the search text, with the dialogs
// that add, retype, rename and delete them.
class ConsolesPage final : public ShellPage {
    Q_OBJECT
public:
    ConsolesPage(AppContext& ctx, QWidget* parent = nullptr);

    ListFrame* list() const { return m_list; }

private:
    void search(const QString& text);
    void showRows(const QList<ConsoleData>& rows);

    QLineEdit* m_search;
    ListFrame* m_list;
    QPointer<LiveQuery> m_query;
};

} // namespace velmo
