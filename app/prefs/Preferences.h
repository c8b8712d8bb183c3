#pragma once

#include "PreferenceKeys.h"

#include <QHash>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <variant>

namespace velmo {

class AtomicFileWriter;

using PrefValue = std::variant<bool, qint64, double, QString, QStringList>;

// The typed key/value store of the desk's settings and small state.
//
// Loaded once; reads are served from memory; a write changes memory at once and is written to the
// file in the background (atomically: a crash mid-write leaves the previous file intact). Owned by
// AppContext; used on the UI thread only.
class Preferences {
public:
    explicit Preferences(QString filePath);
    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    // Reads the file once; later calls do nothing. A file that cannot be parsed (or is over 16 MiB)
    // is moved aside and the store starts empty; loadProblem() then says so. When it cannot be moved
    // aside, nothing is ever written to it in this run.
    void load();
    bool isLoaded() const { return m_loaded; }
    const QString& loadProblem() const { return m_loadProblem; }
    const QString& filePath() const { return m_path; }

    template <class T>
    std::optional<T> get(PrefKey<T> key) const
    {
        return read<T>(QString(key.name));
    }
    template <class T>
    T get(PrefKey<T> key, T fallback) const
    {
        return read<T>(QString(key.name)).value_or(std::move(fallback));
    }
    template <class T>
    void set(PrefKey<T> key, T value)
    {
        setValue(QString(key.name), PrefValue(std::move(value)));
    }
    template <class T>
    void remove(PrefKey<T> key)
    {
        removeKey(QString(key.name));
    }

    // Untyped access, for entries whose key is data (the encrypted store's index entries).
    std::optional<PrefValue> value(const QString& key) const;
    void setValue(const QString& key, PrefValue value);
    void removeKey(const QString& key);
    bool contains(const QString& key) const { return m_values.contains(key); }
    // Whether the file holds an entry under `key`, readable or not (written by hand, or by a
    // version that stored it in another form). Unreadable entries are kept as they are.
    bool holds(const QString& key) const { return m_values.contains(key) || m_unread.contains(key); }

    template <class T>
    std::optional<T> read(const QString& key) const;

    // Blocks until every write so far is on disk. Used at exit and by tests.
    void flush();

private:
    void persist();

    QString m_path;
    QHash<QString, PrefValue> m_values;
    QHash<QString, QJsonValue> m_unread; // entries that could not be decoded, by key
    bool m_loaded = false;
    bool m_writesBlocked = false; // an unreadable file could not be set aside: it is never written over
    QString m_loadProblem;
    std::unique_ptr<AtomicFileWriter> m_writer;
};

template <class T>
std::optional<T> Preferences::read(const QString& key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    if (const T* v = std::get_if<T>(&*it))
        return *v;
    if constexpr (std::is_same_v<T, double>) {
        if (const qint64* i = std::get_if<qint64>(&*it))
            return double(*i);
    }
    return std::nullopt;
}

} // namespace velmo
