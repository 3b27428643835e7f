// The command table and the shared ways of ending a command.
#include "commands.h"

#include <cstdio>

namespace {

// Both FindToolCommand and PrintUsage walk this table in order, so a new command needs one entry
// here, with its runner declared in commands.h, to be found and to appear in the usage text.
const TToolCommand kCommands[] = {
    {"list", "kestool list FILE [--password TEXT | --savegame]", RunList},
    {"extract", "kestool extract FILE INDEX [-o OUT] [--password TEXT | --savegame]", RunExtract},
    {"pack", "kestool pack OUT ENTRY... [--password TEXT | --savegame]", RunPack},
    {"dump", "kestool dump FILE [--password TEXT]", RunDump},
    {"convert", "kestool convert IN OUT [--password TEXT]", RunConvert},
};

// Prints one synopsis per table entry, then the notes shared by all commands; Help sends it to
// standard output and UsageError to standard error.
void PrintUsage(std::FILE* out) {
  std::fprintf(out, "usage:\n");
  for (const auto& command : kCommands) std::fprintf(out, "  %s\n", command.synopsis);
  std::fprintf(out,
               "ENTRY is PATH or PATH@FLAGS, flags decimal or 0x-hex: 0x01 zlib, 0x02 scrambled,\n"
               "0x04 head scrambled, 0x08 picture header scrambled, 0x10 chunked zlib.\n"
               "--password selects the directory password (default: the game-data setting);\n"
               "--savegame selects the savegame password setting. For an entry with a scrambled\n"
               "picture header, OUT must carry the entry's original base name.\n");
}

}  // namespace

// Exact, case-sensitive match against the table; an unknown name answers null.
const TToolCommand* FindToolCommand(const std::string& name) {
  for (const auto& command : kCommands)
    if (name == command.name) return &command;
  return nullptr;
}

int Help() {
  PrintUsage(stdout);
  // If standard output cannot be flushed, help ends with kExitFailure instead of kExitOk.
  return std::fflush(stdout) == 0 ? kExitOk : Failure("<stdout>", "cannot be written");
}

int UsageError(const std::string& reason) {
  std::fprintf(stderr, "kestool: %s\n", reason.c_str());
  PrintUsage(stderr);
  return kExitUsage;
}

int Failure(const std::string& file, const std::string& what) {
  std::fprintf(stderr, "kestool: %s: %s\n", file.c_str(), what.c_str());
  return kExitFailure;
}
