// TXMLPassedOver: what the walks of one XML stream said they passed over
// (names a newer editor may add). A savegame's state is walked by its
// check, its judge and its load, which say each name once between them;
// a state that names countless unknown names says the first few and then
// how many more it passed over, once.
#pragma once

#include <functional>
#include <set>
#include <string>

struct TXMLPassedOver {
  std::set<std::string, std::less<>> said;
  // Whether a walk said how many it passed over beyond those.
  bool restSaid = false;
};
