#include "AnnouncedBookings.h"

#include "prefs/Preferences.h"

#include <QCryptographicHash>
#include <QSet>

namespace velmo {

namespace {

// How many bookings or names a notification spells out before it counts the rest.
constexpr qsizetype kNamed = 3;

QString digestOf(const QString& hubPath, const DocumentValue& booking)
{
    const QByteArray text = (hubPath + QLatin1Char('\n') + booking.toText()).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex().left(32));
}

QString field(const DocumentValue& booking, const char* name)
{
    return booking.value(QString::fromLatin1(name)).toString();
}

} // namespace

BookingList AnnouncedBookings::takeUnannounced(const QString& hubPath, const BookingList& bookings)
{
    const QStringList before = m_prefs.get(pref::announcedBookings, QStringList());
    if (!m_lastPath.isEmpty() && hubPath == m_lastPath && before == m_lastKept && bookings == m_lastBookings)
        return {};
    const QSet<QString> known(before.cbegin(), before.cend());
    // The digest of each entry, taken from the last call's list where the same entry stands near the
    // same place (a digest depends only on the hub and the entry), computed otherwise. Entries are
    // matched in order, looking a few places ahead, which finds them after removals and additions.
    constexpr qsizetype kLookAhead = 8;
    const bool sameHub = hubPath == m_lastPath && m_lastDigests.size() == m_lastBookings.size();
    QStringList digests;
    digests.reserve(bookings.size());
    qsizetype cursor = 0;
    for (const DocumentValue& booking : bookings) {
        QString digest;
        if (sameHub) {
            const qsizetype end = std::min(cursor + kLookAhead, m_lastBookings.size());
            for (qsizetype j = cursor; j < end; ++j) {
                if (m_lastBookings.at(j) == booking) {
                    digest = m_lastDigests.at(j);
                    cursor = j + 1;
                    break;
                }
            }
        }
        digests.append(digest.isEmpty() ? digestOf(hubPath, booking) : digest);
    }
    QStringList now;
    QSet<QString> listed;
    BookingList fresh;
    for (qsizetype i = 0; i < bookings.size(); ++i) {
        const QString& digest = digests.at(i);
        if (listed.contains(digest))
            continue;
        listed.insert(digest);
        now.append(digest);
        if (!known.contains(digest))
            fresh.append(bookings.at(i));
    }
    // The bookings listed now first, then the newest of the others: a booking that leaves the list
    // (deleted here, then brought back by a snapshot after a failed delete) stays known a while.
    QStringList kept = now;
    for (const QString& digest : before) {
        if (kept.size() >= std::max(kRemembered, now.size()))
            break;
        if (!listed.contains(digest))
            kept.append(digest);
    }
    if (kept != before)
        m_prefs.set(pref::announcedBookings, kept);
    m_lastPath = hubPath;
    m_lastBookings = bookings;
    m_lastDigests = std::move(digests);
    m_lastKept = m_prefs.get(pref::announcedBookings, QStringList());
    return fresh;
}

QString bookingsAnnouncement(const BookingList& fresh)
{
    if (fresh.size() == 1)
        return field(fresh.first(), "name") + QStringLiteral(" just booked ") + field(fresh.first(), "console");
    QStringList named;
    for (qsizetype i = 0; i < std::min(fresh.size(), kNamed); ++i)
        named.append(QStringLiteral("%1 (%2)").arg(field(fresh[i], "name"), field(fresh[i], "console")));
    QString text = QStringLiteral("%1 new bookings: ").arg(fresh.size()) + named.join(QStringLiteral(", "));
    if (fresh.size() > kNamed)
        text += QStringLiteral(" and %1 more").arg(fresh.size() - kNamed);
    return text;
}

QString joinedAnnouncement(const QStringList& names)
{
    const QString tail = QStringLiteral(" just joined your hub");
    if (names.size() == 1)
        return names.first() + tail;
    if (names.size() <= kNamed)
        return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + names.last()
            + tail;
    return names.mid(0, kNamed).join(QStringLiteral(", ")) + QStringLiteral(" and %1 others").arg(names.size() - kNamed)
        + tail;
}

} // namespace velmo
