// The media commands: texts, sounds, movies and animations.
#include "ksplayer/mediaCommands.h"

#include "ksplayer/actionCommandGroups.h"
#include "ksplayer/actionCommandTable.h"

void RegisterMediaCommands(TActionCommandTable& table) {
  TActionCommandGroupRegistrar group(table, eMediaCommands);
  RegisterTextCommands(group);
  RegisterSoundMovieCommands(group);
  RegisterAnimationCommands(group);
}
