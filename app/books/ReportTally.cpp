/*
 * Turns a tally into bytes and back with QDataStream. The form number comes first, then the
 * totals, then each collection as a count followed by its entries. Nothing in the bytes names a
 * field, so toBytes and fromBytes must go through the same fields in the same order and widths; a
 * change to either needs the other changed and kForm raised.
 */
#include "ReportTally.h"

#include <QDataStream>
#include <QIODevice>

namespace velmo {
namespace {

// Raised whenever the stored form changes: stored tallies of another form are read again.
constexpr qint32 kForm = 1;

// Entries follow the hash's own order, which is not fixed, so equal tallies may give different
// bytes.
void writeAmounts(QDataStream& out, const QHash<QString, qint64>& amounts)
{
    out << qint32(amounts.size());
    for (auto it = amounts.cbegin(); it != amounts.cend(); ++it)
        out << it.key() << it.value();
}

bool readAmounts(QDataStream& in, QHash<QString, qint64>& amounts)
{
    qint32 count = 0;
    in >> count;
    if (count < 0 || in.status() != QDataStream::Ok)
        return false;
    amounts.reserve(count);
    // A count larger than the data ends at the first read that fails, and the status returned
    // below then rejects the whole tally.
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        QString name;
        qint64 amount = 0;
        in >> name >> amount;
        amounts.insert(name, amount);
    }
    return in.status() == QDataStream::Ok;
}

} // namespace

QByteArray ReportTally::toBytes() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Pins how Qt encodes strings and lists, so that a newer Qt still reads what was stored;
    // fromBytes must set the same version.
    out.setVersion(QDataStream::Qt_6_0);
    out << kForm << takings << secondsSold << payments << credit << qint32(plays);
    out << qint32(days.size());
    for (auto it = days.cbegin(); it != days.cend(); ++it)
        out << it.key() << it->amount << it->firstAt << it->firstId;
    writeAmounts(out, consoles);
    writeAmounts(out, consoleTypes);
    writeAmounts(out, attendants);
    out << qint32(occupancy.size());
    for (auto it = occupancy.cbegin(); it != occupancy.cend(); ++it) {
        out << it.key();
        // The 24 hours are written without a count, as the reader takes exactly 24 per console.
        for (qint64 seconds : *it)
            out << seconds;
    }
    out << qint32(customers.size());
    for (auto it = customers.cbegin(); it != customers.cend(); ++it)
        out << it.key() << qint32(it->plays) << it->amount;
    out << qint32(shared.size());
    for (const Shared& s : shared)
        out << s.record << s.customers;
    return bytes;
}

std::optional<ReportTally> ReportTally::fromBytes(const QByteArray& bytes)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    ReportTally t;
    qint32 form = 0;
    // The stream holds 32-bit counts, so they are read into a qint32 and then copied to the int
    // field.
    qint32 plays = 0;
    in >> form;
    // Checked before the rest is read, since another form may have other fields. Empty input
    // leaves 0 here and is turned down as well.
    if (form != kForm)
        return std::nullopt;
    in >> t.takings >> t.secondsSold >> t.payments >> t.credit >> plays;
    t.plays = plays;
    qint32 count = 0;
    in >> count;
    if (count < 0)
        return std::nullopt;
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        QString name;
        Day day;
        in >> name >> day.amount >> day.firstAt >> day.firstId;
        // An entry from a failed read may land here, but the tally holding it is never returned.
        t.days.insert(name, day);
    }
    if (!readAmounts(in, t.consoles) || !readAmounts(in, t.consoleTypes) || !readAmounts(in, t.attendants))
        return std::nullopt;
    in >> count;
    if (count < 0)
        return std::nullopt;
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        QString name;
        std::array<qint64, 24> hours {};
        in >> name;
        for (qint64& seconds : hours)
            in >> seconds;
        t.occupancy.insert(name, hours);
    }
    in >> count;
    if (count < 0)
        return std::nullopt;
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        QString name;
        qint32 customerPlays = 0;
        Customer c;
        in >> name >> customerPlays >> c.amount;
        c.plays = customerPlays;
        t.customers.insert(name, c);
    }
    in >> count;
    if (count < 0)
        return std::nullopt;
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        Shared s;
        in >> s.record >> s.customers;
        t.shared.append(s);
    }
    // Both checks are needed: the status catches bytes that end too early, atEnd those with
    // something left over.
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    return t;
}

} // namespace velmo
