// The grace period and the last steps of a run the main loop did not end.
#include "ksplayer/main/endOfRun.h"

#include <cerrno>
#include <cstdlib>

#include "baselib/log.h"
#include "ksplayer/main/configFile.h"

namespace {

// Long enough for a pass that is under way (a scene change, a save) to end,
// short enough that a user who asked to end does not give up waiting.
constexpr std::chrono::milliseconds kEndOfRunGrace{5000};

}  // namespace

std::chrono::milliseconds EndOfRunGrace() {
  const char* text = std::getenv("KSPLAYER_END_GRACE_MS");
  if (!text || !*text) return kEndOfRunGrace;
  char* end = nullptr;
  errno = 0;
  const long long ms = std::strtoll(text, &end, 10);
  if (*end != '\0' || errno != 0 || ms < 0) {
    LOG_WARN("KSPLAYER_END_GRACE_MS '%s' is no number of milliseconds: %lld ms are given", text,
             static_cast<long long>(kEndOfRunGrace.count()));
    return kEndOfRunGrace;
  }
  return std::chrono::milliseconds(ms);
}

bool EndRunAtOnce(platform::TTerminationGuard::TReason reason, const std::optional<TVolumes>& volumes) {
  // The main thread may be stuck in the middle of a log line (a pipe that
  // is not read), holding the log.
  Log::NeverWaitOnThisThread();
  switch (reason) {
    case platform::TTerminationGuard::TReason::kAskedAgain:
      LOG_WARN("The end of the run was asked for again: the player ends now, without its shutdown.");
      break;
    case platform::TTerminationGuard::TReason::kGraceOver:
      LOG_WARN("The player did not come back to its main loop after the end of the run was asked for: it ends now, "
               "without its shutdown.");
      break;
    case platform::TTerminationGuard::TReason::kShutdownStuck:
      LOG_WARN("The player's shutdown did not end in time: it ends now.");
      break;
  }
  return volumes && WriteVolume(*volumes);
}
