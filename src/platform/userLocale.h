// The user's locale as the environment names it ("de_DE.UTF-8"): the
// messages locale, taken from LC_ALL, LC_MESSAGES or LANG, the first that is
// set and not empty. Empty when none is.
#pragma once

#include <string>

namespace platform {

std::string GetUserLocaleName();

}  // namespace platform
