#pragma once

#include "AlarmPlayer.h"

class QAudioOutput;
class QMediaPlayer;
class QTimer;

namespace velmo {

// The alarm player over Qt Multimedia. It lives in the media module (libvelmo-media.so), which the
// program loads when the first sound is set; the program reaches it through DeferredAlarmPlayer.
class QtAlarmPlayer final : public AlarmPlayer {
    Q_OBJECT
public:
    explicit QtAlarmPlayer(QObject* parent = nullptr);
    ~QtAlarmPlayer() override;

    void setVolume(double volume) override;
    double volume() const override;
    void setLooping(bool loop) override;
    void setSource(const QString& path, std::function<void(Status)> done = {}) override;
    QString source() const override { return m_source; }
    void ring() override;
    void stop() override;
    bool isRinging() const override { return m_ringing; }

private:
    void replacePlayer();
    void finishLoad(Status outcome);
    void setRinging(bool ringing);
    // Stops for good: no sound is tried again (a looping player with no output keeps the media
    // framework's threads busy for nothing).
    void failOutput(const QString& reason);

    QMediaPlayer* m_player;
    QAudioOutput* m_output;
    QTimer* m_loadTimeout;
    QString m_source;
    double m_volume = 1.0;
    bool m_looping = true;
    bool m_loaded = false;
    QString m_loadError;
    QString m_outputError; // why no sound can be played; empty while the output works
    std::function<void(Status)> m_pendingDone;
    bool m_ringing = false;
    bool m_ringWhenLoaded = false;
};

} // namespace velmo
