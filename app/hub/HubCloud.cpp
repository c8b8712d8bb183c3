/*
 * Translates play changes into merges on two cloud documents: setBusy() and setFree() meet in
 * setConsole(), setPaused() and setResumed() in setCustomer(). Both look up the signed-in owner at
 * each call and return without any signal when there is none. Otherwise the outcome arrives later
 * through the signals, the specific one before written().
 */
#include "HubCloud.h"

#include "BoardState.h"
#include "cloud/DocumentStore.h"
#include "context/AppContext.h"
#include "prefs/Preferences.h"

namespace velmo {

QString consoleKey(const QString& name)
{
    // Works on a copy because remove() changes the string in place. Letter case and other blanks
    // such as tabs stay, so "PS 5" gives "PS5" but "ps 5" gives "ps5", another key.
    QString key = name;
    return key.remove(QLatin1Char(' '));
}

QString hubKey(const QString& hubName) { return consoleKey(hubName); }

namespace {

// A moment as the cloud keeps it.
DocumentValue moment(DateTime at) { return DocumentValue(at.toQDateTime().toUTC()); }

} // namespace

void HubCloud::setBusy(const QString& console, const QString& customer, DateTime endTime)
{
    setConsole(console, QStringLiteral("Busy"), customer, endTime);
}

void HubCloud::setFree(const QString& console) { setConsole(console, QStringLiteral("Free"), {}, DateTime()); }

void HubCloud::setConsole(const QString& console, const QString& status, const QString& customer, DateTime endTime)
{
    const Result<QString> uid = m_ctx.account().currentUid();
    if (!uid)
        return;
    // The console's whole map is replaced: what an upload put there (type, endsAt) goes.
    const QString key = consoleKey(console);
    const DocumentFields entry = BoardState::consoleEntry(console, status, customer, endTime);
    // Emitted before the write starts, so a follower knows the entry by the time its outcome
    // arrives.
    emit consoleSent(key, entry);
    m_ctx.documents().merge(QStringLiteral("consoles/") + *uid, {{key, entry}}, this, [this](Status s) {
        emit consoleWritten(s.ok());
        emit written(s.ok());
    });
}

void HubCloud::setPaused(const QString& uid, const QString& console, DateTime timeRemaining, DateTime pausedAt)
{
    setCustomer(uid, pausedTime(console, timeRemaining, pausedAt));
}

// The field is sent as an explicit null rather than left out, since a merge keeps fields it is not
// given.
void HubCloud::setResumed(const QString& uid) { setCustomer(uid, DocumentValue(nullptr)); }

void HubCloud::setCustomer(const QString& uid, const DocumentValue& pausedTime)
{
    const Result<QString> owner = m_ctx.account().currentUid();
    // An empty uid would leave the path "client/" without a document name.
    if (!owner || uid.isEmpty())
        return;
    // Read at each write, so a changed hub name counts from the next one. A hub named "Game Hub"
    // is keyed "GameHub", while the entry's name keeps the space.
    const QString hubName = m_ctx.prefs().get(pref::hubName, QString());
    m_ctx.documents().merge(QStringLiteral("client/") + uid,
        {{hubKey(hubName), customerEntry(hubName, pausedTime, *owner)}}, this, [this, uid](Status s) {
            emit customerWritten(uid, s.ok());
            emit written(s.ok());
        });
}

DocumentFields HubCloud::pausedTime(const QString& console, DateTime timeRemaining, DateTime pausedAt)
{
    return {{QStringLiteral("console"), console}, {QStringLiteral("timeRemaining"), moment(timeRemaining)},
        {QStringLiteral("date"), moment(pausedAt)}};
}

DocumentFields HubCloud::customerEntry(const QString& hubName, const DocumentValue& pausedTime, const QString& owner)
{
    return {{QStringLiteral("name"), hubName}, {QStringLiteral("pausedTime"), pausedTime},
        {QStringLiteral("amount"), QStringLiteral("00.00")}, {QStringLiteral("playTime"), 0},
        {QStringLiteral("points"), 0}, {QStringLiteral("uid"), owner}};
}

} // namespace velmo
