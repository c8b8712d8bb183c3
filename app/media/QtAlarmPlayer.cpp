#include "QtAlarmPlayer.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

namespace velmo {
namespace {
constexpr int kLoadTimeoutMs = 5000;
}

QtAlarmPlayer::QtAlarmPlayer(QObject* parent)
    : AlarmPlayer(parent), m_player(nullptr), m_output(nullptr), m_loadTimeout(new QTimer(this))
{
    // The media backend starts with the first source: starting it costs a noticeable part of a
    // second, which the window should not wait for.
    m_loadTimeout->setSingleShot(true);
    connect(m_loadTimeout, &QTimer::timeout, this,
        [this] { finishLoad(Status::failure(QStringLiteral("The sound file took too long to load."))); });
}

// Each source gets a player of its own: the backend reports the outcome of an earlier source late,
// after the next one was set, and those reports must not count against the new source.
void QtAlarmPlayer::replacePlayer()
{
    if (!m_output) {
        m_output = new QAudioOutput(this);
        m_output->setVolume(float(m_volume));
    }
    if (m_player) {
        m_player->disconnect(this);
        m_player->stop();
        m_player->setAudioOutput(nullptr);
        m_player->deleteLater();
    }
    m_player = new QMediaPlayer(this);
    m_player->setAudioOutput(m_output);
    m_player->setLoops(m_looping ? QMediaPlayer::Infinite : QMediaPlayer::Once);
    QMediaPlayer* player = m_player;
    connect(player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia)
            finishLoad(Status());
        else if (status == QMediaPlayer::InvalidMedia)
            finishLoad(Status::failure(QStringLiteral("The sound file cannot be played.")));
    });
    // The backend keeps claiming to play after an error, so errors are tracked here.
    connect(player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error, const QString& text) {
        if (error == QMediaPlayer::NoError)
            return;
        // A sound that loaded and then fails while it plays: the output broke.
        if (m_loaded && m_ringing) {
            failOutput(text.isEmpty() ? QStringLiteral("the audio output failed") : text);
            return;
        }
        finishLoad(Status::failure(text.isEmpty() ? QStringLiteral("The sound file cannot be played.") : text));
        if (m_ringing) {
            m_player->stop();
            setRinging(false);
            emit ringFailed(m_loadError.isEmpty() ? text : m_loadError);
        }
    });
}

QtAlarmPlayer::~QtAlarmPlayer() = default;

void QtAlarmPlayer::setVolume(double volume)
{
    m_volume = qBound(0.0, volume, 1.0);
    if (m_output)
        m_output->setVolume(float(m_volume));
}

double QtAlarmPlayer::volume() const
{
    return m_volume;
}

void QtAlarmPlayer::setLooping(bool loop)
{
    m_looping = loop;
    if (m_player)
        m_player->setLoops(loop ? QMediaPlayer::Infinite : QMediaPlayer::Once);
}

void QtAlarmPlayer::setSource(const QString& path, std::function<void(Status)> done)
{
    // A load still in progress is superseded: tell its caller.
    if (m_pendingDone)
        std::exchange(m_pendingDone, {})(Status::failure(QStringLiteral("Another sound was chosen.")));
    const bool wasRinging = m_ringing;
    m_source = path;
    m_loaded = false;
    m_loadError.clear();
    m_pendingDone = std::move(done);
    m_ringWhenLoaded = wasRinging;
    const QFileInfo info(path);
    replacePlayer();
    if (path.isEmpty() || !info.isFile() || !info.isReadable()) {
        setRinging(false);
        finishLoad(Status::failure(path.isEmpty() ? QStringLiteral("No sound file is chosen.")
                                                  : QStringLiteral("The sound file %1 cannot be read.").arg(path)));
        return;
    }
    m_player->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
    m_loadTimeout->start(kLoadTimeoutMs);
}

void QtAlarmPlayer::finishLoad(Status outcome)
{
    m_loadTimeout->stop();
    if (m_loaded || !m_loadError.isEmpty()) {
        return; // already decided
    }
    if (outcome)
        m_loaded = true;
    else
        m_loadError = outcome.error();
    if (m_pendingDone)
        std::exchange(m_pendingDone, {})(outcome);
    if (std::exchange(m_ringWhenLoaded, false)) {
        if (outcome)
            ring();
        else
            emit ringFailed(m_loadError);
    }
}

void QtAlarmPlayer::ring()
{
    // Said once already; the alerts show without the sound.
    if (!m_outputError.isEmpty())
        return;
    if (!m_loadError.isEmpty()) {
        emit ringFailed(m_loadError);
        return;
    }
    if (!m_player) {
        emit ringFailed(QStringLiteral("No sound file is chosen."));
        return;
    }
    // Without an output device the backend plays into nothing, waking its threads for every
    // buffer and looping for ever.
    if (QMediaDevices::defaultAudioOutput().isNull()) {
        failOutput(QStringLiteral("there is no audio output"));
        return;
    }
    m_player->stop();
    m_player->setPosition(0);
    m_player->play();
    setRinging(true);
}

void QtAlarmPlayer::failOutput(const QString& reason)
{
    m_ringWhenLoaded = false;
    if (m_player && m_player->playbackState() != QMediaPlayer::StoppedState)
        m_player->stop();
    setRinging(false);
    if (!m_outputError.isEmpty())
        return;
    m_outputError = reason;
    emit soundUnavailable(reason);
}

void QtAlarmPlayer::stop()
{
    m_ringWhenLoaded = false;
    if (m_player && m_player->playbackState() != QMediaPlayer::StoppedState)
        m_player->stop();
    setRinging(false);
}

void QtAlarmPlayer::setRinging(bool ringing)
{
    if (m_ringing == ringing)
        return;
    m_ringing = ringing;
    emit ringingChanged(ringing);
}

} // namespace velmo
