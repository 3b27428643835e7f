// Language tags of movie tracks. Containers tag audio and subtitle tracks
// with ISO 639 codes in any of their three forms ("ger", "deu", "de"), and
// the game names the wanted language in any form too; two codes match when
// they name the same language.
#pragma once

#include <string_view>

// The English name of the language a code stands for (the last ISO 639-2
// row holding it, compared case-sensitively), or the code itself when no
// row holds it.
std::string_view LanguageOfCode(std::string_view code);

// Whether a track tagged `tag` is in the `wanted` language.
bool LanguageCodesMatch(std::string_view wanted, std::string_view tag);
