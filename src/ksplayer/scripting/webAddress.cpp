// The check of addresses handed to the browser.
#include "ksplayer/scripting/webAddress.h"

#include <cctype>
#include <string>

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

// The unreserved and reserved characters of a URI, and '%' of its escapes.
bool IsAddressCharacter(char c) {
  if (std::isalnum(static_cast<unsigned char>(c))) return true;
  return std::string_view("-._~:/?#[]@!$&'()*+,;=%").find(c) != std::string_view::npos;
}

}  // namespace

bool IsOpenableWebAddress(std::string_view address) {
  size_t rest = 0;
  if (StartsWithNoCase(address, "https://"))
    rest = 8;
  else if (StartsWithNoCase(address, "http://"))
    rest = 7;
  else
    return false;
  // A host must follow: "http:///etc" names no web page.
  if (rest >= address.size() || address[rest] == '/') return false;
  for (char c : address)
    if (!IsAddressCharacter(c)) return false;
  return true;
}
