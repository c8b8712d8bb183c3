#pragma once

#include "core/DateTime.h"

#include <QList>
#include <QObject>
#include <QTimer>

namespace velmo {

class Clock;
class PlayOperations;

// The five-minute windows in which a tile offers deleting its play record. Each tile opens one
// when it is first shown; when it closes, the record's delete permission is withdrawn, whether or
// not the tile still exists (so the windows live here, not in the tiles). Deadlines follow the
// program's clock, so tests can move time.
class DeleteGraceTimers final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kLength {300};

    DeleteGraceTimers(const Clock& clock, PlayOperations& ops, QObject* parent = nullptr);

    void open(qint64 recordId);
    int openCount() const { return int(m_windows.size()); }
    // Closes every window whose deadline has come. The timer calls it; tests that move a manual
    // clock call it themselves.
    void check();

private:
    struct Window {
        qint64 recordId;
        DateTime deadline;
    };
    void schedule();

    const Clock& m_clock;
    PlayOperations& m_ops;
    QList<Window> m_windows;
    QTimer m_timer;
};

} // namespace velmo
