// The media commands: texts, sounds, movies and animations.
#include "ksplayer/actions/parts/mediaCommands.h"

#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/actions/parts/actionCommandGroups.h"

void RegisterMediaCommands(TActionCommandTable& table) {
  TActionCommandGroupRegistrar group(table, eMediaCommands);
  RegisterTextCommands(group);
  RegisterSoundMovieCommands(group);
  RegisterAnimationCommands(group);
}
