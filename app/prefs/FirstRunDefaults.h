#pragma once

namespace velmo {

class Preferences;
class EncryptedStore;

// Writes every first-run default whose key is missing, in the order of the key table. Keys the
// user has changed are left alone. The current attendant's name is seeded only while the seed
// attendant is current (`timerID` -1).
void applyFirstRunDefaults(Preferences& prefs, EncryptedStore& encrypted);

} // namespace velmo
