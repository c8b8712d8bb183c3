// Draws the six built-in backgrounds of the dark theme (assets/images/bg_0.png ... bg_5.png):
// soft shapes on deep colours, quiet enough to sit behind the desk's lists at low opacity.
// Build and run by hand: see make.sh.
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    const QList<QPair<QColor, QColor>> palettes = {
        {QColor(0x1b, 0x5e, 0x20), QColor(0x0d, 0x1b, 0x2a)}, {QColor(0x28, 0x35, 0x93), QColor(0x12, 0x12, 0x1f)},
        {QColor(0x6a, 0x1b, 0x9a), QColor(0x1a, 0x10, 0x24)}, {QColor(0x00, 0x69, 0x5c), QColor(0x0b, 0x16, 0x1c)},
        {QColor(0xbf, 0x36, 0x0c), QColor(0x1c, 0x12, 0x10)}, {QColor(0x01, 0x57, 0x9b), QColor(0x0a, 0x12, 0x1e)},
    };
    for (int i = 0; i < palettes.size(); ++i) {
        QRandomGenerator rng(quint32(1000 + i));
        QImage image(1600, 1000, QImage::Format_RGB32);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient base(0, 0, 1600, 1000);
        base.setColorAt(0, palettes[i].second);
        base.setColorAt(1, palettes[i].first.darker(260));
        p.fillRect(image.rect(), base);
        for (int k = 0; k < 9; ++k) {
            const QPointF c(rng.bounded(1600), rng.bounded(1000));
            const qreal r = 160 + rng.bounded(380);
            QRadialGradient glow(c, r);
            QColor inner = palettes[i].first;
            inner.setAlpha(70 + rng.bounded(60));
            QColor outer = inner;
            outer.setAlpha(0);
            glow.setColorAt(0, inner);
            glow.setColorAt(1, outer);
            p.setPen(Qt::NoPen);
            p.setBrush(glow);
            p.drawEllipse(c, r, r);
        }
        // A few thin arcs, like the lines of a controller's shell.
        QPen line(QColor(255, 255, 255, 26), 3);
        p.setPen(line);
        p.setBrush(Qt::NoBrush);
        for (int k = 0; k < 5; ++k) {
            QPainterPath path;
            path.moveTo(-50, 200 + k * 160 + rng.bounded(60));
            path.cubicTo(500, rng.bounded(1000), 1100, rng.bounded(1000), 1650, 150 + k * 170);
            p.drawPath(path);
        }
        p.end();
        image.save(QStringLiteral("%1/bg_%2.png").arg(folder).arg(i));
    }
    return 0;
}
