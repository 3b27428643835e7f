// Text forms of attribute values as the XML writers produce them: integers in
// plain decimal, floats in the C library's "%f" shape with a point whatever
// the process locale is, booleans "T"/"F", and texts with the five markup
// characters written as entities. Shared by the writers, the tagged attribute
// value and the value text forms of the data store.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A formatted number, kept on the stack so writers need no allocation.
struct TXMLNumberText {
  char text[64];  // room for any float with up to 9 decimals (at most 50 bytes)
  size_t size = 0;
  std::string_view View() const { return {text, size}; }
};

// Decimal digits, a leading minus for negative values, "0" for zero.
TXMLNumberText FormatXMLInt(long long value);
// "%f" (or "%.Nf", decimals clamped to 0..9) with a point, never a comma;
// infinities and NaN as the C library prints them ("inf", "-nan", ...).
TXMLNumberText FormatXMLFloat(float value, int decimals = 6);
inline const char* FormatXMLBool(bool value) { return value ? "T" : "F"; }

// The entity for one of the five escaped characters; null for every other byte.
inline const char* XMLEntityFor(char c) {
  switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\'': return "&apos;";
    default: return nullptr;
  }
}

// Hands text to sink(const char* data, size_t size) in runs, with the five
// markup characters replaced by their entities; every other byte is unchanged.
template <class Sink>
void EscapeXMLText(std::string_view text, Sink&& sink) {
  size_t runStart = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char* entity = XMLEntityFor(text[i]);
    if (entity == nullptr) continue;
    if (i > runStart) sink(text.data() + runStart, i - runStart);
    sink(entity, std::char_traits<char>::length(entity));
    runStart = i + 1;
  }
  if (text.size() > runStart) sink(text.data() + runStart, text.size() - runStart);
}

// The escaped form of text as a new string.
std::string EscapeXMLText(std::string_view text);
