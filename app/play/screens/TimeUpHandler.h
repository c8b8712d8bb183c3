#pragma once

#include "db/Records.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace velmo {

class PlayScreens;
class TimeUpAlert;

// What happens when a tile's countdown reaches zero: the alarm rings, the uncharged time is charged,
// and the alert opens over whatever page is in front. Alerts belong to the program window, not to
// the home screen, so a rebuild of the view leaves them open. The one alarm player makes several
// alerts ring as one sound: each new time-up restarts it, any answer silences it.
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

signals:
    // After an alert opened; `chargeFailure` is empty when the charge went through.
    void alertOpened(velmo::TimeUpAlert* alert, const QString& chargeFailure);

private:
    QWidget* host(QWidget* anchor) const;

    PlayScreens& m_services;
    QList<QPointer<TimeUpAlert>> m_alerts;
};

} // namespace velmo
