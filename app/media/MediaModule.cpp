/*
 * Creates the Qt Multimedia player without a parent, behind a C-linkage entry.
 */
#include "MediaModule.h"

#include "QtAlarmPlayer.h"

velmo::AlarmPlayer* velmo_create_alarm_player()
{
    return new velmo::QtAlarmPlayer;
}
