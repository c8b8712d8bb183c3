#include "Icons.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QThreadPool>
#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

namespace velmo::icons {
namespace {

// The shape of one icon at one pixel size, drawn from its file once: every colour of it is
// painted from this shape, so a file is read and drawn once per size, not once per colour.
// Shapes are kept by name and pixel size; a worker may draw them ahead of the first screen.
QMutex shapesMutex;
QHash<QString, QImage>& shapes()
{
    static QHash<QString, QImage> drawn;
    return drawn;
}

QString shapeKey(QStringView name, int px) { return name.toString() + QLatin1Char(':') + QString::number(px); }

QImage drawShape(QStringView name, int px)
{
    QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QSvgRenderer renderer(QStringLiteral(":/icons/%1.svg").arg(name));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
    }
    return image;
}

QImage shape(QStringView name, int px)
{
    const QString key = shapeKey(name, px);
    {
        QMutexLocker lock(&shapesMutex);
        if (const auto found = shapes().constFind(key); found != shapes().cend())
            return *found;
    }
    QImage image = drawShape(name, px);
    QMutexLocker lock(&shapesMutex);
    shapes().insert(key, image);
    return image;
}

// An icon drawn at the size and scale it is asked for, when it is first asked for: a button
// shown on one screen needs one pixmap, not one per possible scale made in advance.
class TintedIconEngine final : public QIconEngine {
public:
    TintedIconEngine(QString name, QColor color, int size) : m_name(std::move(name)), m_color(color), m_size(size) {}

    QIconEngine* clone() const override { return new TintedIconEngine(m_name, m_color, m_size); }
    QString key() const override { return QStringLiteral("velmo-tinted"); }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min({size.width(), size.height(), m_size});
        return QSize(side, side);
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {QSize(m_size, m_size)}; }

    // Asked in device pixels, as for a high-density screen; never drawn larger than the icon's
    // size at the largest scale of the screens.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        const int largest = qRound(m_size * qApp->devicePixelRatio());
        return styled(icons::pixmap(m_name, m_color, std::min({size.width(), size.height(), largest})), mode);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        const QSize side = actualSize(size, mode, state);
        return styled(icons::pixmap(m_name, m_color, side.width(), scale), mode);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QPixmap pm = scaledPixmap(rect.size(), mode, state, scale);
        const QSize logical = pm.deviceIndependentSize().toSize();
        painter->drawPixmap(QRect(rect.x() + (rect.width() - logical.width()) / 2,
                                  rect.y() + (rect.height() - logical.height()) / 2, logical.width(),
                                  logical.height()),
                            pm);
    }

private:
    static QPixmap styled(const QPixmap& pixmap, QIcon::Mode mode)
    {
        if (mode != QIcon::Disabled && mode != QIcon::Selected)
            return pixmap;
        QStyleOption option;
        option.palette = QGuiApplication::palette();
        return QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
    }

    QString m_name;
    QColor m_color;
    int m_size;
};

} // namespace

QPixmap pixmap(QStringView name, const QColor& color, int size, qreal devicePixelRatio)
{
    const int px = qRound(size * devicePixelRatio);
    const QString key = QStringLiteral("velmo-icon:%1:%2:%3").arg(name, color.name(QColor::HexArgb)).arg(px);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;

    QImage image = shape(name, px);
    {
        // The files are drawn in black; keep their shape and paint it in the wanted colour.
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
    }
    QPixmap result = QPixmap::fromImage(std::move(image));
    result.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, result);
    return result;
}

QIcon icon(QStringView name, const QColor& color, int size)
{
    return QIcon(new TintedIconEngine(name.toString(), color, size));
}

void prepareInBackground(QList<std::pair<QString, int>> wanted)
{
    const qreal scale = qApp ? qApp->devicePixelRatio() : 1.0;
    // The pool is waited for when the application object goes, so no drawing outlives it.
    QThreadPool::globalInstance()->start([wanted = std::move(wanted), scale] {
        for (const auto& [name, size] : wanted) {
            const int px = qRound(size * scale);
            const QString key = shapeKey(name, px);
            {
                QMutexLocker lock(&shapesMutex);
                if (shapes().contains(key))
                    continue;
            }
            QImage image = drawShape(name, px);
            QMutexLocker lock(&shapesMutex);
            shapes().insert(key, image);
        }
    });
}

} // namespace velmo::icons
