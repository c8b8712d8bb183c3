#pragma once

#include "core/DateTime.h"
#include "db/Records.h"

#include <QFrame>
#include <QPointer>

#include <chrono>

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QPushButton;
class QToolButton;

namespace velmo {

class Countdown;
class CountdownTicker;
class PlayServices;

// One running play record on the home screen: its countdown, the planned end, console and
// customer, the extras, Pause and Add Time, the online customer's photo faded in behind the
// content, and the delete button while deleting is allowed. The tile keeps its countdown across
// rebuilds of the list; when the countdown ends it hands the record to the time-up handling.
class ConsoleTile final : public QFrame {
    Q_OBJECT
public:
    ConsoleTile(PlayServices& services, CountdownTicker& ticker, QNetworkAccessManager& network,
        const RecordData& record, QWidget* parent = nullptr);

    // Starts counting down `remaining` from now. Call once the tile is in place: a countdown that
    // has already ended hands the record to the time-up handling at once.
    void start(std::chrono::seconds remaining);
    // The record as the list read it again, with its time left recomputed.
    void update(const RecordData& record, std::chrono::seconds remaining);

    const RecordData& record() const { return m_record; }
    Countdown* countdown() const { return m_countdown; }
    // The photo is shown (loaded and faded in).
    bool hasPhoto() const;

    // Whether a photo address is worth fetching: set, not "null", and on the web.
    static bool isPhotoAddress(const QString& url);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Countdown* makeCountdown();
    void refresh(std::chrono::seconds remaining);
    void showTime();
    void loadPhoto();
    void photoArrived(QNetworkReply* reply);
    void place();
    void askPause();
    void askDelete();
    void openAddTime();

    PlayServices& m_services;
    QNetworkAccessManager& m_network;
    RecordData m_record;
    CountdownTicker& m_ticker;
    Countdown* m_countdown;
    QLabel* m_photo;
    QLabel* m_time;
    QLabel* m_end;
    QLabel* m_title;
    QLabel* m_multiplayer;
    QLabel* m_mic;
    QPushButton* m_pause;
    QPushButton* m_addTime;
    QToolButton* m_delete;
    QPointer<QNetworkReply> m_photoReply;
    QString m_photoUrl;
};

} // namespace velmo
