/*
 * Shows a faint picture, scaled to the label's size, that choose() picks from the preferences.
 */
#include "FadedBackground.h"

#include "prefs/Preferences.h"

#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QRandomGenerator>

namespace velmo {

FadedBackground::FadedBackground(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("backgroundImage"));
    setScaledContents(true);
    auto* opacity = new QGraphicsOpacityEffect(this);
    opacity->setOpacity(kOpacity);
    setGraphicsEffect(opacity);
    hide();
}

void FadedBackground::choose(const Preferences& prefs)
{
    // An empty path stands for "no picture": it clears the pixmap and hides the label below.
    m_path.clear();
    if (prefs.get(pref::darkModeEnable, true)) {
        const QString own = prefs.get(pref::backgroundImagePath, QString());
        // bounded(6) gives 0 to 5, so the built-in files run from bg_0.png to bg_5.png.
        m_path = !own.isEmpty() && QFileInfo(own).isFile()
            ? own
            : QStringLiteral(":/images/bg_%1.png").arg(QRandomGenerator::global()->bounded(kBuiltInBackgrounds));
    }
    setPixmap(m_path.isEmpty() ? QPixmap() : QPixmap(m_path));
    setVisible(!m_path.isEmpty());
}

} // namespace velmo
