#pragma once

#include "core/DateTime.h"
#include "db/Records.h"
#include "net/HttpClient.h"

#include <QFrame>
#include <QPixmap>
#include <QPointer>
#include <QStaticText>
#include <QTextLayout>

#include <chrono>

class QPropertyAnimation;
class QPushButton;
class QToolButton;

namespace velmo {

class Countdown;
class CountdownTicker;
class PlayScreens;

// One running play record on the home screen: its countdown, the planned end, console and
// customer, the extras, Pause and Add Time, the online customer's photo faded in behind the
// content, and the delete button while deleting is allowed. The tile keeps its countdown across
// rebuilds of the list; when the countdown ends it hands the record to the time-up handling.
//
// The home screen shows many tiles at once, so a tile paints its texts, icons and photo itself
// (texts laid out once per change) and only the three buttons are child widgets; the
// per-second tick repaints the countdown's row alone.
class ConsoleTile final : public QFrame {
    Q_OBJECT
    Q_PROPERTY(qreal photoOpacity READ photoOpacity WRITE setPhotoOpacity)
public:
    ConsoleTile(PlayScreens& services, CountdownTicker& ticker, HttpClient& http,
        const RecordData& record, QWidget* parent = nullptr);

    // Starts counting down to `end`, the play's end as an instant. Call once the tile is in place: a
    // countdown that has already ended hands the record to the time-up handling at once.
    void start(DateTime end);
    // The record as the list read it again, with its end recomputed.
    void update(const RecordData& record, DateTime end);

    const RecordData& record() const { return m_record; }
    Countdown* countdown() const { return m_countdown; }
    // The photo is shown (loaded and painted, fading in or faded in).
    bool hasPhoto() const { return !m_photo.isNull(); }

    // The painted texts: "HH:MM:SS", "at <time>", "<console> (<customer>)".
    QString countdownText() const { return m_time.text(); }
    QString endText() const { return m_end.text(); }
    QString titleText() const { return m_title.text(); }
    // The area the countdown tick repaints, in tile coordinates.
    QRect countdownArea() const;
    QRect changedTimeArea(const QString& shown) const;

    qreal photoOpacity() const { return m_photoOpacity; }
    void setPhotoOpacity(qreal opacity);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Whether a photo address is worth fetching: set, not "null", and on the web.
    static bool isPhotoAddress(const QString& url);

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Countdown* makeCountdown();
    void refresh(DateTime end);
    void showTime();
    void describe();
    void prepareFonts();
    void prepareTexts();
    void layOutTitle(const QString& title);
    void tintIcons();
    void arrange();
    void loadPhoto();
    void photoArrived(const HttpAnswer& answer);
    void place();
    void askPause();
    void askDelete();
    void openAddTime();

    PlayScreens& m_services;
    HttpClient& m_http;
    RecordData m_record;
    CountdownTicker& m_ticker;
    Countdown* m_countdown;
    QPushButton* m_pause;
    QPushButton* m_addTime;
    QToolButton* m_delete;

    // What is painted, and where (tile coordinates, set by arrange()).
    QFont m_timeFont;
    QFont m_titleFont;
    QStaticText m_time;
    QStaticText m_remaining;
    QStaticText m_end;
    QTextLayout m_title;
    QPixmap m_clockIcon;
    QPixmap m_multiplayerIcon;
    QPixmap m_micIcon;
    // What the extras icons were last drawn for.
    bool m_iconsTinted = false;
    bool m_tintedMultiplayer = false;
    bool m_tintedMic = false;
    int m_timeRowTop = 0;
    int m_timeRowHeight = 0;
    int m_remainingX = 0;
    int m_remainingTop = 0;
    int m_remainingWidth = 0;
    QRect m_clockRect;
    QPoint m_endPos;
    QPoint m_titlePos;
    int m_titleHeight = 0;
    QRect m_multiplayerRect;
    QRect m_micRect;
    int m_buttonsTop = 0;
    int m_height = 0;

    HttpClient::Handle m_photoRequest = 0;
    QString m_photoUrl;
    QPixmap m_photo;
    qreal m_photoOpacity = 0.0;
    QPropertyAnimation* m_fade = nullptr;
};

} // namespace velmo
