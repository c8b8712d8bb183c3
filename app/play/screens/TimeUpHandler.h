#pragma once

#include "db/Records.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace velmo {

class PlayScreens;
class TimeUpAlert;

// What happens when a play's countdown reaches zero (a tile's, or the watch's while no home screen
// shows): the alarm rings, the uncharged time is charged, and the alert opens over whatever page is
// in front. A play has one time-up conversation at a time, its alert or the Add Extra Time dialog
// opened from it (kept in PlayScreens::conversations()); both belong to the program window, not to
// the home screen, so a rebuild of the view leaves them open and does not ring again. The one alarm
// player makes several alerts ring as one sound: each new time-up restarts it, any answer silences it.
class TimeUpHandler final : public QObject {
    Q_OBJECT
public:
    explicit TimeUpHandler(PlayScreens& services, QObject* parent = nullptr);

    // `record` as the tile last read it; `anchor` is the tile (the alert opens over its window
    // when the program has no app root, as in some tests).
    void handle(const RecordData& record, QWidget* anchor);

    // The alerts on screen, oldest first.
    QList<TimeUpAlert*> openAlerts() const;
    // Whether the play `recordId` has an alert on screen.
    bool hasOpenAlert(qint64 recordId) const;
    // Whether the play `recordId` is in its time-up conversation (alert or dialog open).
    bool hasOpenConversation(qint64 recordId) const;

signals:
    // After an alert opened; `chargeFailure` is empty when the charge went through.
    void alertOpened(velmo::TimeUpAlert* alert, const QString& chargeFailure);

private:
    QWidget* host(QWidget* anchor) const;

    PlayScreens& m_services;
    QList<QPointer<TimeUpAlert>> m_alerts;
};

} // namespace velmo
