#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QStringView>

#include <utility>

namespace velmo::icons {

// The program's line icons (assets/icons), drawn in one colour. `name` is the file name without
// ".svg". Pixmaps are cached, so rebuilding a panel costs nothing.
QPixmap pixmap(QStringView name, const QColor& color, int size, qreal devicePixelRatio = 1.0);
QIcon icon(QStringView name, const QColor& color, int size = 24);

// Draws the shapes of icons (name and size) on a worker thread, for the first screen to find them
// ready. Call once the application object exists. An icon asked for before its shape is ready is
// drawn where it is asked for, as always.
void prepareInBackground(QList<std::pair<QString, int>> shapes);

} // namespace velmo::icons
