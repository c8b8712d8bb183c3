#pragma once

#include "media/AlarmPlayer.h"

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

private:
    double m_volume = 1.0;
    QString m_source;
    bool m_ringing = false;
};

} // namespace velmo::test
