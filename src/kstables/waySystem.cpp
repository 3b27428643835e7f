// Schema of the WaySystems table: a border polygon and the way points the
// characters walk between.
#include "kstables/schemas.h"

TTypeGroup& GetWaySystemTypeGroup() {
  static TTypeGroup group(xmlname::WaySystem, eWaySystems, eProject, 99, -1, -1, -1);
  return group;
}

namespace {

constexpr TFieldSpec kWaySystemFields[] = {
    Field(xmlname::WaySystemBorder, eKindVPoint, 1, -1),
    LinkField(xmlname::WaySystemPoints, eKindLinks, ePoints, 1, -1),
};

}  // namespace

void BuildWaySystemTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetWaySystemTypeGroup(), requestedVersion, currentVersion, kWaySystemFields);
}
