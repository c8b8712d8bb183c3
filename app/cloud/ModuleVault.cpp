/*
 * Forwards each read, write and remove to a vault obtained from a lazily loaded module, going
 * through backend() first. When no vault is available, backend() itself takes over the callback
 * and answers with the error.
 */
#include "ModuleVault.h"

#include "KeychainModule.h"

#include <QTimer>

namespace velmo {

ModuleVault::ModuleVault(const QString& moduleFile, QObject* parent)
    : QObject(parent),
      m_backend(moduleFile.isEmpty() ? QString::fromLatin1(kKeychainModuleFile) : moduleFile, kCreateSecretVaultSymbol,
          QStringLiteral("The system keyring cannot be used: %1"), QStringLiteral("the keyring module made no vault."))
{
}

ModuleVault::~ModuleVault() = default;

SecretVault* ModuleVault::backend(Done& done)
{
    if (SecretVault* vault = m_backend.get())
        return vault;
    // Only this path moves from `done`; when a vault is returned, the caller still holds the
    // callback and passes it on. Using this object as the timer's context drops the answer if it
    // is destroyed first.
    QTimer::singleShot(0, this, [done = std::move(done), error = m_backend.error()] {
        done({Outcome::Failed, {}, error});
    });
    return nullptr;
}

void ModuleVault::read(const QString& key, Done done)
{
    if (SecretVault* vault = backend(done))
        vault->read(key, std::move(done));
}

void ModuleVault::write(const QString& key, const QByteArray& data, Done done)
{
    if (SecretVault* vault = backend(done))
        vault->write(key, data, std::move(done));
}

void ModuleVault::remove(const QString& key, Done done)
{
    if (SecretVault* vault = backend(done))
        vault->remove(key, std::move(done));
}

} // namespace velmo
