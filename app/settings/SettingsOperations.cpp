/*
 * Carries each settings choice to the preferences and to what has to react: the alarm player, the
 * backgroundChanged broadcast or restartApp. The value is stored before a broadcast or restart, so
 * code that reads the preferences in response finds the new one. A sound or a picture is tried
 * first and stored only when it works, while volume and opacity are brought into range instead of
 * refused.
 */
#include "SettingsOperations.h"

#include "context/AppContext.h"
#include "core/DecimalText.h"
#include "prefs/Preferences.h"

#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

namespace velmo {

bool SettingsOperations::toggleTheme(bool darkNow)
{
    const bool dark = !darkNow;
    m_ctx.prefs().set(pref::darkModeEnable, dark);
    // False: only the theme changed, the home screen keeps its picture.
    emit m_ctx.broadcasts().backgroundChanged(false);
    m_ctx.restartApp();
    return dark;
}

QStringList SettingsOperations::colorTexts(const QColor& color)
{
    // Converted first, so a colour held as HSV gives the same texts. Opaque red gives 255, 0, 0
    // and the text of 1.0; an alpha of 51 gives that of 0.2.
    const QColor rgb = color.toRgb();
    return {QString::number(rgb.red()), QString::number(rgb.green()), QString::number(rgb.blue()),
        decimalText(rgb.alpha() / 255.0)};
}

void SettingsOperations::setThemeColor(const QColor& color)
{
    m_ctx.prefs().set(pref::color, colorTexts(color));
    m_ctx.restartApp();
}

void SettingsOperations::setAlarmSound(const std::optional<QString>& picked, std::function<void(Outcome)> done)
{
    const QString notSet = QStringLiteral("Audio not set");
    if (!picked || picked->isEmpty()) {
        done(Outcome::error(notSet));
        return;
    }
    const QFileInfo file(*picked);
    if (!file.isFile() || !file.isReadable()) {
        done(Outcome::error(notSet + QStringLiteral(": %1 cannot be read").arg(file.fileName())));
        return;
    }
    const QString path = file.absoluteFilePath();
    // The callback below captures this reference and copies of the rest, but not this, so it needs
    // the AppContext to be alive and not this object.
    AppContext& ctx = m_ctx;
    // Read before setSource names the new file, to have something to go back to.
    const QString previous = ctx.alarm().source();
    // The sound is stored only once the player has loaded it: a file it cannot play would leave the
    // desk without an alarm at the next time-up.
    ctx.alarm().setSource(path, [&ctx, path, previous, notSet, done, name = file.fileName()](Status loaded) {
        if (!loaded) {
            if (!previous.isEmpty())
                ctx.alarm().setSource(previous);
            done(Outcome::error(notSet + QStringLiteral(": %1 cannot be played").arg(name)));
            return;
        }
        ctx.prefs().set(pref::audioPath, path);
        done(Outcome::success(QStringLiteral("Audio is set")));
    });
}

Outcome SettingsOperations::setBackground(const std::optional<QString>& picked)
{
    const QString notSet = QStringLiteral("Background not set");
    if (!picked || picked->isEmpty())
        return Outcome::error(notSet);
    const QFileInfo file(*picked);
    // Decoded once here, so that a file the home screen could not show is refused now rather than
    // leaving an empty background behind a success message.
    QImageReader reader(file.absoluteFilePath());
    // isFile comes first, so a folder or a missing path is refused without a decode.
    if (!file.isFile() || reader.read().isNull())
        return Outcome::error(notSet + QStringLiteral(": %1 is not a picture that can be shown").arg(file.fileName()));
    // Only the absolute path is stored, not the picture, so the file has to stay where it is.
    m_ctx.prefs().set(pref::backgroundImagePath, file.absoluteFilePath());
    emit m_ctx.broadcasts().backgroundChanged(true);
    return Outcome::success(QStringLiteral("Background Image is set"));
}

Outcome SettingsOperations::removeBackground()
{
    m_ctx.prefs().remove(pref::backgroundImagePath);
    emit m_ctx.broadcasts().backgroundChanged(true);
    return Outcome::success(QStringLiteral("Background Image Removed"));
}

void SettingsOperations::stopAlarm()
{
    m_ctx.alarm().stop();
}

void SettingsOperations::setVolume(double volume)
{
    // 1.4 becomes 1.0 and -0.2 becomes 0.0; the player and the preferences get the same value.
    volume = std::clamp(volume, 0.0, 1.0);
    m_ctx.alarm().setVolume(volume);
    m_ctx.prefs().set(pref::volume, volume);
}

void SettingsOperations::setBackgroundOpacity(double opacity)
{
    m_ctx.prefs().set(pref::backgroundOpacity, std::clamp(opacity, 0.0, 1.0));
    emit m_ctx.broadcasts().backgroundChanged(true);
}

double SettingsOperations::storedVolume() const
{
    // The fallback also serves when the entry holds another type, such as text; a stored whole
    // number 1 is read as 1.0.
    return m_ctx.prefs().get(pref::volume, 1.0);
}

double SettingsOperations::storedBackgroundOpacity() const
{
    return m_ctx.prefs().get(pref::backgroundOpacity, 1.0);
}

} // namespace velmo
