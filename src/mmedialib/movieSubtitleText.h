// Plain text of styled (ASS) subtitle events, as text subtitle decoders hand
// them out: FFmpeg 5.1 gives "ReadOrder,Layer,Style,Name,MarginL,MarginR,
// MarginV,Effect,Text" per event, older versions whole "Dialogue:" lines
// with start and end times; the text is what follows the last field comma.
#pragma once

#include <string>
#include <string_view>

// The text of every event line, override blocks in braces dropped, "\N" and
// "\n" turned into line ends and "\h" into a space; the events' texts are
// joined by line ends. Lines without enough fields give no text.
std::string StyledSubtitleText(std::string_view styled);
