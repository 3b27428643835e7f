// Schema of the ActionAreas table: a polygon of a scene with the area
// actions run for characters walking in it.
#include "kstables/schemas.h"

TTypeGroup& GetActionAreaTypeGroup() {
  static TTypeGroup group(xmlname::ActionArea, eActionAreas, eProject, 120, -1, -1, -1);
  return group;
}

namespace {

constexpr TFieldSpec kActionAreaFields[] = {
    Field(xmlname::ActionAreaPolygon, eKindVPoint, 120, -1),
    LinkField(xmlname::ActionAreaActions, eKindLinks, eAreaActions, 120, -1),
};

}  // namespace

void BuildActionAreaTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetActionAreaTypeGroup(), requestedVersion, currentVersion, kActionAreaFields);
}
