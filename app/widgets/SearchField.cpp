#include "SearchField.h"

#include <QAction>

namespace velmo {

SearchField::SearchField(const QString& hint, QWidget* parent) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("searchField"));
    setPlaceholderText(hint);
    setAccessibleName(hint);
    setClearButtonEnabled(true);
    // The clear button is drawn for its action; the action's text is what a screen reader says.
    for (QAction* action : findChildren<QAction*>()) {
        action->setText(QStringLiteral("Clear search"));
        action->setToolTip(QStringLiteral("Clear search"));
    }
}

} // namespace velmo
