#pragma once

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
// (`client`/customer uid). Fire and forget: a failure changes nothing locally and says nothing; while
// nobody is signed in nothing is sent.
class HubCloud final : public QObject, public PlayCloud {
    Q_OBJECT
public:
    explicit HubCloud(AppContext& ctx, QObject* parent = nullptr) : QObject(parent), m_ctx(ctx) { }

    void setBusy(const QString& console, const QString& customer, DateTime endTime) override;
    void setFree(const QString& console) override;
    void setPaused(const QString& uid, const QString& console, DateTime timeRemaining, DateTime pausedAt) override;
    void setResumed(const QString& uid) override;

signals:
    // Each write's outcome (tests wait for it).
    void written(bool ok);

private:
    void setConsole(const QString& console, const QString& status, const QString& customer, DateTime endTime);
    void setCustomer(const QString& uid, const class DocumentValue& pausedTime);

    AppContext& m_ctx;
};

} // namespace velmo
