// The files of the media commands, each registering its own commands into
// the group: RegisterMediaCommands (mediaCommands.cpp) calls them all.
#pragma once

class TActionCommandGroupRegistrar;

// Saying, showing, removing and skipping texts; text output and speed
// (textCommands.cpp).
void RegisterTextCommands(TActionCommandGroupRegistrar& group);
// Sounds, music, volumes and movies (soundMovieCommands.cpp).
void RegisterSoundMovieCommands(TActionCommandGroupRegistrar& group);
// Starting, stopping, waiting for, preloading and adjusting animations
// (animationCommands.cpp).
void RegisterAnimationCommands(TActionCommandGroupRegistrar& group);
