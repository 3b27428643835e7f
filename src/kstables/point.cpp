// Schema of the Points table: the points of a way system and the points
// each one connects to.
#include "kstables/point.h"
#include "kstables/schemas.h"

TTypeGroup& GetPointTypeGroup() {
  static TTypeGroup group(xmlname::Point, ePoints, eProject, -1, -1, -1, -1);
  return group;
}

namespace {

constexpr TFieldSpec kPointFields[] = {
    Field(xmlname::PointSize, eKindInt, 1, -1),
    Field(xmlname::PointPosition, eKindPoint, 1, -1),
    LinkField(xmlname::PointRelations, eKindLinks, ePoints, 1, -1),
};

}  // namespace

void BuildPointTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetPointTypeGroup(), requestedVersion, currentVersion, kPointFields);
}
