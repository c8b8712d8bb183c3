#include "MessageBar.h"

#include "shell/Icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>

namespace velmo {

MessageBar::MessageBar(const QString& text, bool dark, QWidget* parent)
    : QFrame(parent), m_text(new QLabel(text, this)), m_close(new QToolButton(this))
{
    setObjectName(QStringLiteral("messageBar"));
    setAccessibleName(text);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#messageBar { background: %1; border-radius: 10px; border: 1px solid %2; }"
                                 "#messageBar QLabel { color: %3; font-weight: 500; font-size: 10.5pt;"
                                 " background: transparent; }"
                                 "#messageBar QToolButton { border: none; border-radius: 6px; background: transparent; }"
                                 "#messageBar QToolButton:hover { background: rgba(244,67,54,0.18); }")
                      .arg(dark ? QStringLiteral("#2B2F36") : QStringLiteral("#323232"),
                           dark ? QStringLiteral("#3A3F47") : QStringLiteral("#323232"),
                           QStringLiteral("#F5F5F5")));

    m_text->setObjectName(QStringLiteral("messageBarText"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    QFont f = m_text->font();
    f.setWeight(QFont::Medium);
    m_text->setFont(f);

    m_close->setObjectName(QStringLiteral("messageBarClose"));
    m_close->setAccessibleName(QStringLiteral("Close"));
    m_close->setToolTip(QStringLiteral("Close"));
    m_close->setIcon(icons::icon(u"close", QColor(0xF4, 0x43, 0x36), 18));
    m_close->setIconSize(QSize(18, 18));
    m_close->setFixedSize(30, 30);
    connect(m_close, &QToolButton::clicked, this, &MessageBar::dismiss);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(46, 10, 12, 10);
    row->addWidget(m_text, 1);
    row->addWidget(m_close);

    QTimer::singleShot(kDisplayMs, this, &MessageBar::dismiss);
}

QString MessageBar::text() const { return m_text->text(); }

void MessageBar::dismiss()
{
    if (m_dismissed)
        return;
    m_dismissed = true;
    hide();
    emit dismissed();
    deleteLater();
}

void MessageBar::mousePressEvent(QMouseEvent* event)
{
    m_pressY = event->globalPosition().toPoint().y();
    m_restY = y();
    event->accept();
}

void MessageBar::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressY < 0)
        return;
    // Follows the finger downwards only: the bar can be swiped away, not dragged up.
    const int dy = qMax(0, event->globalPosition().toPoint().y() - m_pressY);
    move(x(), m_restY + dy);
}

void MessageBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_pressY < 0)
        return;
    const int dy = event->globalPosition().toPoint().y() - m_pressY;
    m_pressY = -1;
    if (dy > height() / 2)
        dismiss();
    else
        move(x(), m_restY);
}

} // namespace velmo
