// kestool convert IN OUT: loads IN like dump and writes OUT as a KBIN
// project when its extension is "kpx", else as an XML project document. An
// existing OUT is kept as OUT.bak.
#include "commands.h"
#include "datastruct/kestrovane.h"
#include "toolargs.h"
#include "toolproject.h"

int RunConvert(const TToolArgs& args) {
  if (args.positionals.size() != 2 || args.output) return UsageError("convert takes IN and OUT");
  const std::string& in = args.positionals[0];
  const std::string& out = args.positionals[1];
  const auto project = LoadToolProject(in, args.ContainerPassword());
  if (!project) return Failure(in, kProjectLoadFailure);
  if (!project->Save(out, nullptr)) return Failure(out, "cannot be written");
  return kExitOk;
}
