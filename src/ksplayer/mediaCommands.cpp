// The action-part commands of texts, sounds, movies and animations: SAY_TEXT, PLAY_SOUND, PLAY_MOVIE,
// START_STOP_ANIMATION and the other text, sound, movie and animation commands. Not built yet: until their handlers
// are registered here, the group's numbers are passed over. Each is registered with TActionCommandGroupRegistrar
// (ksplayer/actionCommandTable.h); a handler takes the call, TActionCall (ksplayer/actionCall.h).
#include "ksplayer/actionCommandGroups.h"
#include "ksplayer/actionCommandTable.h"

void RegisterMediaCommands(TActionCommandTable& table) {}
