// Feeds arbitrary bytes to the config.ini reader, with every target given,
// and the command-line parser with the bytes split into arguments at NULs.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ksplayer/main/commandLine.h"
#include "ksplayer/main/configFile.h"
#include "quiet_log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SilenceLogOnce();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  TStartupValues values;
  TFixedValues none;
  LoadConfigText(bytes, ConfigTargetsFor(values, none, true));

  std::vector<std::string> arguments;
  size_t start = 0;
  for (size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
    arguments.push_back(bytes.substr(start, end - start));
  arguments.push_back(bytes.substr(start));
  TCommandLine commandLine;
  std::string report;
  if (ParseCommandLine(arguments, commandLine, report)) ApplyCommandLine(commandLine, values, none);
  return 0;
}
