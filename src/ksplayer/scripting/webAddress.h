// Which addresses a script may have the desktop open: http and https web
// addresses only. Anything else (a local file, a script address, a text
// with blanks or quotes that an opener might take apart) is refused before
// any program sees it.
#pragma once

#include <string_view>

// "http://" or "https://" (the scheme in any case), a host, and only the
// characters a web address may hold (letters, digits and
// -._~:/?#[]@!$&'()*+,;=%).
bool IsOpenableWebAddress(std::string_view address);
