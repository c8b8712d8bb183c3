#pragma once

#include "db/Records.h"
#include "shell/ShellPage.h"

#include <QHash>
#include <QPixmap>
#include <QPointer>

class QStackedLayout;
class QToolButton;

namespace velmo {

class AttendantLoginDialog;
class ConsoleTile;
class CountdownTicker;
class FlowLayout;
class LiveQuery;
class OnlineIndicator;
class PlayScreens;

// The attendant's working view: one tile per running play record, ordered by end time, flowing
// into rows; the add button for a new play; the online indicator; the owner's background picture.
// It stays at the bottom of the navigation stack while other pages open above it, so its tiles
// keep counting and their time-up alerts open over whatever page is in front.
class HomeScreen final : public ShellPage {
    Q_OBJECT
public:
    HomeScreen(PlayScreens& services, QWidget* parent = nullptr);
    ~HomeScreen() override;

    CountdownTicker& ticker() const { return *m_ticker; }
    // The tiles in display order.
    QList<ConsoleTile*> tiles() const;
    ConsoleTile* tileFor(qint64 recordId) const { return m_tiles.value(recordId); }
    QToolButton* addButton() const { return m_add; }
    OnlineIndicator* onlineIndicator() const { return m_indicator; }
    bool showsBackground() const { return !m_background.isNull(); }
    double backgroundOpacity() const { return m_opacity; }
    // The theme the page paints its background in, as last read from the preferences.
    bool darkMode() const { return m_dark; }
    AttendantLoginDialog* loginDialog() const;

signals:
    // After each delivery of the running records has been laid out.
    void tilesChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_readFailed = false;
    void readBackground();
    void showRecords(const Result<QList<RecordData>>& rows);
    void openStartPlay();
    void requireLogin();
    void placeAddButton();

    PlayScreens& m_services;
    CountdownTicker* m_ticker;
    QWidget* m_canvas;
    QStackedLayout* m_stack;
    QWidget* m_tileHost;
    FlowLayout* m_flow;
    OnlineIndicator* m_indicator;
    QToolButton* m_add;
    QHash<qint64, ConsoleTile*> m_tiles;
    QPointer<LiveQuery> m_live;
    QPointer<AttendantLoginDialog> m_login;
    QPixmap m_background;
    double m_opacity = 0.1;
    bool m_dark = true;
};

} // namespace velmo
