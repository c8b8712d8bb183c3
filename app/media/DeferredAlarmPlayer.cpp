#include "DeferredAlarmPlayer.h"

#include "MediaModule.h"

namespace velmo {

DeferredAlarmPlayer::DeferredAlarmPlayer(const QString& moduleFile, QObject* parent)
    : AlarmPlayer(parent), m_backend(moduleFile.isEmpty() ? QString::fromLatin1(kMediaModuleFile) : moduleFile, kCreateAlarmPlayerSymbol,
                QStringLiteral("The sound player cannot start: %1"), QStringLiteral("the media module made no player."))
{
}

DeferredAlarmPlayer::~DeferredAlarmPlayer()
{
    // The module's player may still report while it winds down; nothing here listens any more.
    if (m_backend.made())
        m_backend.made()->disconnect(this);
}

// Loads the module and makes its player (once); on the UI thread, at the moment the sound is first
// needed. A failure is kept, so every later call reports the same reason without trying again.
bool DeferredAlarmPlayer::loadBackend()
{
    if (m_backend.made())
        return true;
    AlarmPlayer* backend = m_backend.get();
    if (!backend)
        return false;
    backend->setVolume(m_volume);
    backend->setLooping(m_looping);
    connect(backend, &AlarmPlayer::ringingChanged, this, &DeferredAlarmPlayer::setRinging);
    connect(backend, &AlarmPlayer::ringFailed, this, [this, backend](const QString& reason) {
        setRinging(backend->isRinging());
        emit ringFailed(reason);
    });
    connect(backend, &AlarmPlayer::soundUnavailable, this, [this, backend](const QString& reason) {
        setRinging(backend->isRinging());
        emit soundUnavailable(reason);
    });
    return true;
}

void DeferredAlarmPlayer::setVolume(double volume)
{
    m_volume = qBound(0.0, volume, 1.0);
    if (m_backend.made())
        m_backend.made()->setVolume(m_volume);
}

void DeferredAlarmPlayer::setLooping(bool loop)
{
    m_looping = loop;
    if (m_backend.made())
        m_backend.made()->setLooping(loop);
}

void DeferredAlarmPlayer::setSource(const QString& path, std::function<void(Status)> done)
{
    m_sourceSet = true;
    m_source = path;
    if (!loadBackend()) {
        if (done)
            done(Status::failure(m_backend.error()));
        return;
    }
    m_backend.made()->setSource(path, std::move(done));
    if (std::exchange(m_ringOnFirstSource, false)) {
        // The backend's player starts playing once the sound is loaded, or reports the failure.
        m_backend.made()->ring();
        setRinging(m_backend.made()->isRinging());
    }
}

QString DeferredAlarmPlayer::source() const
{
    return m_backend.made() ? m_backend.made()->source() : m_source;
}

void DeferredAlarmPlayer::ring()
{
    if (!loadBackend()) {
        emit ringFailed(m_backend.error());
        return;
    }
    if (!m_sourceSet) {
        // Start-up sets the sound a moment after the window is up; a time-up before then rings with it.
        m_ringOnFirstSource = true;
        setRinging(true);
        return;
    }
    m_backend.made()->ring();
}

void DeferredAlarmPlayer::stop()
{
    m_ringOnFirstSource = false;
    if (m_backend.made())
        m_backend.made()->stop();
    setRinging(false);
}

void DeferredAlarmPlayer::setRinging(bool ringing)
{
    if (m_ringing == ringing)
        return;
    m_ringing = ringing;
    emit ringingChanged(ringing);
}

} // namespace velmo
