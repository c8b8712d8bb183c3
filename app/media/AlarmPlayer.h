#pragma once

#include "core/Result.h"

#include <QObject>
#include <QString>

#include <functional>

namespace velmo {

// The one looping sound player of the program: rung at time-up, silenced by any alert or by the
// settings page. Created before the first screen and kept until exit.
class AlarmPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~AlarmPlayer() override = default;

    virtual void setVolume(double volume) = 0;
    virtual double volume() const = 0;
    virtual void setLooping(bool loop) = 0;
    // Records `path` as the source and loads it; `done` gets the outcome once known (a missing or
    // unplayable file is a failure). Does not start playback.
    virtual void setSource(const QString& path, std::function<void(Status)> done = {}) = 0;
    virtual QString source() const = 0;
    // Plays the source from its start (looping); a source that failed to load is reported through
    // ringFailed. Once the audio output has failed (soundUnavailable), does nothing.
    virtual void ring() = 0;
    virtual void stop() = 0;
    virtual bool isRinging() const = 0;

signals:
    void ringingChanged(bool ringing);
    void ringFailed(const QString& reason);
    // The audio output failed (no output device, or the output broke while the sound played): no
    // sound can be played, and none is tried again while the player lives. Emitted once.
    void soundUnavailable(const QString& reason);
};

// Start-up's preparation: volume, loop, then the chosen sound, falling back to the default sound
// when the chosen one cannot be loaded (the preference itself is left as it is).
void prepareAlarmPlayer(AlarmPlayer& player, double volume, const QString& chosenPath, const QString& defaultPath);

// The default alarm sound, copied out of the program's resources to `folder` (once) so that the
// media backend can read it as a plain file. Returns its path.
QString installDefaultAlarmSound(const QString& folder);

} // namespace velmo
