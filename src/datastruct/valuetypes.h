// Everything a value slot can hold, in one include: ids, links, kinds,
// geometry, sprites, texts and the list forms.
#pragma once

#include <cstdint>

#include "baselib/geometry.h"
#include "baselib/sprite.h"
#include "baselib/utf8string.h"
#include "datastruct/link.h"
#include "datastruct/objectid.h"
#include "baselib/textentry.h"
#include "datastruct/valuekind.h"
#include "datastruct/valuelists.h"
