// kestool dump FILE: loads a game file, an XML project or a KBIN project the
// way the player does and writes it to standard output as a plain XML
// project document.
#include <cstdio>

#include "commands.h"
#include "datastruct/kestrovane.h"
#include "toolargs.h"
#include "toolproject.h"

int RunDump(const TToolArgs& args) {
  if (args.positionals.size() != 1 || args.output) return UsageError("dump takes one FILE");
  const std::string& path = args.positionals[0];
  const auto project = LoadToolProject(path, args.ContainerPassword());
  if (!project) return Failure(path, kProjectLoadFailure);
  const std::string text = project->SaveToXmlString();
  if (text.empty()) return Failure(path, "cannot be written as XML");
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
    return Failure("<stdout>", "cannot be written");
  return kExitOk;
}
