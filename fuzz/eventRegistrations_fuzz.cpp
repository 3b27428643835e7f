// The registration string of a savegame comes from a file: any text is read
// onto registrations, and what was taken must come back unchanged when it is
// written and read again (every name taken is a plain name, every code a
// number), so a save after a load keeps exactly what the load restored.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "quiet_log.h"
#include "ksplayer/scripting/scriptEventHandlers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SilenceLogOnce();
  TEventRegistrations registrations;
  ApplyEventRegistrations(std::string(reinterpret_cast<const char*>(data), size), registrations, "fuzz.dat");
  const std::string written = FormatEventRegistrations(registrations);
  TEventRegistrations again;
  ApplyEventRegistrations(written, again, "fuzz.dat");
  if (FormatEventRegistrations(again) != written) std::abort();
  return 0;
}
