#pragma once

#include <QObject>

namespace velmo {

// The process-wide broadcasts. A listener receives only what is posted after it connects.
class Broadcasts : public QObject {
    Q_OBJECT
signals:
    // Side panels rebuild; on true they first re-read whether the panel is collapsed.
    void shellRefresh(bool reloadPanelSize);
    // The home screen starts another hub listener.
    void hubListener(bool value);
    // The home screen re-reads its background picture and theme.
    void backgroundChanged(bool value);
    // The online flag changed (the connectivity check's answer).
    void onlineChanged(bool online);
    // The booking list changed: a hub snapshot brought another one, or a booking was deleted.
    void bookingsChanged();
};

} // namespace velmo
