#pragma once

#include "media/AlarmPlayer.h"

#include <utility>

namespace velmo::test {

// An alarm player that makes no sound and loads instantly: the default of test contexts, so tests
// that are not about the alarm do not start the media backend. Counts rings and stops.
class SilentAlarm final : public AlarmPlayer {
public:
    void setVolume(double volume) override { m_volume = volume; }
    double volume() const override { return m_volume; }
    void setLooping(bool) override {}
    void setSource(const QString& path, std::function<void(Status)> done = {}) override
    {
        m_source = path;
        if (done)
            done(Status());
    }
    QString source() const override { return m_source; }
    void ring() override
    {
        ++rings;
        if (noAudioOutput) {
            // As the real player does: said on the first ring only, and nothing rings.
            if (std::exchange(m_saidUnavailable, true) == false)
                emit soundUnavailable(QStringLiteral("there is no audio output"));
            return;
        }
        m_ringing = true;
        emit ringingChanged(true);
    }
    void stop() override
    {
        ++stops;
        m_ringing = false;
        emit ringingChanged(false);
    }
    bool isRinging() const override { return m_ringing; }

    int rings = 0;
    int stops = 0;
    // Plays like a machine without a sound server.
    bool noAudioOutput = false;

private:
    double m_volume = 1.0;
    QString m_source;
    bool m_ringing = false;
    bool m_saidUnavailable = false;
};

} // namespace velmo::test
