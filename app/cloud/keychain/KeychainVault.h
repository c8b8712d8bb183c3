#pragma once

#include "cloud/SecretVault.h"

#include <QObject>

namespace velmo {

// The system credential storage (the Secret Service on Linux) through QtKeychain, under one service
// name. Never falls back to a plaintext file. Answers are dropped once the vault is gone.
class KeychainVault final : public QObject, public SecretVault {
    Q_OBJECT
public:
    explicit KeychainVault(QString service, QObject* parent = nullptr);

    void read(const QString& key, Done done) override;
    void write(const QString& key, const QByteArray& data, Done done) override;
    void remove(const QString& key, Done done) override;

private:
    QString m_service;
};

} // namespace velmo
