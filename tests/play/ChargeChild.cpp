/*
 * Two child process bodies for the crash tests, each working on db.sqlite in a folder given by the
 * parent. Both build a PlayOperations over a manual clock, a fixed account and no cloud, then
 * charge plays through chargeTimeUp and print a line once a charge has returned. One makes its own
 * plays and charges them one by one, the other charges plays that are already in the database. The
 * exit code is 0 after a full run, 2 for too few arguments and another number for each step that
 * failed.
 */
#include "ChargeChild.h"

#include "core/AccountProvider.h"
#include "core/TimeOfDay.h"
#include "db/LocalDatabase.h"
#include "db/Records.h"
#include "play/PlayCloud.h"
#include "play/PlayOperations.h"
#include "prefs/EncryptedStore.h"
#include "prefs/Preferences.h"
#include "support/TestContext.h"

#include <QCoreApplication>

#include <cstdio>

namespace velmo::test {

int runChargeChild(const QStringList& arguments)
{
    if (arguments.size() < 4)
        return 2;
    const QString dir = arguments.at(2);
    const int plays = arguments.at(3).toInt();
    // The process id keeps children that share a folder from using the same preferences file; only
    // the database is meant to be shared.
    Preferences prefs(dir + QStringLiteral("/prefs-%1.json").arg(QCoreApplication::applicationPid()));
    prefs.load();
    EncryptedStore encrypted(prefs);
    LocalDatabase db(dir + QStringLiteral("/db.sqlite"));
    // A fixed day, so every charge goes to the same sales entry whenever the test runs.
    ManualClock clock(at(2026, 12, 16, 14, 3, 7));
    FixedAccount account(QStringLiteral("hub-owner-uid"));
    NoPlayCloud cloud;
    PlayOperations ops(db, prefs, encrypted, clock, account, cloud);

    // With `plays` at 0 the first half of the condition stays true, so the loop runs until a step
    // fails or the process is killed.
    for (int i = 0; plays == 0 || i < plays; ++i) {
        StartPlayRequest start;
        start.console = QStringLiteral("PS5 A");
        start.customer = QStringLiteral("Crash %1").arg(i);
        start.picked = timeofday::oneHour();
        const Result<qint64> id = ops.startPlay(start);
        if (!id)
            return 3;
        auto record = db.getSingle<RecordData>(Query::filter(QStringLiteral("id = ?"), {*id}));
        if (!record)
            return 4;
        if (i % 2 == 1) {
            // Every other play has a second portion, so a time-up charges two portions at once.
            AddTimeRequest add;
            add.picked = timeofday::make(0, 30);
            if (!ops.addTime(*record, add))
                return 5;
            // Read again, so that the charge works from the row as stored after the added half
            // hour.
            record = db.getSingle<RecordData>(Query::filter(QStringLiteral("id = ?"), {*id}));
        }
        const Result<double> charged = ops.chargeTimeUp(*record);
        if (!charged)
            return 6;
        // Seventeen significant digits let the parent read back exactly the same double.
        std::printf("charged %lld %.17g\n", static_cast<long long>(*id), *charged);
        // Output to a pipe is buffered, and a kill would lose lines still in the buffer. A kill
        // before this flush leaves a charge that is stored but not reported.
        std::fflush(stdout);
    }
    return 0;
}

int runStartChild(const QStringList& arguments)
{
    if (arguments.size() < 3)
        return 2;
    const QString dir = arguments.at(2);
    Preferences prefs(dir + QStringLiteral("/prefs-%1.json").arg(QCoreApplication::applicationPid()));
    prefs.load();
    EncryptedStore encrypted(prefs);
    LocalDatabase db(dir + QStringLiteral("/db.sqlite"));
    // Plays begun at 14:03:07 with an hour and a half end at 15:33:07, so they are all due by
    // 18:00.
    ManualClock clock(at(2026, 12, 16, 18, 0));
    FixedAccount account(QStringLiteral("hub-owner-uid"));
    NoPlayCloud cloud;
    PlayOperations ops(db, prefs, encrypted, clock, account, cloud);
    const auto running = db.get<RecordData>(Query::filter(QStringLiteral("time_paused = 0 AND time_up = 0 AND deleted = 0")));
    if (!running)
        return 3;
    for (const RecordData& record : *running) {
        const std::optional<DateTime> end = PlayOperations::realEnd(record);
        if (!end || *end > clock.now())
            continue;
        const Result<double> charged = ops.chargeTimeUp(record);
        if (!charged)
            return 4;
        // A zero amount is not reported, so the parent counts only starts that really charged the
        // play.
        if (*charged > 0) {
            std::printf("charged %lld %.17g\n", static_cast<long long>(record.id), *charged);
            std::fflush(stdout);
        }
    }
    return 0;
}

} // namespace velmo::test
