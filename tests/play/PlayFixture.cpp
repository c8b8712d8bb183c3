/*
 * Sets up a desk for tests of the play operations and offers short ways to change and read it. The
 * constructor hands a fixed account and a recording cloud to the test context and keeps plain
 * pointers to both, then fills the database with one console type and two consoles. Tests act
 * through ops() and afterwards compare rows read straight from the database, or the lines the
 * cloud has collected. Helpers that return a record end the process on failure, while those that
 * return text or lists give an empty result.
 */
#include "PlayFixture.h"

#include "core/TimeOfDay.h"
#include "play/PlayServices.h"
#include "play/SalesLedger.h"
#include "prefs/EncryptedStore.h"
#include "prefs/Preferences.h"

#include <QtTest>

namespace velmo::test {

void RecordingCloud::setBusy(const QString& console, const QString& customer, DateTime endTime)
{
    calls << QStringLiteral("busy %1|%2|%3").arg(console, customer, endTime.toText());
}

void RecordingCloud::setFree(const QString& console) { calls << QStringLiteral("free %1").arg(console); }

void RecordingCloud::setPaused(const QString& uid, const QString& console, DateTime timeRemaining, DateTime pausedAt)
{
    // The remaining time is carried as a DateTime and read as local clock fields, each padded to
    // two digits: 5 minutes 9 seconds becomes 00:05:09.
    const LocalFields left = timeRemaining.local();
    calls << QStringLiteral("paused %1|%2|%3:%4:%5|%6")
                 .arg(uid, console)
                 .arg(left.hour, 2, 10, QLatin1Char('0'))
                 .arg(left.minute, 2, 10, QLatin1Char('0'))
                 .arg(left.second, 2, 10, QLatin1Char('0'))
                 .arg(pausedAt.toText());
}

void RecordingCloud::setResumed(const QString& uid) { calls << QStringLiteral("resumed %1").arg(uid); }

// The callback sets m_account and m_cloud while m_context is being built. Both must stay declared
// before m_context, or their nullptr initializers would run afterwards and wipe the pointers.
PlayFixture::PlayFixture(DateTime now)
    : m_context(now, [this](Assembly::Options& options) {
          auto account = std::make_unique<FixedAccount>(QStringLiteral("hub-owner-uid"));
          m_account = account.get();
          options.account = std::move(account);
          auto cloud = std::make_unique<RecordingCloud>();
          m_cloud = cloud.get();
          options.playCloud = std::move(cloud);
      })
{
    setPrices(Prices{});
    addConsole(QStringLiteral("PS5 A"), QStringLiteral("PS5"));
    addConsole(QStringLiteral("PS5 B"), QStringLiteral("PS5"));
}

PlayOperations& PlayFixture::ops() { return m_context.app().play().ops(); }

void PlayFixture::setPrices(const Prices& prices, const QString& type)
{
    // The old row goes first, so calling this again replaces the prices of a type instead of
    // adding a second row with its name. The first call has nothing to remove, and that must count
    // as success.
    QVERIFY(db().remove(QStringLiteral("console_type"), QStringLiteral("name = ?"), {type}));
    QVERIFY(test::addConsoleType(db(), type, clock().now(), prices));
}

void PlayFixture::addConsole(const QString& name, const QString& type)
{
    QVERIFY(test::addConsole(db(), name, type, clock().now()));
}

void PlayFixture::setAttendant(const QString& name)
{
    QVERIFY(m_context.ctx().encrypted().setText(QString(pref::timer.name), name));
}

RecordData PlayFixture::startPurchase(int hours, int minutes, const QString& console)
{
    StartPlayRequest request;
    request.console = console;
    request.customer = QStringLiteral("Ama");
    request.picked = timeofday::make(hours, minutes);
    request.mode = TimeMode::Purchased;
    const Result<qint64> id = ops().startPlay(request);
    // QVERIFY returns without a value and so can't be used in a function that returns a record;
    // qFatal stops the run instead.
    if (!id)
        qFatal("startPlay: %s", qPrintable(id.error()));
    return record(*id);
}

RecordData PlayFixture::record(qint64 id)
{
    const auto row = db().getSingle<RecordData>(Query::filter(QStringLiteral("id = ?"), {id}));
    if (!row)
        qFatal("record %lld: %s", id, qPrintable(row.error()));
    return *row;
}

QString PlayFixture::consoleStatus(const QString& name)
{
    const auto row = db().getSingle<ConsoleData>(Query::filter(QStringLiteral("name = ?"), {name}));
    // An unknown console and a failed read both give an empty text.
    return row ? row->status : QString();
}

QList<FinancialData> PlayFixture::sales() { return db().get<FinancialData>(Query().orderedBy(QStringLiteral("id"))).valueOr({}); }

QString PlayFixture::dayTotal(DateTime day)
{
    // The key comes from the ledger's own day text, so the lookup matches the way sales entries
    // are dated.
    const auto rows = db().get<FinancialData>(Query::filter(QStringLiteral("date = ?"), {SalesLedger::dayText(day)}));
    return rows && !rows->isEmpty() ? rows->first().money : QString();
}

} // namespace velmo::test
