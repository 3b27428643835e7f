// Schema of the Models table: model files of the short-lived model list of
// versions 140 to 144, declared so that those files can be read.
#include "kstables/schemas.h"

TTypeGroup& GetModelTypeGroup() {
  static TTypeGroup group(xmlname::Model, eModels, eBoth, 140, 143, 140, 145);
  return group;
}

namespace {

constexpr TFieldSpec kModelFields[] = {
    Field(xmlname::ModelModel, eKindPath, 140, -1),
    Field(xmlname::ModelTextures, eKindVPath, 140, -1),
};

}  // namespace

void BuildModelTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetModelTypeGroup(), requestedVersion, currentVersion, kModelFields);
}
