/*
 * Brings the customers' entries and the console board in the cloud back in line with the desk
 * after failed writes or local changes. Triggers only set flags, queue customers and start one
 * timer; run then writes the queued customers one by one, syncBoard reads the board and merges
 * what differs, and finish settles the state or plans a retry. m_running allows one pass at a time
 * and m_wanted records that another is needed. m_known mirrors the cloud's board, so a desk change
 * can be checked without a network read.
 */
#include "CloudCatchUp.h"

#include "BoardState.h"
#include "CloudFreshness.h"
#include "HubCloud.h"
#include "cloud/DocumentStore.h"
#include "context/AppContext.h"
#include "db/LocalDatabase.h"
#include "db/Records.h"
#include "prefs/ConsoleUploadMark.h"
#include "prefs/Preferences.h"

namespace velmo {

CloudCatchUp::CloudCatchUp(AppContext& ctx, CloudFreshness& freshness, QObject* parent)
    : QObject(parent), m_ctx(ctx), m_freshness(freshness)
{
    // One timer serves both immediate starts and retry pauses, so starting it again replaces the
    // pending start and two passes are not queued.
    m_next.setSingleShot(true);
    connect(&m_next, &QTimer::timeout, this, &CloudCatchUp::run);
    // The board follows the consoles and their plays, whoever changed them.
    m_ctx.db().watchTable(QString::fromLatin1(ConsoleData::kTable), this, [this] { deskChanged(); });
    m_ctx.db().watchTable(QString::fromLatin1(RecordData::kTable), this, [this] { deskChanged(); });
}

void CloudCatchUp::follow(HubCloud& cloud)
{
    // The entry joins the mirror when it is sent, before the outcome is known. If the write fails,
    // the handler below discards the whole mirror, since it no longer tells what the cloud holds.
    connect(&cloud, &HubCloud::consoleSent, this, [this](const QString& key, const DocumentFields& entry) {
        if (m_knownValid)
            m_known.insert(key, entry);
    });
    connect(&cloud, &HubCloud::consoleWritten, this, [this](bool ok) {
        if (!ok) {
            m_knownValid = false;
            m_freshness.boardBehind();
            // While a pass is wanted or running, a single successful write doesn't prove the whole
            // board current; finish decides that.
            request();
        } else if (m_knownValid && !m_wanted && !m_running) {
            m_freshness.boardCurrent(m_ctx.clock().now());
        }
    });
    connect(&cloud, &HubCloud::customerWritten, this, [this](const QString& uid, bool ok) {
        if (!ok)
            customerBehind(uid);
    });
}

bool CloudCatchUp::boardUploaded() const
{
    return consoleListUploaded(m_ctx.prefs(), m_ctx.account());
}

void CloudCatchUp::request()
{
    m_wanted = true;
    // A pass under way sees m_wanted in finish and starts another. A pending retry pause is kept,
    // so repeated requests cannot shorten it.
    if (m_running || m_next.isActive())
        return;
    m_next.start(0);
}

void CloudCatchUp::cloudAnswered()
{
    // A pass under way is not disturbed; finish uses the note to shorten its next pause.
    if (m_running) {
        m_answered = true;
        return;
    }
    // Customers that waited for the hub's name may have it now.
    if (!m_wanted && m_customers.isEmpty())
        return;
    m_wanted = true;
    m_retryMs = kFirstRetryMs;
    // Unlike request, this restarts the timer even during a retry pause, because an answer shows
    // the cloud can be reached.
    m_next.start(0);
}

void CloudCatchUp::customerBehind(const QString& uid)
{
    if (uid.isEmpty())
        return;
    // A set, so a customer reported twice is written once. One added during a pass waits for the
    // next, as run has already taken its own copy.
    m_customers.insert(uid);
    request();
}

void CloudCatchUp::deskChanged()
{
    // A wanted pass will read the desk afresh, so checking here would be wasted work.
    if (m_wanted || !boardUploaded() || !m_ctx.account().currentUid())
        return;
    // Without a valid mirror there is nothing to compare with, and only a full pass can restore
    // it.
    if (!m_knownValid) {
        request();
        return;
    }
    const Result<BoardState> desk = BoardState::ofDesk(m_ctx.db(), m_ctx.clock().now());
    // A table change that leaves the board looking the same ends here, at the cost of local reads
    // only.
    if (desk && !desk->changesTo(m_known).isEmpty()) {
        m_freshness.boardBehind();
        request();
    }
}

void CloudCatchUp::run()
{
    if (m_running)
        return;
    const Result<QString> owner = m_ctx.account().currentUid();
    if (!owner) {
        // Nobody signed in: the sign-in asks again.
        m_wanted = false;
        return;
    }
    m_running = true;
    // Cleared at the start, so a request made during the pass sets it again and finish sees that
    // one more is due.
    m_wanted = false;
    m_answered = false;
    m_failure.clear();
    const QStringList customers = m_customers.values();
    m_customers.clear();
    writeCustomers(*owner, customers);
}

Result<DocumentValue> CloudCatchUp::pausedTimeOf(const QString& uid) const
{
    const auto paused
        = m_ctx.db().get<RecordData>(Query::filter(QStringLiteral("uid = ? AND time_paused = 1 AND deleted = 0"), {uid})
                                         .orderedBy(QStringLiteral("end_time"), true)
                                         .limitedTo(1));
    if (!paused)
        return Result<DocumentValue>::failure(paused.error());
    // No paused play is a valid answer, not a failure: null goes into the customer's entry as the
    // paused time.
    if (paused->isEmpty())
        return DocumentValue(nullptr);
    // A pause keeps the time left and, as the record's end, the moment of pausing.
    const RecordData& record = paused->first();
    return DocumentValue(HubCloud::pausedTime(record.console, record.timeRemaining, record.endTime));
}

// One customer after the other, then the board.
void CloudCatchUp::writeCustomers(const QString& owner, QStringList uids)
{
    // Each call handles the first customer and passes on the rest. With two queued, the first
    // write's callback starts the second, whose callback arrives with an empty list and goes on to
    // the board.
    const QString hubName = m_ctx.prefs().get(pref::hubName, QString());
    if (uids.isEmpty() || hubName.isEmpty()) {
        // Without the hub's name there is no entry to write yet: the customers wait for it.
        for (const QString& uid : uids)
            m_customers.insert(uid);
        // Waiting for the name records no failure and so sets no retry; cloudAnswered starts a
        // pass while customers are still queued.
        syncBoard(owner);
        return;
    }
    const QString uid = uids.takeFirst();
    const Result<DocumentValue> pausedTime = pausedTimeOf(uid);
    if (!pausedTime) {
        // Back in the queue for a later pass, while the remaining customers still get their turn.
        // Only the first failure is kept for reporting.
        m_customers.insert(uid);
        if (m_failure.isEmpty())
            m_failure = pausedTime.error();
        writeCustomers(owner, uids);
        return;
    }
    m_ctx.documents().merge(QStringLiteral("client/") + uid,
        {{hubKey(hubName), HubCloud::customerEntry(hubName, *pausedTime, owner)}}, this,
        [this, owner, uid, uids](Status written) {
            if (!written) {
                m_customers.insert(uid);
                if (m_failure.isEmpty())
                    m_failure = written.error();
            }
            writeCustomers(owner, uids);
        });
}

void CloudCatchUp::syncBoard(const QString& owner)
{
    // Until the console list has been uploaded there is no board to repair, so the pass ends
    // without a board failure.
    if (!boardUploaded()) {
        finish({});
        return;
    }
    const QString path = QStringLiteral("consoles/") + owner;
    m_ctx.documents().get(path, this, [this, path](const Result<DocumentSnapshot>& got) {
        if (!got) {
            finish(got.error());
            return;
        }
        // The desk as it is now, after the read: whatever changed meanwhile goes too.
        const Result<BoardState> desk = BoardState::ofDesk(m_ctx.db(), m_ctx.clock().now());
        if (!desk) {
            finish(desk.error());
            return;
        }
        // A missing document counts as an empty board, so the merge carries every entry and the
        // names.
        const DocumentFields board = got->exists ? got->fields : DocumentFields();
        const DocumentFields changes = desk->changesTo(board);
        if (changes.isEmpty()) {
            m_known = board;
            m_knownValid = true;
            finish({});
            return;
        }
        m_ctx.documents().merge(path, changes, this, [this, board, changes](Status written) {
            if (!written) {
                finish(written.error());
                return;
            }
            // The mirror becomes the board as read with the merged entries laid over it, which
            // saves a second read.
            m_known = board;
            m_known.insert(changes);
            m_knownValid = true;
            finish({});
        });
    });
}

// An empty boardFailure means the board step had no error; customers may still have failed, which
// m_failure tells.
void CloudCatchUp::finish(const QString& boardFailure)
{
    m_running = false;
    if (!boardFailure.isEmpty()) {
        m_knownValid = false;
        m_freshness.boardBehind();
    } else if (boardUploaded()) {
        // Customer failures don't affect this: the board is current even if the pass is retried
        // for them.
        m_freshness.boardCurrent(m_ctx.clock().now());
    }
    const QString failure = boardFailure.isEmpty() ? m_failure : boardFailure;
    if (!failure.isEmpty()) {
        m_wanted = true;
        // Heard from the cloud meanwhile: its connection is back, so the pauses start short again.
        if (m_answered)
            m_retryMs = kFirstRetryMs;
        m_next.start(m_retryMs);
        // Doubled after use, so the pauses run one, two, four times the first, up to kLastRetryMs.
        m_retryMs = std::min(m_retryMs * 2, kLastRetryMs);
        emit failed(failure);
        return;
    }
    m_retryMs = kFirstRetryMs;
    emit caughtUp();
    // Something asked during the pass, so another starts as soon as the event loop is free.
    if (m_wanted)
        m_next.start(0);
}

} // namespace velmo
