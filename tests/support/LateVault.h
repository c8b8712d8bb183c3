#pragma once

#include "cloud/SecretVault.h"

#include <QList>
#include <QMap>
#include <QTimer>

#include <functional>
#include <optional>

namespace velmo::test {

// A keyring in memory that can be slow or refuse: reads and removals of the kinds the test holds
// wait until it calls release() (a keyring asking for its password takes as long as the person
// does), and removals fail while `failRemovals` holds a reason. Otherwise it answers a moment later.
class LateVault final : public SecretVault {
public:
    explicit LateVault(QMap<QString, QByteArray>* entries) : m_entries(entries) { }

    bool holdReads = false;
    bool holdRemovals = false;
    std::optional<QString> failRemovals;

    int held() const { return int(m_held.size()); }
    // Carries out the held calls, in order, and answers them.
    void release()
    {
        const QList<std::function<void()>> held = std::exchange(m_held, {});
        for (const auto& call : held)
            call();
    }

    void read(const QString& key, Done done) override
    {
        auto call = [this, key, done] {
            const bool found = m_entries->contains(key);
            answer(done, {found ? Outcome::Done : Outcome::Absent, m_entries->value(key), {}});
        };
        holdReads ? m_held.append(call) : call();
    }
    void write(const QString& key, const QByteArray& data, Done done) override
    {
        m_entries->insert(key, data);
        answer(done, {Outcome::Done, {}, {}});
    }
    void remove(const QString& key, Done done) override
    {
        auto call = [this, key, done] {
            if (failRemovals)
                return answer(done, {Outcome::Failed, {}, *failRemovals});
            const bool found = m_entries->remove(key) > 0;
            answer(done, {found ? Outcome::Done : Outcome::Absent, {}, {}});
        };
        holdRemovals ? m_held.append(call) : call();
    }

private:
    static void answer(const Done& done, Answer a)
    {
        QTimer::singleShot(0, [done, a] { done(a); });
    }

    QMap<QString, QByteArray>* m_entries;
    QList<std::function<void()>> m_held;
};

} // namespace velmo::test
