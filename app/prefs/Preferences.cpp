#include "Preferences.h"

#include "AtomicFileWriter.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace velmo {
namespace {

constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

// File layout: {"values": {"<key>": {"t": "<type>", "v": <value>}}}. The type is kept beside each
// value because JSON alone cannot tell an integer 1 from a real 1.0.
QJsonObject encode(const PrefValue& value)
{
    QJsonObject o;
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>) {
                o[u"t"] = QStringLiteral("bool");
                o[u"v"] = v;
            } else if constexpr (std::is_same_v<T, qint64>) {
                o[u"t"] = QStringLiteral("int");
                o[u"v"] = QString::number(v);
            } else if constexpr (std::is_same_v<T, double>) {
                o[u"t"] = QStringLiteral("double");
                o[u"v"] = v;
            } else if constexpr (std::is_same_v<T, QString>) {
                o[u"t"] = QStringLiteral("text");
                o[u"v"] = v;
            } else {
                o[u"t"] = QStringLiteral("list");
                o[u"v"] = QJsonArray::fromStringList(v);
            }
        },
        value);
    return o;
}

std::optional<PrefValue> decode(const QJsonValue& entry)
{
    const QJsonObject o = entry.toObject();
    const QString type = o.value(u"t").toString();
    const QJsonValue v = o.value(u"v");
    if (type == u"bool" && v.isBool())
        return PrefValue(v.toBool());
    if (type == u"int" && v.isString()) {
        bool ok = false;
        const qint64 i = v.toString().toLongLong(&ok);
        if (ok)
            return PrefValue(i);
    }
    if (type == u"double" && v.isDouble())
        return PrefValue(v.toDouble());
    if (type == u"text" && v.isString())
        return PrefValue(v.toString());
    if (type == u"list" && v.isArray()) {
        QStringList list;
        for (const QJsonValue& item : v.toArray()) {
            if (!item.isString())
                return std::nullopt;
            list << item.toString();
        }
        return PrefValue(list);
    }
    return std::nullopt;
}

} // namespace

Preferences::Preferences(QString filePath) : m_path(std::move(filePath)) {}

Preferences::~Preferences() = default; // the writer flushes in its destructor

void Preferences::load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    QFile file(m_path);
    if (!file.exists())
        return;
    QString reason;
    QHash<QString, PrefValue> values;
    QHash<QString, QJsonValue> unread;
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
    } else if (file.size() > kMaxFileBytes) {
        // Settings are a few kilobytes; a file this large is not one, and is not read into memory.
        reason = QStringLiteral("it is larger than %1 MiB").arg(kMaxFileBytes / (1024 * 1024));
    } else {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
        file.close();
        if (error.error != QJsonParseError::NoError || !doc.isObject()
            || !doc.object().value(u"values").isObject()) {
            reason = error.error != QJsonParseError::NoError ? error.errorString()
                                                             : QStringLiteral("unexpected layout");
        } else {
            const QJsonObject all = doc.object().value(u"values").toObject();
            for (auto it = all.begin(); it != all.end(); ++it) {
                if (auto v = decode(it.value()))
                    values.insert(it.key(), *v);
                else
                    unread.insert(it.key(), it.value());
            }
        }
    }
    if (reason.isEmpty()) {
        m_values = std::move(values);
        m_unread = std::move(unread);
        return;
    }
    file.close();
    // Keep the unreadable file for the owner (or support) to look at; start with defaults.
    const QString aside =
        m_path + QStringLiteral(".unreadable-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (QFile::rename(m_path, aside)) {
        m_loadProblem = QStringLiteral("The settings file could not be read (%1). It was kept as %2 and the settings "
                                       "start from their defaults.")
                            .arg(reason, aside);
        return;
    }
    // The file is the only copy of the owner's settings: never written over while it is in the way.
    m_writesBlocked = true;
    m_loadProblem = QStringLiteral("The settings file %1 could not be read (%2), and it could not be set aside. The "
                                   "settings start from their defaults, and changes made now are not saved.")
                        .arg(m_path, reason);
}

std::optional<PrefValue> Preferences::value(const QString& key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    return *it;
}

void Preferences::setValue(const QString& key, PrefValue value)
{
    // The same value again changes nothing: the file is not written over (the whole file is
    // encoded on this thread for every write).
    if (!m_unread.contains(key)) {
        const auto it = m_values.constFind(key);
        if (it != m_values.cend() && *it == value)
            return;
    }
    m_unread.remove(key);
    m_values.insert(key, std::move(value));
    persist();
}

void Preferences::removeKey(const QString& key)
{
    const bool unread = m_unread.remove(key) > 0;
    if (m_values.remove(key) || unread)
        persist();
}

void Preferences::persist()
{
    if (m_writesBlocked)
        return;
    if (!m_writer)
        m_writer = std::make_unique<AtomicFileWriter>(m_path);
    // Encoded on the writer's thread from copies of both tables (the copies share their data until
    // the next change here), so a change costs the UI thread next to nothing.
    m_writer->submit([unread = m_unread, values = m_values] {
        QJsonObject all;
        // Entries this version cannot read are written back as they were found.
        for (auto it = unread.cbegin(); it != unread.cend(); ++it)
            all.insert(it.key(), it.value());
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            all.insert(it.key(), encode(it.value()));
        QJsonObject root;
        root.insert(u"values", all);
        return QJsonDocument(root).toJson(QJsonDocument::Compact);
    });
}

void Preferences::flush()
{
    if (m_writer)
        m_writer->flush();
}

} // namespace velmo
