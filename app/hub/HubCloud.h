#pragma once

#include "cloud/DocumentValue.h"
#include "play/PlayCloud.h"

#include <QObject>
#include <QString>

namespace velmo {

class AppContext;

// The key of a console on the console board, and of a hub in a customer's document: the name with
// every space removed ("PS 5" and "PS5" are both "PS5").
QString consoleKey(const QString& name);
QString hubKey(const QString& hubName);

// The play operations' cloud writes, to the signed-in owner's documents: the console board
// (`consoles`/uid, one console's whole map per change) and an online customer's hub entry
// (`client`/customer uid). Fire and forget for the caller: a failure changes nothing locally; the
// catch-up hears of it and brings the cloud in line later. While nobody is signed in nothing is sent.
class HubCloud final : public QObject, public PlayCloud {
    Q_OBJECT
public:
    explicit HubCloud(AppContext& ctx, QObject* parent = nullptr) : QObject(parent), m_ctx(ctx) { }

    void setBusy(const QString& console, const QString& customer, DateTime endTime) override;
    void setFree(const QString& console) override;
    void setPaused(const QString& uid, const QString& console, DateTime timeRemaining, DateTime pausedAt) override;
    void setResumed(const QString& uid) override;

    // A customer's `pausedTime`: the play paused on `console` with `timeRemaining` left at `pausedAt`.
    static DocumentFields pausedTime(const QString& console, DateTime timeRemaining, DateTime pausedAt);
    // An online customer's entry under this hub's key in the customer's document.
    static DocumentFields customerEntry(const QString& hubName, const DocumentValue& pausedTime, const QString& owner);

signals:
    // Each write's outcome (tests wait for it).
    void written(bool ok);
    // A console's map `entry` is on its way to the board under `key`; then its outcome.
    void consoleSent(const QString& key, const DocumentFields& entry);
    void consoleWritten(bool ok);
    // The outcome of a write of the online customer `uid`'s document.
    void customerWritten(const QString& uid, bool ok);

private:
    void setConsole(const QString& console, const QString& status, const QString& customer, DateTime endTime);
    void setCustomer(const QString& uid, const DocumentValue& pausedTime);

    AppContext& m_ctx;
};

} // namespace velmo
