#include "SearchField.h"

namespace velmo {

SearchField::SearchField(const QString& hint, QWidget* parent) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("searchField"));
    setPlaceholderText(hint);
    setAccessibleName(hint);
    setClearButtonEnabled(true);
}

} // namespace velmo
