// The end of the run when the main loop does not come back after the user
// asked to end it, or the shutdown does not end: how long each is given, and
// what the player still does before the process ends without its orderly
// shutdown.
#pragma once

#include <chrono>
#include <optional>

#include "ksplayer/main/startupOptions.h"
#include "platform/terminationGuard.h"

// The time the main loop has to come back once the user asks to end the
// run, and the shutdown has to end; KSPLAYER_END_GRACE_MS (milliseconds)
// replaces it, so that tests need not wait.
std::chrono::milliseconds EndOfRunGrace();

// Logs why the run ends now and writes the volumes to the user's config.ini
// (none before they are known: the defaults would replace the user's). Runs
// on the guard's thread, and waits for nothing the main thread may hold: the
// log takes its lines at once or drops them. Answers whether config.ini was
// written: an end without it is an end cut short.
bool EndRunAtOnce(platform::TTerminationGuard::TReason reason, const std::optional<TVolumes>& volumes);
