#pragma once

#include "core/Outcome.h"
#include "db/Query.h"
#include "db/Records.h"

#include <optional>

namespace velmo {

class Clock;
class Credentials;
class LocalDatabase;

// Consoles (table `console`): add, retype, rename, delete and force free. The password dialogs
// accept the logged-in attendant's password or the admin PIN.
class ConsoleOperations {
public:
    // The type of a console added with none picked: the seed console type.
    static inline const QString kDefaultType = QStringLiteral("Default");
    static inline const QString kFree = QStringLiteral("Free");
    static inline const QString kBusy = QStringLiteral("Busy");

    ConsoleOperations(LocalDatabase& db, const Clock& clock);

    // `pickedType` empty: "Default".
    Outcome add(const QString& name, const QString& pickedType);
    Outcome changeType(const Credentials& credentials, const QString& typed, qint64 id, const QString& pickedType);
    // Once the password passes the dialog closes; a taken name is reported after that.
    Outcome rename(const Credentials& credentials, const QString& typed, qint64 id, const QString& newName);
    // A busy console is deleted like a free one.
    Outcome remove(const Credentials& credentials, const QString& typed, qint64 id);
    // Marks the picked console free locally; play records and the cloud are not touched.
    Outcome forceFree(const QString& pickedName);

    // The console list: names matching the search pattern, by name.
    static Query listQuery(const QString& search);
    // The console picker: consoles with this status (and this type, when given), by name.
    static Query pickerQuery(const QString& status, const std::optional<QString>& type = std::nullopt);

private:
    LocalDatabase& m_db;
    const Clock& m_clock;
};

} // namespace velmo
