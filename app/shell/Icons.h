#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QStringView>

namespace velmo::icons {

// The program's line icons (assets/icons), drawn in one colour. `name` is the file name without
// ".svg". Pixmaps are cached, so rebuilding a panel costs nothing.
QPixmap pixmap(QStringView name, const QColor& color, int size, qreal devicePixelRatio = 1.0);
QIcon icon(QStringView name, const QColor& color, int size = 24);

} // namespace velmo::icons
