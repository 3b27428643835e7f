// Schema of the Fonts table. Its fields, callbacks and accessor are declared
// here as the table is filled in; until then the table is registered with an
// empty field list so that projects keep their table order and names.
#include "kstables/schemas.h"

TTypeGroup& GetFontTypeGroup() {
  static TTypeGroup group(xmlname::Font, eFonts, eProject, -1, -1, -1, -1);
  return group;
}

void BuildFontTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetFontTypeGroup(), requestedVersion, currentVersion, {});
}
