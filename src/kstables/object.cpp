// Schema of the Objects table: the things in a scene and the items, with
// their name text, outline, picture or animation, actions and visibility.
#include "kstables/object.h"

#include "kstables/text.h"

#include "datastruct/kestrovane.h"
#include "kstables/schemas.h"

// A function-local static, so the group is built on the first call and the same one is returned
// for the rest of the process; each schema build fills it again for the version it asks for.
TTypeGroup& GetObjectTypeGroup() {
  static TTypeGroup group(xmlname::Object, eObjects, eBoth, 1, -1, 100, -1);
  return group;
}

namespace {

// Each entry carries a version pair in which -1 leaves a side open: ObjectSprites ends at 23 where
// ObjectName begins, and the three visibility fields are declared only as eSavegame state from
// 100.
constexpr TFieldSpec kObjectFields[] = {
    Field(xmlname::ObjectName, eKindLink, 23, -1),
    Field(xmlname::ObjectPolygon, eKindVPoint, 25, -1),
    Field(xmlname::ObjectDirection, eKindInt, 13, -1),
    Field(xmlname::ObjectCondition, eKindLink, 1, -1),
    Field(xmlname::ObjectSprite, eKindLink, 1, -1),
    Field(xmlname::ObjectAnimation, eKindLink, 1, -1),
    LinkField(xmlname::ObjectActions, eKindLinks, eActions, 1, -1),
    Field(xmlname::ObjectSprites, eKindLinks, -1, 23),
    LinkField(xmlname::ObjectConditions, eKindLinks, eConditions, 1, -1),
    LinkField(xmlname::ObjectAnimations, eKindLinks, eAnimations, 1, -1),
    Field(xmlname::ObjectCenter, eKindInt, 24, -1),
    LinkField(xmlname::ObjectValues, eKindLinks, eValues, 24, -1),
    Field(xmlname::ObjectPosition, eKindPoint, 24, -1),
    Field(xmlname::ObjectIsItem, eKindBool, 25, -1),
    Field(xmlname::ObjectConditionNegate, eKindBool, 26, -1),
    Field(xmlname::ObjectIsWalkable, eKindBool, 38, -1),
    LinkField(xmlname::ObjectParticleSystem, eKindLink, eParticleContainers, 41, -1),
    Field(xmlname::ObjectScrollFactorX, eKindInt, 42, -1),
    Field(xmlname::ObjectScrollFactorY, eKindInt, 42, -1),
    StateField(xmlname::ObjectVisibility, eKindInt, eSavegame, -1, -1, 100, -1),
    StateField(xmlname::ObjectDestVisibility, eKindInt, eSavegame, -1, -1, 100, -1),
    StateField(xmlname::ObjectTimeToDestVisibility, eKindInt, eSavegame, -1, -1, 100, -1),
    LinkField(xmlname::ObjectSnoopAnimation, eKindLink, eAnimations, 117, -1),
    Field(xmlname::ObjectSnoopAnimationPos, eKindPoint, 117, -1),
};

void InitObjectDefaults(TKestrovaneObject* object) {
  TObjectHandle handle(object);
  // The name text is made as a child in the ObjectName link only when the object already belongs
  // to a project; an ownerless object still gets its scroll factors but no name text.
  if (TKestrovane* project = handle.GetOwner()) project->CreateObject(eTexts, handle, xmlname::ObjectName);
  handle.SetInt(xmlname::ObjectScrollFactorX, 100, kWriteNotifyOnChange);
  handle.SetInt(xmlname::ObjectScrollFactorY, 100, kWriteNotifyOnChange);
}

int InitObjectStateDefaults(TKestrovaneObject* object) {
  TObjectHandle handle(object);
  handle.SetInt(xmlname::ObjectVisibility, 100, kWriteNotifyOnChange);
  // The 1 or 0 returned reflects only the DestVisibility write; the Visibility write's result is
  // not part of it.
  return handle.SetInt(xmlname::ObjectDestVisibility, 100, kWriteNotifyOnChange) ? 1 : 0;
}

}  // namespace

// The state-default callback takes the second slot, which Outfits, Particles and
// ParticleContainers leave as nullptr.
void BuildObjectTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetObjectTypeGroup(), requestedVersion, currentVersion, kObjectFields,
                 {InitObjectDefaults, InitObjectStateDefaults, nullptr});
}

// Follows the ObjectName link to the Texts object that InitObjectDefaults creates and reads it
// through TTText.
std::string TTObject::GetNameText() const { return TTText(handle_.GetLink(xmlname::ObjectName)).GetText(); }
