// Schema of the Outfits table. Its fields, callbacks and accessor are declared
// here as the table is filled in; until then the table is registered with an
// empty field list so that projects keep their table order and names.
#include "kstables/schemas.h"

TTypeGroup& GetOutfitTypeGroup() {
  static TTypeGroup group(xmlname::Outfit, eOutfits, eBoth, 23, -1, 100, -1);
  return group;
}

void BuildOutfitTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetOutfitTypeGroup(), requestedVersion, currentVersion, {});
}
