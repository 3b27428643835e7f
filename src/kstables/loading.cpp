// Schema of the Loadings table: the loading screen shown while a game loads.
#include "kstables/schemas.h"

TTypeGroup& GetLoadingTypeGroup() {
  static TTypeGroup group(xmlname::Loading, eLoadings, eProject, 26, -1, -1, -1);
  return group;
}

namespace {

constexpr TFieldSpec kLoadingFields[] = {
    Field(xmlname::LoadingMusic, eKindPath, 1, -1),
    Field(xmlname::LoadingSprite, eKindSprite, 1, -1),
    Field(xmlname::LoadingStatusSprite, eKindSprite, 99, -1),
    Field(xmlname::LoadingStatusCover, eKindBool, 1, -1),
};

}  // namespace

void BuildLoadingTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetLoadingTypeGroup(), requestedVersion, currentVersion, kLoadingFields);
}
