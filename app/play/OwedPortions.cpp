/*
 * Stores portions that could not be charged as rows of owed_portion and later turns each into a
 * booked charge. A row counts as owed while its charged_at is 0, which both the listing and the
 * charge rely on. Charging reads the row, checks its console type, prices it, books it through the
 * charger and marks it, all in one transaction, so a failure at any step leaves the portion owed.
 */
#include "OwedPortions.h"

#include "core/Clock.h"
#include "core/TimeOfDay.h"
#include "db/LocalDatabase.h"
#include "db/Records.h"

namespace velmo {
namespace {

const QString kTable = QString::fromLatin1(OwedPortionData::kTable);

// Whether a console type of that name exists: a portion is never charged at the zero price that
// pricing gives an unknown type.
struct TypeId {
    qint64 id = 0;
    static constexpr const char* kTable = "console_type";
    static constexpr const char* kTypeName = "TypeId";
    static constexpr auto kFields = std::make_tuple(field("id", "id", &TypeId::id));
};

} // namespace

// The charger keeps references to m_pricing and m_ledger, so those two must stay declared before
// it in the class: members are built in that order and destroyed in reverse.
OwedPortions::OwedPortions(LocalDatabase& db, const AccountProvider& account, const Clock& clock)
    : m_db(db), m_clock(clock), m_pricing(db, account), m_ledger(db), m_charger(db, m_pricing, m_ledger, clock)
{
}

Status OwedPortions::keep(const RecordData& record, const QString& consoleType, DateTime portion, const QString& reason)
{
    // The insert names neither charged_at nor charged_amount, so a new row takes the table's
    // defaults for them; listOwed finds it only while charged_at is 0.
    return Status::of(m_db.write(kTable,
        QStringLiteral(
            "INSERT INTO owed_portion (owed_at, record_id, console, console_type, user, portion, multiplayer, "
            "mic_support, reason) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {FieldTraits<DateTime>::toSql(m_clock.now()), record.id, record.console, consoleType, record.user,
            FieldTraits<DateTime>::toSql(portion), FieldTraits<bool>::toSql(record.multiplayer),
            FieldTraits<bool>::toSql(record.micSupport), reason}));
}

Result<QList<OwedPortionData>> OwedPortions::listOwed()
{
    return m_db.get<OwedPortionData>(
        Query::filter(QStringLiteral("charged_at = 0")).orderedBy(QStringLiteral("owed_at, id")));
}

Result<QList<OwedPortionData>> OwedPortions::ofRecord(qint64 recordId)
{
    return m_db.get<OwedPortionData>(
        Query::filter(QStringLiteral("record_id = ?"), {recordId}).orderedBy(QStringLiteral("owed_at, id")));
}

Result<double> OwedPortions::charge(qint64 owedId, const QString& attendant)
{
    // Lives outside the lambda because the transaction body can hand back only a Status; the
    // amount leaves through this variable.
    Result<double> charged = 0.0;
    const Status done = m_db.transaction([&]() -> Status {
        // Read again inside the transaction: a second press, or a second list open at the same
        // time, finds it charged and charges nothing.
        const auto owed = m_db.getSingle<OwedPortionData>(Query::filter(QStringLiteral("id = ?"), {owedId}));
        if (!owed)
            return Status::of(owed);
        if (owed->charged())
            return Status::failure(QStringLiteral("This portion was charged already."));
        if (owed->consoleType.isEmpty())
            return Status::failure(QStringLiteral("No console type is known for %1.").arg(owed->console));
        const auto type = m_db.get<TypeId>(Query::filter(QStringLiteral("name = ?"), {owed->consoleType}).limitedTo(1));
        if (!type)
            return Status::of(type);
        if (type->isEmpty())
            return Status::failure(QStringLiteral("The console type %1 no longer exists.").arg(owed->consoleType));
        // Priced and booked inside this transaction: its rollback undoes the booking when the mark
        // below fails.
        charged = m_charger.priceOf(owed->portion, owed->consoleType, owed->multiplayer, owed->micSupport);
        if (!charged)
            return Status::of(charged);
        // Booked through bookWithin rather than chargePortion, which would record the kind as
        // timeUp and leave out the console, the customer and the attendant.
        ChargeItemData item;
        item.recordId = owed->recordId;
        item.console = owed->console;
        item.consoleType = owed->consoleType;
        item.user = owed->user;
        item.attendant = attendant;
        item.portionSeconds = qint64(timeofday::hoursMinutes(owed->portion).count());
        item.amount = *charged;
        item.kind = QString(chargekind::owed);
        if (Status booked = m_charger.bookWithin(item); !booked)
            return booked;
        const auto marked = m_db.write(kTable,
            QStringLiteral("UPDATE owed_portion SET charged_at = ?, charged_amount = ? "
                           "WHERE id = ? AND charged_at = 0"),
            {FieldTraits<DateTime>::toSql(m_clock.now()), *charged, owedId});
        if (!marked)
            return Status::of(marked);
        // The update matches only a row still at charged_at = 0. No match means the portion is no
        // longer owed, and failing here takes back the booking just made.
        if (*marked != 1)
            return Status::failure(QStringLiteral("This portion was charged already."));
        return {};
    });
    // The transaction's status decides, not `charged`: when booking or marking fails, `charged`
    // still holds a price that was never kept.
    if (!done)
        return Result<double>::failure(done.error());
    return charged;
}

} // namespace velmo
