#include "FadeCover.h"

#include <QPainter>

namespace velmo {

FadeCover::FadeCover(QPixmap under, QPixmap page, QWidget* parent)
    : QWidget(parent), m_under(std::move(under)), m_page(std::move(page))
{
    setObjectName(QStringLiteral("fadeCover"));
    // Every pixel is drawn by paintEvent: nothing under it needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FadeCover::setOpacity(qreal opacity)
{
    m_opacity = opacity;
    update();
}

void FadeCover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.drawPixmap(0, 0, m_under);
    painter.setOpacity(m_opacity);
    painter.drawPixmap(0, 0, m_page);
}

} // namespace velmo
