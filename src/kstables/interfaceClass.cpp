// Schema of the InterfaceClasses table: named classes that interfaces belong
// to. A new game creates five of them.
#include "kstables/schemas.h"

TTypeGroup& GetInterfaceClassTypeGroup() {
  static TTypeGroup group(xmlname::InterfaceClass, eInterfaceClasses, eProject, 114, -1, -1, -1);
  return group;
}

namespace {

constexpr TFieldSpec kInterfaceClassFields[] = {
    Field(xmlname::InterfaceClassName, eKindString, 114, -1),
};

}  // namespace

void BuildInterfaceClassTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetInterfaceClassTypeGroup(), requestedVersion, currentVersion, kInterfaceClassFields);
}
