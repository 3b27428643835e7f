// Attribute values come straight from project files: every parse must stay
// inside its byte range and be free of undefined behaviour on any text, and
// the escaped form must never hold a raw markup character.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "baselib/xmlAttribute.h"
#include "baselib/xmlNames.h"
#include "baselib/xmlTextForm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* begin = reinterpret_cast<const char*>(data);
  const char* end = begin + size;
  ParseXMLBool(begin, end);
  ParseXMLDecimal(begin, end);
  ParseXMLInt(begin, end);
  ParseXMLFloat(begin, end);
  ParseXMLPath(begin, end);
  TXMLNames::RegisterNames();
  TXMLNames::GetXMLId(std::string_view(begin, size));
  if (EscapeXMLText(std::string_view(begin, size)).find_first_of("<>\"'") != std::string::npos) __builtin_trap();
  return 0;
}
