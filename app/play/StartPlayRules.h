#pragma once

class QString;

namespace velmo {

class LocalDatabase;

// Whether the start play dialog offers the Multiplayer and Microphone choices: some console type
// has a multiplayer or microphone price (a type counts unless both texts are "0.0").
bool extrasOffered(LocalDatabase& db);

// Whether it offers a customer choice: a local customer besides the built-in "Guest" row exists,
// or any online customer does. (Exactly one `user` row means only "Guest".)
bool customerOffered(LocalDatabase& db);

} // namespace velmo
