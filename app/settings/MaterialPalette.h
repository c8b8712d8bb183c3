#pragma once

#include <QColor>
#include <QList>
#include <QString>

namespace velmo {

// One colour of the Material Design palette with its shades, lightest first: 50 to 900 for a
// primary colour, A100, A200, A400 and A700 for an accent colour.
struct MaterialColor {
    QString name; // "Indigo", "Deep Orange"
    QList<QString> shadeNames; // "500", "A200"
    QList<QColor> shades;
    int mainShade = 0; // the shade that stands for the colour: 500, or A200 for an accent

    QColor main() const { return shades.value(mainShade); }
    // "Indigo 500": how a shade is named to the user and to screen readers.
    QString shadeLabel(int shade) const { return name + QLatin1Char(' ') + shadeNames.value(shade); }
};

// The standard Material Design primary colours (red to blue grey, nineteen) and accent colours
// (red to deep orange, sixteen).
const QList<MaterialColor>& materialPrimaries();
const QList<MaterialColor>& materialAccents();

} // namespace velmo
