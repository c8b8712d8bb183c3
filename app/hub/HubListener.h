#pragma once

#include "cloud/DocumentStore.h"

#include <QObject>
#include <QSet>

#include <memory>

namespace velmo {

class AnnouncedBookings;
class AppContext;

// Follows the owner's hub document: copies its name into the preferences, keeps the process-wide
// booking list, and enters the customers who joined the hub into the online customers. Each booking
// is announced once, whenever the desk first sees it (also across restarts); what one snapshot
// brings at once (bookings made while the desk was closed, the customers already in the hub after a
// log-out) is announced in one notification of each kind. Each start() ends the run before it: one
// stream per hub is enough.
class HubListener final : public QObject {
    Q_OBJECT
public:
    explicit HubListener(AppContext& ctx, QObject* parent = nullptr);
    ~HubListener() override;

    // Checks the connection (the message bar says when there is none) and starts following the hub;
    // nothing while nobody is signed in.
    void start();
    void stop();
    bool running() const { return m_handle != 0; }

    // What one snapshot of the hub document does (the stream's snapshots come here).
    void handleSnapshot(const DocumentSnapshot& snapshot);
    void handleFailure(const QString& failure);

signals:
    // The stream delivered the hub document: the cloud answers.
    void answered();
    // The stream broke (`failure` says why); once per outage, and it reopens by itself.
    void failed(const QString& failure);

private:
    // Enters the customers of `clients` not in the online customers' table yet, and announces them.
    void enterNewCustomers(const DocumentArray& clients);

    AppContext& m_ctx;
    std::unique_ptr<AnnouncedBookings> m_announced;
    DocumentStore::Handle m_handle = 0;
    // The uids in the online customers' table, as read when the table had had this many writes
    // (none read yet: a count no table has).
    QSet<QString> m_entered;
    quint64 m_enteredAtWrites = ~quint64(0);
};

} // namespace velmo
