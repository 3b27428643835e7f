// The option table and a small parser for it.
#include "ksplayer/main/commandLine.h"

#include <algorithm>
#include <climits>

#include "ksplayer/main/startupOptions.h"

namespace {

// kNone marks a switch. kText stores the text as it is given. kNumber is used only by the savegame
// slot.
enum class TValueKind { kNone, kText, kNumber };

struct TOptionSpec {
  const char* shortName;
  const char* longName;
  TValueKind kind;
  const char* help;
  // A switch writes through flag and a text option through text. The number option has neither,
  // because ParseCommandLine writes savegame itself.
  bool TCommandLine::*flag;
  std::optional<std::string> TCommandLine::*text;
};

// In the order the usage lists them.
const TOptionSpec kOptions[] = {
    {"w", "window", TValueKind::kNone, "no full screen", &TCommandLine::window, nullptr},
    {"ns", "nosounds", TValueKind::kNone, "disable sounds", &TCommandLine::noSounds, nullptr},
    {"nv", "novideos", TValueKind::kNone, "disable videos", &TCommandLine::noVideos, nullptr},
    {"r", "resolution", TValueKind::kText,
     "resolution of full screen mode (game|auto|desktop) or window size in windowed mode (e.g. 640x480 for a game "
     "with resolution 320x240)",
     nullptr, &TCommandLine::resolution},
    {"utw", "usetexforwidescreen", TValueKind::kText,
     "Defines if internally a texture is used for widescreen support (r=auto|desktop). Currently in development "
     "because both techniques make problem on some hardware. Possible settings: true|false",
     nullptr, &TCommandLine::useTextureForWidescreen},
    {"ll", "loglevel", TValueKind::kText, "log level for log messages (error|warning|info)", nullptr,
     &TCommandLine::logLevel},
    {"lf", "logfile", TValueKind::kText,
     "optional path and filename for log file. this can be useful to create a log file before the input file is "
     "loaded. Otherwise the log file is created after the input file was loaded.",
     nullptr, &TCommandLine::logFile},
    {"s", "savegame", TValueKind::kNumber, "load savegame", nullptr, nullptr},
    {"g", "graphics", TValueKind::kText, "graphics interface", nullptr, &TCommandLine::graphics},
    {"l", "language", TValueKind::kText, "game language", nullptr, &TCommandLine::language},
    {"uld", "uselocaldir", TValueKind::kText,
     "use local directory (default) for savegames, otherwise a common directory will be used (true|false)", nullptr,
     &TCommandLine::useLocalDir},
};

// One dash compares short names and two dashes compare long names, so "-window" and "--w" are both
// unknown.
const TOptionSpec* FindOption(const std::string& name, bool longForm) {
  for (const TOptionSpec& option : kOptions)
    if (name == (longForm ? option.longName : option.shortName)) return &option;
  return nullptr;
}

// A savegame slot: a whole number, 0 or more, within int.
bool ParseSlotNumber(const std::string& text, int& slot) {
  long number = 0;
  // The range check comes before the cast to int, so a number beyond INT_MAX is refused rather
  // than wrapped.
  if (!ParseWholeNumber(text, number) || number < 0 || number > INT_MAX) return false;
  slot = static_cast<int>(number);
  return true;
}

bool Fail(std::string& report, const std::string& reason) {
  // Always false, so callers can return its result directly. An empty reason, as for a help
  // request, leaves the report holding only the usage.
  report = (reason.empty() ? std::string() : reason + "\n") + CommandLineUsage("ksplayer");
  return false;
}

}  // namespace

bool ParseCommandLine(const std::vector<std::string>& arguments, TCommandLine& commandLine, std::string& report) {
  report.clear();
  bool optionsEnded = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone "-" and anything after "--" count as the game file; a second such parameter is
    // rejected.
    const bool looksLikeOption = !optionsEnded && argument.size() > 1 && argument[0] == '-';
    if (!looksLikeOption) {
      if (commandLine.gameFile) return Fail(report, "Unexpected parameter '" + argument + "'");
      commandLine.gameFile = argument;
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    // For "--resolution=640x480" the name becomes "resolution" with the inline value "640x480".
    // For "-r" the name is "r", with its value expected in the next argument.
    const bool longForm = argument[1] == '-';
    std::string name = argument.substr(longForm ? 2 : 1);
    std::optional<std::string> inlineValue;
    if (const size_t equals = name.find('='); equals != std::string::npos) {
      inlineValue = name.substr(equals + 1);
      name.resize(equals);
    }
    // The help names are checked before the table lookup, so "-help" and "--h" are both accepted
    // as requests for help.
    if (name == "h" || name == "help" || name == "?") return Fail(report, "");
    const TOptionSpec* option = FindOption(name, longForm);
    if (!option) return Fail(report, "Unknown option '" + argument + "'");
    // Messages show the option as it was written, but without any "=value" part.
    const std::string shown = (longForm ? "--" : "-") + name;

    if (option->kind == TValueKind::kNone) {
      if (inlineValue) return Fail(report, "Option '" + shown + "' does not take a value.");
      commandLine.*(option->flag) = true;
      continue;
    }
    std::string value;
    if (inlineValue) {
      value = *inlineValue;
    } else if (i + 1 < arguments.size()) {
      // The next argument is taken even when it starts with a dash: "-r -w" sets the resolution to
      // "-w" and does not set the window switch.
      value = arguments[++i];
    } else {
      return Fail(report, "Option '" + shown + "' requires a value.");
    }
    if (option->kind == TValueKind::kNumber) {
      int slot = 0;
      if (!ParseSlotNumber(value, slot))
        return Fail(report, "'" + value + "' is not a correct numeric value for option '" + shown + "'.");
      // A repeated "-s" overwrites the earlier slot, and a repeated text option likewise keeps its
      // last value.
      commandLine.savegame = slot;
    } else {
      commandLine.*(option->text) = value;
    }
  }
  return true;
}

std::string CommandLineUsage(const std::string& programName) {
  std::string usage = "Usage: " + programName;
  for (const TOptionSpec& option : kOptions) {
    usage += " [-";
    usage += option.shortName;
    if (option.kind == TValueKind::kText) usage += " <str>";
    if (option.kind == TValueKind::kNumber) usage += " <num>";
    usage += "]";
  }
  usage += " [input file]\n";
  const auto line = [&usage](std::string names, const char* help) {
    // The names column is padded to 30 characters, with at least two spaces always left before the
    // help. "  -w, --window" has 14 characters and is padded with 16 spaces.
    names.resize(std::max<size_t>(names.size() + 2, 30), ' ');
    usage += names + help + "\n";
  };
  for (const TOptionSpec& option : kOptions)
    line(std::string("  -") + option.shortName + ", --" + option.longName, option.help);
  line("  input file", "the game file (.kes) or an editor project (.kpf, .kpx)");
  return usage;
}
