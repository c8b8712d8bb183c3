#pragma once

#include <QLabel>

class QTimer;

namespace velmo {

class AppContext;

// A small icon that tells whether the program reaches the cloud: green connection icon or red
// no-connection icon, with the state in words as its tooltip. Shows the process-wide online flag
// when built and checks the connection every ten seconds, for as long as it exists.
class OnlineIndicator final : public QLabel {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 10000;
    static QString onlineText() { return QStringLiteral("Application is online"); }
    static QString offlineText() { return QStringLiteral("Application is Offline"); }

    explicit OnlineIndicator(AppContext& ctx, QWidget* parent = nullptr);
    bool showsOnline() const { return m_shownOnline; }

public slots:
    // Runs one check now (the timer runs one every ten seconds). A check still under way is not
    // doubled.
    void checkNow();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    AppContext& m_ctx;
    QTimer* m_timer;
    QColor m_chip;
    bool m_shownOnline = false;
    bool m_checking = false;
};

} // namespace velmo
