#pragma once

#include <QPixmap>
#include <QWidget>

namespace velmo {

// What a page's fade-in shows: a picture of the page, taken once, drawn with a rising opacity over
// a picture of what it covers. It is opaque, so neither the page nor what lies under it is painted
// again while it fades: each frame draws two pictures, however large the page. The navigator owns
// it for the length of the fade.
class FadeCover final : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal opacity READ opacity WRITE setOpacity)
public:
    FadeCover(QPixmap under, QPixmap page, QWidget* parent);

    qreal opacity() const { return m_opacity; }
    void setOpacity(qreal opacity);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_under;
    QPixmap m_page;
    qreal m_opacity = 0;
};

} // namespace velmo
