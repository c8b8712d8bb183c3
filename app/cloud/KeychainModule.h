#pragma once

#include <QtGlobal>

namespace velmo {
class SecretVault;

// The keyring module: the system credential storage through QtKeychain, in a library of its own
// (libvelmo-keychain.so, beside libvelmo-app.so) so that the program starts without loading it and
// the Secret Service client it loads in turn.
inline constexpr char kKeychainModuleFile[] = "libvelmo-keychain.so";
inline constexpr char kCreateSecretVaultSymbol[] = "velmo_create_secret_vault";
// The service name the program's secrets are kept under.
inline constexpr char kKeyringService[] = "velmo-core";
} // namespace velmo

// The module's one entry: a new vault over the system keyring (service kKeyringService), owned by
// the caller, used on the calling thread.
extern "C" Q_DECL_EXPORT velmo::SecretVault* velmo_create_secret_vault();
