#include "HubListener.h"

#include "AnnouncedBookings.h"
#include "Bookings.h"
#include "context/AppContext.h"
#include "db/LocalDatabase.h"
#include "db/Records.h"
#include "prefs/Preferences.h"

#include <QSet>

namespace velmo {

namespace {

// The text form of a customer's field: a missing or null value reads "null".
QString textOf(const DocumentValue& value)
{
    switch (value.type()) {
    case DocumentValue::Type::String:
        return value.toString();
    case DocumentValue::Type::Null:
        return QStringLiteral("null");
    case DocumentValue::Type::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case DocumentValue::Type::Integer:
        return QString::number(value.toInteger());
    case DocumentValue::Type::Double:
        return QString::number(value.toDouble());
    default:
        return value.toText();
    }
}

// The uid column alone: what tells a customer already entered from a new one.
struct EnteredCustomer {
    QString uid;
    static constexpr const char* kTable = "online_user";
    static constexpr const char* kTypeName = "EnteredCustomer";
    static constexpr auto kFields = std::make_tuple(field("uid", "uid", &EnteredCustomer::uid));
};

} // namespace

HubListener::HubListener(AppContext& ctx, QObject* parent)
    : QObject(parent), m_ctx(ctx), m_announced(std::make_unique<AnnouncedBookings>(ctx.prefs()))
{
}

HubListener::~HubListener() { stop(); }

void HubListener::stop()
{
    if (m_handle != 0)
        m_ctx.documents().stopListening(std::exchange(m_handle, 0));
}

void HubListener::start()
{
    const Result<QString> uid = m_ctx.account().currentUid();
    if (!uid)
        return;
    m_ctx.connectivity().check(this, [this](bool online) {
        m_ctx.setOnline(online);
        if (!online)
            m_ctx.showMessageBar(QStringLiteral("Failed To Connect To The Internet"));
    });
    stop();
    m_handle = m_ctx.documents().listen(
        QStringLiteral("hub/") + *uid, this,
        [this](const DocumentSnapshot& snapshot) {
            emit answered();
            handleSnapshot(snapshot);
        },
        [this](const QString& failure) {
            emit failed(failure);
            handleFailure(failure);
        });
}

void HubListener::handleSnapshot(const DocumentSnapshot& snapshot)
{
    const DocumentValue hubName = snapshot.fields.value(QStringLiteral("hubName"));
    if (!snapshot.exists || !hubName.isString())
        return;
    m_ctx.prefs().set(pref::hubName, hubName.toString());

    // Every entry is kept whole, whatever it holds: the desk names the entry it deletes by its value.
    const BookingList bookings = snapshot.fields.value(QStringLiteral("bookedConsole")).toArray();
    const BookingList fresh = m_announced->takeUnannounced(snapshot.path, bookings);
    setBookings(m_ctx, bookings);
    if (!fresh.isEmpty())
        m_ctx.notifyDesktop(QStringLiteral("Console Booked"), bookingsAnnouncement(fresh));

    enterNewCustomers(snapshot.fields.value(QStringLiteral("onlineClients")).toArray());
}

void HubListener::enterNewCustomers(const DocumentArray& clients)
{
    if (clients.isEmpty())
        return;
    // The uids in the table, read again only when the table was written since the last read: the
    // desk may have removed some (a log-out empties the table), and those come in again like new
    // ones. Most snapshots (a booking made or changed) then cost no read at all.
    const QString table = QString::fromLatin1(EnteredCustomer::kTable);
    if (m_enteredAtWrites != m_ctx.db().writesTo(table)) {
        const auto entered = m_ctx.db().get<EnteredCustomer>();
        if (!entered)
            return;
        m_entered.clear();
        m_entered.reserve(entered->size() + clients.size());
        for (const EnteredCustomer& row : *entered)
            m_entered.insert(row.uid);
        m_enteredAtWrites = m_ctx.db().writesTo(table);
    }
    QSet<QString> seen; // a second entry of one uid in the same snapshot
    QList<OnlineUserCompanion> fresh;
    for (const DocumentValue& entry : clients) {
        const QString uid = textOf(entry.value(QStringLiteral("uid")));
        // A customer already there is skipped without a word, as is a second entry of one uid.
        if (m_entered.contains(uid) || seen.contains(uid))
            continue;
        seen.insert(uid);
        OnlineUserCompanion customer;
        customer.uid = uid;
        customer.name = textOf(entry.value(QStringLiteral("name")));
        customer.email = textOf(entry.value(QStringLiteral("email")));
        customer.photoUrl = textOf(entry.value(QStringLiteral("photoUrl")));
        customer.addedDate = m_ctx.clock().now();
        customer.playTime = 0;
        customer.point = 0;
        customer.owning = QStringLiteral("00.00");
        fresh.append(std::move(customer));
    }
    if (fresh.isEmpty())
        return;
    // All in one transaction: one commit for a hub's worth of customers instead of one each. They
    // are the cloud's copy, so the UI thread does not wait for the disk: should a power cut lose
    // them, the next snapshot enters them again.
    QStringList joined;
    QStringList joinedUids;
    const Status written = m_ctx.db().transaction(
        [&]() -> Status {
            for (const OnlineUserCompanion& customer : std::as_const(fresh))
                if (m_ctx.db().insert(customer)) {
                    joined.append(*customer.name);
                    joinedUids.append(*customer.uid);
                }
            return {};
        },
        LocalDatabase::Durability::Mirror);
    // The uids known stay current through the desk's own commit; after a failed one they are read
    // again (the write count moved on).
    if (written) {
        for (const QString& uid : std::as_const(joinedUids))
            m_entered.insert(uid);
        m_enteredAtWrites = m_ctx.db().writesTo(table);
    }
    // Nothing was entered when the commit failed: nobody is announced.
    if (written && !joined.isEmpty())
        m_ctx.notifyDesktop(QStringLiteral("New Online User"), joinedAnnouncement(joined));
}

void HubListener::handleFailure(const QString& failure)
{
    if (failure.contains(QLatin1String("Failed host lookup")))
        m_ctx.showMessageBar(QStringLiteral("Failed To Fetch Latest Online User: No Internet Connection"));
}

} // namespace velmo
