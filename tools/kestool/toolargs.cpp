// Option parsing shared by the kestool commands.
#include "toolargs.h"

#include "baselib/containerPasswords.h"

// An explicit --password text wins; otherwise --savegame picks the savegame password over the
// game-data one. ParseToolArgs refuses both options together, so this order matters only for a
// TToolArgs built some other way.
std::string TToolArgs::ContainerPassword() const {
  if (password) return *password;
  return savegame ? TContainerPasswords::Savegame() : TContainerPasswords::GameData();
}

std::optional<TToolArgs> ParseToolArgs(int argc, char** argv, std::string& error) {
  TToolArgs args;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    // Takes the next argv word and advances the outer i, so the loop skips it: in "-o -h", "-h"
    // becomes the output name. At the end of argv it sets error and yields nothing.
    auto value = [&](const char* option) -> std::optional<std::string> {
      if (i + 1 >= argc) {
        error = std::string(option) + " needs a value";
        return std::nullopt;
      }
      return std::string(argv[++i]);
    };
    if (word == "-o") {
      if (args.output) return error = "-o given twice", std::nullopt;
      if (!(args.output = value("-o"))) return std::nullopt;
    } else if (word == "--password") {
      if (args.password) return error = "--password given twice", std::nullopt;
      if (!(args.password = value("--password"))) return std::nullopt;
    } else if (word == "--savegame") {
      args.savegame = true;
    } else if (word == "--help" || word == "-h") {
      args.help = true;
    } else if (word.size() > 1 && word[0] == '-') {
      error = "unknown option " + word;
      return std::nullopt;
    } else if (args.command.empty()) {
      args.command = word;
    } else {
      args.positionals.push_back(word);
    }
  }
  // A request for help needs no command and is answered whatever else was given.
  if (args.help) return args;
  if (args.command.empty()) return error = "no command given", std::nullopt;
  // This check runs after the help return, so "--help --password x --savegame" still succeeds.
  if (args.password && args.savegame) return error = "--password and --savegame exclude each other", std::nullopt;
  return args;
}
