#pragma once

namespace velmo {

class Preferences;
class EncryptedStore;

// Writes every first-run default whose key is missing, in the order of the key table. Keys the
// user has changed are left alone.
void applyFirstRunDefaults(Preferences& prefs, EncryptedStore& encrypted);

} // namespace velmo
