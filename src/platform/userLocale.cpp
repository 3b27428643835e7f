// The messages locale from the environment, by the C library's precedence.
#include "platform/userLocale.h"

#include "platform/userdirs.h"

namespace platform {

std::string GetUserLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    std::string value = GetEnvironmentText(variable);
    if (!value.empty()) return value;
  }
  return {};
}

}  // namespace platform
