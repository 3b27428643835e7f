// The end of the run when the main loop does not come back after the user
// asked to end it: how long it is given, and what the player still does
// before the process ends without its orderly shutdown.
#pragma once

#include <chrono>
#include <optional>

#include "ksplayer/main/startupOptions.h"
#include "platform/terminationGuard.h"

// The time the main loop has to come back once the user asks to end the
// run; KSPLAYER_END_GRACE_MS (milliseconds) replaces it, so that tests need
// not wait.
std::chrono::milliseconds EndOfRunGrace();

// Logs why the run ends now, writes the volumes to the user's config.ini
// (none before they are known: the defaults would replace the user's) and
// flushes the log. Runs on the guard's thread.
void EndRunAtOnce(platform::TTerminationGuard::TReason reason, const std::optional<TVolumes>& volumes);
