#pragma once

#include "SecretVault.h"
#include "core/LoadableModule.h"

#include <QObject>

namespace velmo {

// The program's keyring: loads the keyring module with the first call and hands every call to the
// module's vault. When the module cannot be loaded, each call fails with the reason, a moment later
// (never inside the call).
class ModuleVault final : public QObject, public SecretVault {
    Q_OBJECT
public:
    // `moduleFile`: the module to load (tests name one that does not exist); the shipped one when empty.
    explicit ModuleVault(const QString& moduleFile = QString(), QObject* parent = nullptr);
    ~ModuleVault() override;

    void read(const QString& key, Done done) override;
    void write(const QString& key, const QByteArray& data, Done done) override;
    void remove(const QString& key, Done done) override;

private:
    // The module's vault, or null after the failure was posted to `done`.
    SecretVault* backend(Done& done);

    LazyModuleObject<SecretVault> m_backend;
};

} // namespace velmo
