/*
 * Keeps the entries in a map that is passed in and not owned, so they can outlive the vault and be
 * inspected from outside. The map changes during the call itself, while the answer follows on a
 * later turn of the event loop.
 */
#pragma once

#include "cloud/SecretVault.h"

#include <QMap>
#include <QTimer>

namespace velmo::test {

// A keyring in memory that counts its calls.
class MemoryVault final : public SecretVault {
public:
    explicit MemoryVault(QMap<QString, QByteArray>* entries, int* calls = nullptr) : m_entries(entries), m_calls(calls) {}
    void read(const QString& key, Done done) override
    {
        count();
        const bool held = m_entries->contains(key);
        // The value is copied now, so a write made before the answer does not alter it.
        QTimer::singleShot(0, [done, held, data = m_entries->value(key)] {
            done({held ? Outcome::Done : Outcome::Absent, data, {}});
        });
    }
    void write(const QString& key, const QByteArray& data, Done done) override
    {
        count();
        m_entries->insert(key, data);
        QTimer::singleShot(0, [done] { done({Outcome::Done, {}, {}}); });
    }
    void remove(const QString& key, Done done) override
    {
        count();
        const bool held = m_entries->remove(key) > 0;
        QTimer::singleShot(0, [done, held] { done({held ? Outcome::Done : Outcome::Absent, {}, {}}); });
    }

private:
    void count()
    {
        if (m_calls)
            ++*m_calls;
    }

    QMap<QString, QByteArray>* m_entries;
    int* m_calls;
};

} // namespace velmo::test
