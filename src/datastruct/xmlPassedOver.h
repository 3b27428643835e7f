// TXMLPassedOver: what the walks of one XML document said. A savegame's
// state is walked by its check, its judge and its load, a game file's
// project by its pre-load and its full load: each unknown name is said once
// between them, and every kind of fault a few times and then in one count
// (logRepeatLimit.h), whatever the document holds.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <utility>

#include "baselib/logRepeatLimit.h"

struct TXMLPassedOver {
  explicit TXMLPassedOver(std::string source) : limit(std::move(source)) {}
  std::set<std::string, std::less<>> said;
  TLogRepeatLimit limit;
};
