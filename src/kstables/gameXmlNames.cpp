// Registration of the game's XML names in the fixed id order.
#include "kstables/gameXmlNames.h"

#include <iterator>

#include "baselib/xmlNames.h"

namespace xmlname {
namespace {

struct TNameRow {
  int id;
  const char* name;
};

// Filled from the same list as the enum, so each row's name is its enumerator's own spelling.
constexpr TNameRow kGameNames[] = {
#define KS_GAME_XML_NAME(id, name) {id, #name},
#include "kstables/gameXmlNames.inc"
#undef KS_GAME_XML_NAME
};

// Expects ids to rise by one from kFirstGameName; rows 100, 101, 103 fail at the third, and the
// last id must equal kLastGameName.
constexpr bool IsGapFree() {
  int expected = kFirstGameName;
  for (const TNameRow& row : kGameNames)
    if (row.id != expected++) return false;
  return expected == kLastGameName + 1;
}
static_assert(IsGapFree(), "game XML names must run 100..779 without gaps");

bool registered = false;

}  // namespace

void RegisterGameXmlNames() {
  if (registered) return;
  TXMLNames::RegisterNames();
  for (const TNameRow& row : kGameNames) TXMLNames::AddXMLName(row.name, row.id);
  registered = true;
}

}  // namespace xmlname
