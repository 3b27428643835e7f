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
// line or pass for more of it. The same holds for the characters of valid
// UTF-8 that break a line or reorder what a viewer shows around them:
// Unicode's line and paragraph separators (U+2028, U+2029) and its
// Bidi_Control set (U+061C, U+200E, U+200F, U+202A-U+202E, U+2066-U+2069),
// whose marks, overrides and isolates would show the rest of the line in
// another order than it was written. Each of their bytes is written as
// \xNN. Other format characters (a zero-width joiner, a soft hyphen)
// reorder nothing and stay, as names in many scripts need them.
std::string LoggableText(std::string_view text);
