/*
 * Fills a drop-down from a loader function and passes the picked name to a holder shared with the
 * caller. The constructor shows the busy page and queues load(), which runs the loader once and
 * then switches to the drop-down or the empty text. From then on the combo box's index changes
 * drive the holder. The holder is kept by reference, so it must outlive this widget.
 */
#include "NamePicker.h"

#include "SelectionHolder.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace velmo {

NamePicker::NamePicker(Loader loader, const QString& hint, const QString& emptyText, SelectionHolder& holder,
                       QWidget* parent)
    : QStackedWidget(parent), m_loader(std::move(loader)), m_holder(holder), m_loading(new QWidget(this)),
      m_choice(new QWidget(this)), m_combo(new QComboBox(m_choice)), m_empty(new QLabel(emptyText, this))
{
    auto* busy = new QProgressBar(m_loading);
    busy->setObjectName(QStringLiteral("loadingIndicator"));
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    auto* loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->setContentsMargins(0, 0, 0, 0);
    loadingLayout->addWidget(busy);
    m_combo->setObjectName(QStringLiteral("pickerCombo"));
    m_combo->setPlaceholderText(hint);
    m_combo->setAccessibleName(hint);
    // Once a name is picked the hint is gone from the box, and screen readers name a closed
    // drop-down by its choice: the caption above keeps saying what the box is for, to both.
    auto* caption = new QLabel(hint, m_choice);
    caption->setObjectName(QStringLiteral("pickerCaption"));
    caption->setTextFormat(Qt::PlainText);
    caption->setProperty("role", QStringLiteral("muted"));
    caption->setBuddy(m_combo);
    auto* choiceLayout = new QVBoxLayout(m_choice);
    choiceLayout->setContentsMargins(0, 0, 0, 0);
    choiceLayout->setSpacing(2);
    choiceLayout->addWidget(caption);
    choiceLayout->addWidget(m_combo);
    m_empty->setObjectName(QStringLiteral("pickerEmptyText"));
    m_empty->setTextFormat(Qt::PlainText);
    addWidget(m_loading);
    addWidget(m_choice);
    addWidget(m_empty);
    setCurrentWidget(m_loading);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_combo, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Index -1 means no choice and leaves the holder's text as it was.
        if (index >= 0)
            m_holder.set(m_combo->itemText(index));
    });
    // Queued so that the constructor returns before the loader runs; if the picker is destroyed
    // first, load() is not called.
    QTimer::singleShot(0, this, &NamePicker::load);
}

void NamePicker::load()
{
    const Result<QStringList> names = m_loader();
    // A failed read and an empty list end on the same text.
    if (!names || names->isEmpty()) {
        setCurrentWidget(m_empty);
        return;
    }
    m_combo->addItems(*names);
    // With no current item the box shows its hint, and the first name is not taken as picked.
    m_combo->setCurrentIndex(-1);
    setCurrentWidget(m_choice);
}

bool NamePicker::isLoading() const { return currentWidget() == m_loading; }
bool NamePicker::isEmptyShown() const { return currentWidget() == m_empty; }

} // namespace velmo
