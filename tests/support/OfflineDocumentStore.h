/*
 * Answers each request with one fixed failure, whatever the path or the fields. The requests all
 * pass through fail(), which puts the answer on a zero timer, so no callback runs inside the call
 * that asked for it. Listening goes the same way but also hands out a handle, which the delayed
 * answer looks up first.
 */
#pragma once

#include "cloud/DocumentStore.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

namespace velmo::test {

// The cloud as a test that is not about it sees it: unreachable. Every call fails a moment later
// (a listener once), and nothing leaves the machine.
class OfflineDocumentStore final : public QObject, public DocumentStore {
    Q_OBJECT
public:
    static inline const QString kFailure = QStringLiteral("UNAVAILABLE: no cloud in this test");

    void get(const QString&, QObject* context, std::function<void(Result<DocumentSnapshot>)> done) override
    {
        fail(context, [done] { done(Result<DocumentSnapshot>::failure(kFailure)); });
    }
    void replace(const QString&, const DocumentFields&, QObject* context, std::function<void(Status)> done) override
    {
        fail(context, [done] { done(Status::failure(kFailure)); });
    }
    void merge(const QString&, const DocumentFields&, QObject* context, std::function<void(Status)> done) override
    {
        fail(context, [done] { done(Status::failure(kFailure)); });
    }
    void create(const QString&, const DocumentFields&, QObject* context, std::function<void(Status)> done) override
    {
        fail(context, [done] { done(Status::failure(kFailure)); });
    }
    void changeArrays(
        const QString&, const QList<ArrayChange>&, QObject* context, std::function<void(Status)> done) override
    {
        fail(context, [done] { done(Status::failure(kFailure)); });
    }
    void remove(const QString&, QObject* context, std::function<void(Status)> done) override
    {
        fail(context, [done] { done(Status::failure(kFailure)); });
    }
    void query(const DocumentQuery&, QObject* context, std::function<void(Result<QList<DocumentSnapshot>>)> done) override
    {
        fail(context, [done] { done(Result<QList<DocumentSnapshot>>::failure(kFailure)); });
    }
    Handle listen(const QString&, QObject* context, std::function<void(const DocumentSnapshot&)>,
                  std::function<void(const QString&)> failed) override
    {
        // Counting starts at 1, so the initial 0 is not handed out.
        const Handle handle = ++m_last;
        m_open.insert(handle);
        fail(context, [this, handle, failed] {
            // A listener stopped before the timer fires is out of the set and hears nothing.
            if (m_open.contains(handle) && failed)
                failed(kFailure);
        });
        return handle;
    }
    void stopListening(Handle handle) override { m_open.remove(handle); }

private:
    template <class F> void fail(QObject* context, F answer)
    {
        // A null guard alone could mean no context or a destroyed one, so `bound` records which it
        // was: without a context the answer is given, with a destroyed one it is dropped. The
        // store is the timer's receiver, so nothing is answered after its destruction.
        QTimer::singleShot(0, this, [guard = QPointer<QObject>(context), bound = context != nullptr, answer] {
            if (guard || !bound)
                answer();
        });
    }

    Handle m_last = 0;
    QSet<Handle> m_open;
};

} // namespace velmo::test
