/*
 * Sets up the alarm player at start-up and puts the default sound on disk.
 */
#include "AlarmPlayer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace velmo {

void prepareAlarmPlayer(AlarmPlayer& player, double volume, const QString& chosenPath, const QString& defaultPath)
{
    player.setVolume(volume);
    player.setLooping(true);
    // The outcome may arrive after the player is gone; the guard is then null and the fallback is
    // skipped.
    QPointer<AlarmPlayer> guard(&player);
    player.setSource(chosenPath, [guard, defaultPath](Status outcome) {
        if (!outcome && guard)
            guard->setSource(defaultPath); // its own failure is not reported
    });
}

QString installDefaultAlarmSound(const QString& folder)
{
    const QString target = QDir(folder).filePath(QStringLiteral("defaultAlarm.mp3"));
    QFile resource(QStringLiteral(":/audio/defaultAlarm.mp3"));
    // A missing target has size 0, so it differs and is copied. QFile::copy() never overwrites,
    // hence the removal first.
    if (QFileInfo(target).size() != resource.size()) {
        QDir().mkpath(folder);
        QFile::remove(target);
        resource.copy(target);
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    return target;
}

} // namespace velmo
