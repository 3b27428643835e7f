// The system language as scripts ask for it: the English name of the
// language of the user's locale ("German" for "de_DE.UTF-8"), or "unknown"
// when the locale names none that is known ("C", "POSIX", nothing at all).
#pragma once

#include <string>

std::string SystemLanguageName(const std::string& localeName);
