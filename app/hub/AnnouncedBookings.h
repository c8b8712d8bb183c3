#pragma once

#include "context/AppContext.h"

namespace velmo {

class Preferences;

// Which console bookings the desk has announced, kept in the preferences so that each booking is
// announced once: across rebuilds of the home screen, restarts of the hub listener and of the
// program. A booking is known by a digest of its hub and its whole entry; the newest digests are
// kept, at least those of the bookings listed now.
class AnnouncedBookings {
public:
    static constexpr qsizetype kRemembered = 500;

    explicit AnnouncedBookings(Preferences& prefs) : m_prefs(prefs) { }

    // The entries of `bookings` (the list of the hub document at `hubPath`) not announced before, in
    // list order, each once; from now on every entry of `bookings` counts as announced.
    BookingList takeUnannounced(const QString& hubPath, const BookingList& bookings);

private:
    Preferences& m_prefs;
    // The last call's hub and list, and the digests it left in the preferences. The same list
    // again, while the preferences still hold exactly those digests, has nothing new and changes
    // nothing: most snapshots bring the bookings unchanged, and digesting hundreds of entries for
    // each would cost the UI thread milliseconds.
    QString m_lastPath;
    BookingList m_lastBookings;
    QStringList m_lastKept;
    // The digest of each entry of m_lastBookings, by position: a snapshot that changes one booking
    // digests that one and finds the others' digests here.
    QStringList m_lastDigests;
};

// The body of the one "Console Booked" notification for `fresh` (not empty): "Ama just booked PS 5"
// for one booking; for several, how many and the first few.
QString bookingsAnnouncement(const BookingList& fresh);
// The body of the one "New Online User" notification for `names` (not empty): "Yaw just joined your
// hub"; for several, the first few names and how many more.
QString joinedAnnouncement(const QStringList& names);

} // namespace velmo
