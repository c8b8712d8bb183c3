#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace velmo {

// Where the program keeps secrets of the user account: the system keyring in the program, a scripted
// one in tests. Each call answers at most once, later, on the calling thread; a keyring that waits
// for a password prompt may never answer, so callers set their own time limit.
class SecretVault {
public:
    enum class Outcome { Done, Absent, Failed };
    struct Answer {
        Outcome outcome = Outcome::Failed;
        QByteArray data; // what a read found
        QString error; // why it failed; never holds the secret
    };
    using Done = std::function<void(Answer)>;

    virtual ~SecretVault() = default;
    virtual void read(const QString& key, Done done) = 0;
    virtual void write(const QString& key, const QByteArray& data, Done done) = 0;
    // Removing an entry that is not there answers Absent.
    virtual void remove(const QString& key, Done done) = 0;
};

} // namespace velmo
