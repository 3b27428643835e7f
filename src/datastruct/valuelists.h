// The in-memory forms of the list kinds: growable arrays of the element
// records, empty when constructed.
#pragma once

#include <cstdint>
#include <vector>

#include "baselib/geometry.h"
#include "baselib/sprite.h"
#include "baselib/utf8string.h"
#include "datastruct/link.h"
#include "baselib/textentry.h"

using TVRect = std::vector<TRect>;
using TVSprite = std::vector<TSprite>;
using TVPoint = std::vector<TPoint>;
using TVString = std::vector<TUtf8String>;
using TVInt = std::vector<int32_t>;
using TVPath = std::vector<TUtf8String>;
using TVFloat = std::vector<float>;
using TLinks = std::vector<TLink>;
using TVText = std::vector<TTextEntry>;
