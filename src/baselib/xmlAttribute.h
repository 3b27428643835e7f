// Reading attribute values of a project document. Each parse takes the value
// as the byte range [begin, end) of UTF-8 text that the XML parser already
// freed of entities; end may point into a larger buffer and is never read.
// None of them fails: malformed text gives a defined value.
#pragma once

#include <filesystem>
#include <string>

// True exactly for the one-character texts "T" and "t".
bool ParseXMLBool(const char* begin, const char* end);

// The reader's integer form: an optional leading minus, then every character
// taken as a digit (value * 10 + (c - '0'), characters unchecked) in wrapping
// 32-bit arithmetic up to the end of the range or a NUL, so "12a" is 169
// and "2147483648" is -2147483648.
int ParseXMLDecimal(const char* begin, const char* end);
int ParseXMLDecimal(const char* text);  // NUL-terminated; null reads as empty

// The C library's decimal reading: blanks skipped, optional sign, digits up
// to the first other character, 0 when there are none; out of range clamps to
// the nearest int.
int ParseXMLInt(const char* begin, const char* end);

// The C library's reading of a double (as atof), narrowed to float, always
// with a point as decimal separator whatever the process locale is.
float ParseXMLFloat(const char* begin, const char* end);

// The text as it is (UTF-8).
std::string ParseXMLString(const char* begin, const char* end);
// The text with every backslash turned into a forward slash.
std::filesystem::path ParseXMLPath(const char* begin, const char* end);
