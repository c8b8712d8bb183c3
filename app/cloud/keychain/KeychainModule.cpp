/*
 * Allocates a parentless keyring-backed vault that the caller has to delete.
 */
#include "cloud/KeychainModule.h"

#include "KeychainVault.h"

velmo::SecretVault* velmo_create_secret_vault()
{
    return new velmo::KeychainVault(QString::fromLatin1(velmo::kKeyringService));
}
