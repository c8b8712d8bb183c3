#pragma once

#include "AlarmPlayer.h"
#include "core/LoadableModule.h"

#include <memory>

namespace velmo {

// The program's alarm player. The player that makes the sound lives in the media module, which this
// one loads when a sound is first set or rung rather than at start-up; until then it only keeps the
// volume and loop settings. Once loaded, every call goes to the module's player and its signals are
// passed on. When the module cannot be loaded, setting a sound fails and ringing reports why.
class DeferredAlarmPlayer final : public AlarmPlayer {
    Q_OBJECT
public:
    // `moduleFile`: the media module; the one installed beside the program's library when empty.
    explicit DeferredAlarmPlayer(const QString& moduleFile = {}, QObject* parent = nullptr);
    ~DeferredAlarmPlayer() override;

    void setVolume(double volume) override;
    double volume() const override { return m_volume; }
    void setLooping(bool loop) override;
    void setSource(const QString& path, std::function<void(Status)> done = {}) override;
    QString source() const override;
    // Before the first sound is set, a ring waits for it and starts as soon as it is set.
    void ring() override;
    void stop() override;
    bool isRinging() const override { return m_ringing; }

private:
    bool loadBackend();
    void setRinging(bool ringing);

    LazyModuleObject<AlarmPlayer> m_backend;
    QString m_source;
    double m_volume = 1.0;
    bool m_looping = true;
    bool m_sourceSet = false;
    bool m_ringOnFirstSource = false;
    bool m_ringing = false;
};

} // namespace velmo
