// kestool: lists, extracts and packs game containers and dumps and converts
// projects, for game authors and for our tests. Library messages go to standard error with a "kestool:"
// prefix; passwords are never printed.
#include <cstdio>
#include <memory>
#include <string>

#include "baselib/log.h"
#include "commands.h"
#include "platform/fileSizeLimit.h"
#include "platform/terminationSignals.h"
#include "toolargs.h"

namespace {

// Warnings and errors only, without time stamps: a tool's output is read by
// people and scripts, not kept as a log.
class TToolLogTarget : public TLogTarget {
 public:
  void Write(const TLogRecord& record) override {
    if (record.level > LOG_WARNING) return;
    std::fprintf(stderr, "kestool: %s%s\n", record.level == LOG_WARNING ? "warning: " : "", record.text.c_str());
  }
};

// A tool has nothing to finish once it is asked to end: it ends at once, as
// the player's end cut short does, and the file it was writing goes with it
// (the replacement's temporary; the old file stays).
void EndAtTheRequest() { platform::EndProcessAtOnce(platform::TProcessEnd::kCutShort); }

}  // namespace

int main(int argc, char** argv) {
  platform::FailWritesPastTheFileSizeLimit();
  Log::SetTarget(std::make_unique<TToolLogTarget>());
  // SIGTERM, SIGHUP and SIGINT (those not ignored when the tool starts) end
  // it with 128 + the signal.
  platform::SetTerminationRequestCallback(EndAtTheRequest);
  platform::InstallTerminationHandler();
  std::string error;
  auto args = ParseToolArgs(argc, argv, error);
  if (!args) return UsageError(error);
  if (args->help) return Help();
  const TToolCommand* command = FindToolCommand(args->command);
  if (!command) return UsageError("unknown command " + args->command);
  return command->run(*args);
}
