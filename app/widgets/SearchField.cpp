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
    m_pause.setSingleShot(true);
    m_pause.setInterval(kPauseMs);
    m_pause.setTimerType(Qt::PreciseTimer); // a coarse timer may wait up to 5 % more or less
    connect(&m_pause, &QTimer::timeout, this, [this] { emit searchChanged(text()); });
    connect(this, &QLineEdit::textChanged, this, [this] { m_pause.start(); });
}

QString SearchField::takeText()
{
    m_pause.stop();
    return text();
}

} // namespace velmo
