// Schema of the Cursors table: a mouse cursor is an active and an inactive
// animation (older projects held two sprite lists and a hotspot).
#include "datastruct/kestrovane.h"
#include "kstables/schemas.h"

TTypeGroup& GetCursorTypeGroup() {
  static TTypeGroup group(xmlname::Cursor, eCursors, eProject, 15, -1, -1, -1);
  return group;
}

namespace {

using namespace xmlname;

constexpr TFieldSpec kCursorFields[] = {
    Field(CursorSpritesActive, eKindVSprite, 18, 99),
    Field(CursorSpritesInActive, eKindVSprite, 18, 99),
    Field(CursorActiveAnimation, eKindLink, 99, -1),
    Field(CursorInactiveAnimation, eKindLink, 99, -1),
    Field(CursorHotspot, eKindPoint, 18, 100),
};

void InitCursorDefaults(TKestrovaneObject* object) {
  TObjectHandle cursor(object);
  TKestrovane* project = cursor.GetOwner();
  if (!project) return;
  project->CreateObject(eAnimations, cursor, CursorActiveAnimation);
  project->CreateObject(eAnimations, cursor, CursorInactiveAnimation);
}

}  // namespace

void BuildCursorTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetCursorTypeGroup(), requestedVersion, currentVersion, kCursorFields,
                 {InitCursorDefaults, nullptr, nullptr});
}
