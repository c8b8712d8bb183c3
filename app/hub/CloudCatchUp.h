#pragma once

#include "cloud/DocumentValue.h"
#include "core/Result.h"

#include <QObject>
#include <QSet>
#include <QTimer>

namespace velmo {

class AppContext;
class CloudFreshness;
class HubCloud;

// Brings the cloud back in line with the desk after writes were lost: the console board (the map
// of every console as the desk's consoles and running plays make it, only what differs) and the
// hub entry of each online customer whose write failed (paused play or none, as the desk has it).
//
// It runs when asked (start, sign-in), after a failed write, when the desk's consoles or plays no
// longer match what the board was last known to hold (a force-free, which writes nothing itself),
// and when the cloud answers again. One run at a time: asks during a run make one more run after it;
// a failed run is tried again after a pause that doubles up to a limit, or at once when the cloud
// is heard from again. Customers whose write failed are kept for this run of the program only.
class CloudCatchUp final : public QObject {
    Q_OBJECT
public:
    static constexpr int kFirstRetryMs = 1000;
    static constexpr int kLastRetryMs = 15000;

    CloudCatchUp(AppContext& ctx, CloudFreshness& freshness, QObject* parent = nullptr);

    // Follows the live writes of `cloud`: what they send, and the ones that fail.
    void follow(HubCloud& cloud);

    // Compares the cloud with the desk soon (one run for any number of asks).
    void request();
    // The cloud was heard from: a run that waits for its retry goes now.
    void cloudAnswered();
    // The online customer `uid`'s document missed a write.
    void customerBehind(const QString& uid);

    bool running() const { return m_running; }
    // Whether a run is owed (a failure waits for its retry, or an ask for the running run to end).
    bool behind() const { return m_wanted; }

signals:
    // A run ended with the cloud as the desk has it.
    void caughtUp();
    // A run failed; it is tried again.
    void failed(const QString& error);

private:
    // Whether the console list was uploaded: before that there is no board to keep.
    bool boardUploaded() const;
    void deskChanged();
    void run();
    void writeCustomers(const QString& owner, QStringList uids);
    void syncBoard(const QString& owner);
    void finish(const QString& failure);
    Result<DocumentValue> pausedTimeOf(const QString& uid) const;

    AppContext& m_ctx;
    CloudFreshness& m_freshness;
    QTimer m_next;
    int m_retryMs = kFirstRetryMs;
    bool m_running = false;
    bool m_wanted = false;
    bool m_answered = false; // the cloud was heard from during the running run
    QString m_failure; // the running run's first failure
    QSet<QString> m_customers;
    // The board as this desk last saw or sent it; invalid until a run read it or after a failure.
    DocumentFields m_known;
    bool m_knownValid = false;
};

} // namespace velmo
