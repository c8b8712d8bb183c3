#pragma once

#include "core/AccountProvider.h"
#include "db/LocalDatabase.h"
#include "db/Records.h"
#include "play/PlayCloud.h"
#include "play/PlayOperations.h"
#include "support/Fixtures.h"
#include "support/TestContext.h"

#include <QStringList>

namespace velmo::test {

// Remembers every cloud write as one line of text, in order.
class RecordingCloud final : public PlayCloud {
public:
    void setBusy(const QString& console, const QString& customer, DateTime endTime) override;
    void setFree(const QString& console) override;
    void setPaused(const QString& uid, const QString& console, DateTime timeRemaining, DateTime pausedAt) override;
    void setResumed(const QString& uid) override;
    QStringList calls;
};

// A fresh desk (temporary database and preferences, manual clock at 14:03:07 on December 16, 2026)
// with the console type "PS5" and two free consoles "PS5 A" and "PS5 B", the play operations over
// it, a signed-in hub account and a cloud that records what it is told.
class PlayFixture {
public:
    explicit PlayFixture(DateTime now = at(2026, 12, 16, 14, 3, 7));

    LocalDatabase& db() { return m_context.ctx().db(); }
    ManualClock& clock() { return m_context.clock(); }
    Preferences& prefs() { return m_context.ctx().prefs(); }
    PlayOperations& ops();
    FixedAccount& account() { return *m_account; }
    RecordingCloud& cloud() { return *m_cloud; }

    void setPrices(const Prices& prices, const QString& type = QStringLiteral("PS5"));
    void addConsole(const QString& name, const QString& type);
    void setAttendant(const QString& name);

    // Starts a purchase of `hours`:`minutes` on "PS5 A" in purchased-time mode.
    RecordData startPurchase(int hours, int minutes, const QString& console = QStringLiteral("PS5 A"));
    RecordData record(qint64 id);
    QString consoleStatus(const QString& name);
    // The day's sales entries, oldest first.
    QList<FinancialData> sales();
    // The money text of the sales entry of `day`, empty when there is none.
    QString dayTotal(DateTime day);

private:
    // The fakes the context was built with.
    FixedAccount* m_account = nullptr;
    RecordingCloud* m_cloud = nullptr;
    TestContext m_context;
};

} // namespace velmo::test
