/*
 * Turns an SVG resource into a pixmap of one colour and keeps it in Qt's shared pixmap cache, so a
 * repeated request skips the SVG parsing and drawing. An icon is built from two such pixmaps, for
 * normal and double-density screens.
 */
#include "Icons.h"

#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

namespace velmo::icons {

QPixmap pixmap(QStringView name, const QColor& color, int size, qreal devicePixelRatio)
{
    // Drawn in physical pixels: size 22 at ratio 1.5 gives a 33-pixel image.
    const int px = qRound(size * devicePixelRatio);
    // HexArgb keeps the alpha in the key, so tints that differ only in opacity get separate
    // entries.
    const QString key = QStringLiteral("velmo-icon:%1:%2:%3").arg(name, color.name(QColor::HexArgb)).arg(px);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;

    QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is converted.
        QSvgRenderer renderer(QStringLiteral(":/icons/%1.svg").arg(name));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        // The files are drawn in black; keep their shape and paint it in the wanted colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
    }
    QPixmap result = QPixmap::fromImage(image);
    result.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, result);
    return result;
}

QIcon icon(QStringView name, const QColor& color, int size)
{
    QIcon result;
    result.addPixmap(pixmap(name, color, size, 1.0));
    result.addPixmap(pixmap(name, color, size, 2.0));
    return result;
}

} // namespace velmo::icons
