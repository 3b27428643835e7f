// TTextEntry: one element of a VText list, a text in one language with the
// path of its spoken sound file.
#pragma once

#include <cstdint>

#include "baselib/utf8string.h"

struct TTextEntry {
  TUtf8String text;
  TUtf8String path;  // spoken sound file
  int32_t language = -1;
};
