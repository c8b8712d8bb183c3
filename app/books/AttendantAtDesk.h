#pragma once

#include <QString>

namespace velmo {

class EncryptedStore;

// The name of the attendant logged in at the desk, as the books name who made a change; empty when
// it cannot be read (the change goes on, unnamed, rather than being refused for it).
QString attendantAtDesk(const EncryptedStore& encrypted);

} // namespace velmo
