// Schema of the Sprites table. Its fields, callbacks and accessor are declared
// here as the table is filled in; until then the table is registered with an
// empty field list so that projects keep their table order and names.
#include "kstables/schemas.h"

TTypeGroup& GetSpriteTypeGroup() {
  static TTypeGroup group(xmlname::Sprite, eSprites, eProject, -1, -1, -1, -1);
  return group;
}

void BuildSpriteTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetSpriteTypeGroup(), requestedVersion, currentVersion, {});
}
