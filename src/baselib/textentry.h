// One entry of a text list (a field of kind VText): the text, the path of its
// spoken sound and the language id. It lives beside the writers because both
// the data store's values and the XML writer's text lists are made of it.
#pragma once

#include <cstdint>
#include <vector>

#include "baselib/utf8string.h"

struct TTextEntry {
  TUtf8String text;
  TUtf8String path;
  int32_t language = -1;
};

using TTextList = std::vector<TTextEntry>;
