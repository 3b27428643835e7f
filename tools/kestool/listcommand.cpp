// kestool list FILE: one line per entry: index, stored length, source
// length and flags, separated by tabs.
#include <cstdio>

#include "baselib/composedfile.h"
#include "commands.h"
#include "toolargs.h"

int RunList(const TToolArgs& args) {
  if (args.positionals.size() != 1 || args.output) return UsageError("list takes one FILE");
  const std::string& path = args.positionals[0];
  TComposedFile container;
  if (!container.Open(path, args.ContainerPassword(), -1))
    return Failure(path, "cannot be read as a container (not one, wrong password or damaged)");
  for (int i = 0; i < container.GetEntryCount(); ++i) {
    const TComposedEntry* entry = container.GetEntry(i);
    std::printf("%d\t%u\t%u\t0x%02x\n", i, entry->storedLength, entry->sourceLength, entry->flags);
  }
  return std::fflush(stdout) == 0 ? kExitOk : Failure("<stdout>", "cannot be written");
}
