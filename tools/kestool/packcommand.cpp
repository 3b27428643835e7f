// kestool pack OUT ENTRY...: a new container of the given files, in order;
// ENTRY is PATH or PATH@FLAGS.
#include <map>

#include "baselib/composedfile.h"
#include "commands.h"
#include "toolargs.h"

namespace {

constexpr uint32_t kKnownFlags = kEntryZlib | kEntryScrambled | kEntryHeadScrambled | kEntryPictureHeader | kEntryChunked;

// "12" or "0x1f"; false for anything else.
bool ParseFlags(const std::string& text, uint32_t& flags) {
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string digits = hex ? text.substr(2) : text;
  if (digits.empty() || digits.size() > 8) return false;
  if (digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos) return false;
  flags = static_cast<uint32_t>(std::stoul(digits, nullptr, hex ? 16 : 10));
  return true;
}

struct TPackEntry {
  std::string path;
  uint32_t flags = 0;
};

}  // namespace

int RunPack(const TToolArgs& args) {
  if (args.positionals.size() < 2 || args.output) return UsageError("pack takes OUT and at least one ENTRY");
  const std::string& destination = args.positionals[0];
  std::vector<TPackEntry> entries;
  for (size_t i = 1; i < args.positionals.size(); ++i) {
    TPackEntry entry{args.positionals[i], 0};
    // A file name may hold '@' itself: only a number after the last one is flags.
    const size_t at = entry.path.rfind('@');
    uint32_t flags = 0;
    if (at != std::string::npos && ParseFlags(entry.path.substr(at + 1), flags)) {
      if (flags & ~kKnownFlags) return UsageError("unknown flag bits in " + entry.path);
      entry.flags = flags;
      entry.path.resize(at);
    }
    entries.push_back(entry);
  }

  // No kind: entry letters do not matter here, and OUT keeps its name.
  TComposedFile container;
  container.Reset(-1, -1, true);
  for (const auto& entry : entries) {
    std::map<std::string, std::string> separate;  // every argument is an entry of its own
    std::string name;
    if (!container.AddFile(entry.path, name, separate, entry.flags))
      return Failure(entry.path, "is not a readable file");
  }
  if (!container.WriteToDisk(destination, args.ContainerPassword()))
    return Failure(destination, "cannot be written");
  return kExitOk;
}
