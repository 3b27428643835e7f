// Text taken from a file as a log line shows it: a name or an excerpt of a
// damaged file may hold anything, and a line of the log must stay one line
// of readable UTF-8 whatever it quotes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The text with every control character (a line break, a tab, an escape
// sequence's start) and every byte that is no part of valid UTF-8 written
// as \xNN, and a backslash as \\, so that what it quotes cannot end the
// line or pass for more of it.
std::string LoggableText(std::string_view text);
