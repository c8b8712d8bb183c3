#pragma once

#include <QObject>

namespace velmo {

class AppContext;
class CloudFreshness;

// Tells the owner when the hub's stream from the cloud breaks and when it is back: the message bar
// once per outage with the moment it began, once when the cloud answers again, and the bookings'
// freshness for the owner's area. A name lookup failure has its own message from the listener.
class CloudOutageNotice final : public QObject {
    Q_OBJECT
public:
    CloudOutageNotice(AppContext& ctx, CloudFreshness& freshness, QObject* parent = nullptr);

    // The stream broke (`failure` says why).
    void failed(const QString& failure);
    // The hub document arrived.
    void answered();

    bool outage() const { return m_outage; }

private:
    AppContext& m_ctx;
    CloudFreshness& m_freshness;
    bool m_outage = false;
};

} // namespace velmo
