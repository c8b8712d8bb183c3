#pragma once

#include <QtGlobal>

namespace velmo {
class AlarmPlayer;

// The media module: the program's sound playing over Qt Multimedia, in a library of its own
// (libvelmo-media.so, beside libvelmo-app.so) so that the program starts without loading Qt
// Multimedia and the media framework beneath it.
inline constexpr char kMediaModuleFile[] = "libvelmo-media.so";
inline constexpr char kCreateAlarmPlayerSymbol[] = "velmo_create_alarm_player";
} // namespace velmo

// The module's one entry: a new alarm player, owned by the caller.
extern "C" Q_DECL_EXPORT velmo::AlarmPlayer* velmo_create_alarm_player();
