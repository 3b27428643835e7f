// UTF-8 code-point decoding and encoding shared by the text renderer, the
// string class and every reader that checks outside text for valid UTF-8.
#pragma once

#include <string>
#include <string_view>

// Decodes one multi-byte sequence. The caller has read the lead byte (0x80 or
// above) and passes the cursor at the byte after it. Answers the code point
// and moves the cursor past the sequence, or answers -1 for a bad lead byte,
// a truncated sequence, a bad continuation byte or an overlong form; the cursor
// then stays after the continuation bytes already accepted.
// Surrogates and values up to 0x13FFFF (lead 0xF4) are let through here.
int DecodeUtf8Sequence(unsigned char lead, const char** cursor, const char* end);

// True when the text is strict UTF-8: every sequence well formed, no overlong
// forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text);

// Appends the UTF-8 form of a code point; values that are no Unicode scalar
// value (surrogates, above U+10FFFF, negative) are skipped and answer false.
bool AppendUtf8(std::string& out, long codePoint);

// Program text as 16-bit units, as bitmap fonts address their characters:
// code points above U+FFFF become surrogate pairs, and every bad sequence
// one U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
// The inverse; a surrogate without its partner is dropped.
std::string Utf16ToUtf8(std::u16string_view text);
