// Schema of the Outfits table: a character's animations, walking speed and
// the 3-D model with its camera, light and shading settings.
#include "datastruct/datagrp.h"
#include "datastruct/kestrovane.h"
#include "kstables/schemas.h"

// A function-local static, made once on first call; each schema build refills this same group for
// the requested version.
TTypeGroup& GetOutfitTypeGroup() {
  static TTypeGroup group(xmlname::Outfit, eOutfits, eBoth, 23, -1, 100, -1);
  return group;
}

namespace {

using namespace xmlname;

// Several 3-D settings appear and retire by version pair: CameraDistance is a float field of 140
// to 142, ModelShowShadow and ModelShadowTranslucency end at 160, where ModelShadowVisibility
// begins, and the walk-cycle curve and points live only from 161 to 162.
constexpr TFieldSpec kOutfitFields[] = {
    LinkField(OutfitWalkAnimations, eKindLinks, eAnimations, 1, -1),
    LinkField(OutfitTalkAnimations, eKindLinks, eAnimations, 1, -1),
    LinkField(OutfitRandomAnimations, eKindLinks, eAnimations, 1, -1),
    LinkField(OutfitCharacterAnimations, eKindLinks, eAnimations, 1, -1),
    LinkField(OutfitStandingAnimations, eKindLinks, eAnimations, 38, -1),
    StateField(OutfitCharacterSpeed, eKindInt, eBoth, 1, -1, -1, -1),
    Field(OutfitModel, eKindPath, 140, -1),
    Field(OutfitCameraDistance, eKindFloat, 140, 142),
    StateField(OutfitCameraHeight, eKindInt, eBoth, 140, -1, 144, -1),
    StateField(OutfitCameraAngle, eKindInt, eBoth, 140, -1, 144, -1),
    StateField(OutfitUseLight, eKindBool, eBoth, 140, -1, 144, -1),
    StateField(OutfitLightPosX, eKindFloat, eBoth, 140, -1, 144, -1),
    StateField(OutfitLightPosY, eKindFloat, eBoth, 140, -1, 144, -1),
    StateField(OutfitLightPosZ, eKindFloat, eBoth, 140, -1, 144, -1),
    StateField(OutfitLightColor, eKindInt, eBoth, 140, -1, 144, -1),
    StateField(OutfitModelScaleFactor, eKindInt, eBoth, 142, -1, 144, -1),
    StateField(OutfitModelShowShadow, eKindBool, eBoth, 142, 160, 144, 160),
    StateField(OutfitModelShadowTranslucency, eKindInt, eBoth, 142, 160, 144, 160),
    StateField(OutfitModelUseToonShading, eKindBool, eBoth, 142, -1, 144, -1),
    StateField(OutfitModelToonNuances, eKindInt, eBoth, 142, -1, 144, -1),
    StateField(OutfitModelShowOutline, eKindBool, eBoth, 142, -1, 144, -1),
    StateField(OutfitModelOutlineColor, eKindInt, eBoth, 142, -1, 144, -1),
    StateField(OutfitModelOutlineWidth, eKindInt, eBoth, 142, -1, 144, -1),
    Field(OutfitModelTextures, eKindVPath, 143, -1),
    StateField(OutfitAmbientLightColor, eKindInt, eBoth, 144, -1, 144, -1),
    StateField(OutfitModelShadowVisibility, eKindInt, eBoth, 160, -1, 160, -1),
    Field(OutfitWalkCycleCurve, eKindVFloat, 161, 162),
    Field(OutfitWalkCyclePoints, eKindVInt, 161, 162),
    Field(OutfitRandomMinTime, eKindInt, 163, -1),
    Field(OutfitRandomMaxTime, eKindInt, 163, -1),
    Field(OutfitModelShadow, eKindInt, 160, -1),
    Field(OutfitModelAmbientOcclusion, eKindInt, 160, -1),
    Field(OutfitSlideWalkAnimation, eKindBool, 168, -1),
};

// Directions are angles in degrees; each walk and standing list starts with
// one animation per side.
struct TDirectionAnimation {
  int direction;
  const char* name;
};
// The order here is the order in which the four animations are added to each list, so a new
// outfit's lists begin front, back, left, right.
constexpr TDirectionAnimation kDirectionAnimations[] = {{270, "front"}, {90, "back"}, {180, "left"}, {0, "right"}};

constexpr int kLightColor = 0x8E9999;         // red 153, green 153, blue 142 (0xBBGGRR)
constexpr int kAmbientLightColor = 0x667F7F;  // red 127, green 127, blue 102

// Adds one Animations child per entry under the given links field, setting its direction and
// naming it by side; each call adds four children.
void CreateDirectionAnimations(TKestrovane& project, const TObjectHandle& outfit, int field) {
  for (const TDirectionAnimation& entry : kDirectionAnimations) {
    TObjectHandle animation = project.CreateObject(eAnimations, outfit, field);
    animation.SetInt(AnimationDirection, entry.direction, kWriteNotifyOnChange);
    animation.SetName(TUtf8String(entry.name));
  }
}

// Writes only the fields of the current format; fields that have been retired, such as
// CameraDistance or ModelShowShadow, get no default here.
void InitOutfitDefaults(TKestrovaneObject* object) {
  TObjectHandle outfit(object);
  outfit.SetInt(OutfitCharacterSpeed, 350, kWriteNotifyOnChange);
  outfit.SetBool(OutfitSlideWalkAnimation, true, kWriteNotifyOnChange);
  if (TKestrovane* project = outfit.GetOwner()) {
    // Only with an owner project: then a new outfit carries eight animation children, four walk
    // and four standing, while an ownerless one carries none.
    CreateDirectionAnimations(*project, outfit, OutfitWalkAnimations);
    CreateDirectionAnimations(*project, outfit, OutfitStandingAnimations);
  }
  outfit.SetInt(OutfitCameraHeight, 0, kWriteNotifyOnChange);
  outfit.SetInt(OutfitCameraAngle, 0, kWriteNotifyOnChange);
  // All three light position coordinates start at the same 1.0.
  for (int field : {OutfitLightPosX, OutfitLightPosY, OutfitLightPosZ})
    outfit.SetFloat(field, 1.0f, kWriteNotifyOnChange);
  outfit.SetInt(OutfitLightColor, kLightColor, kWriteNotifyOnChange);
  outfit.SetInt(OutfitModelScaleFactor, 100, kWriteNotifyOnChange);
  // ShadowVisibility (from 160) receives a default, while the older shadow fields it replaced do
  // not.
  outfit.SetInt(OutfitModelShadowVisibility, 50, kWriteNotifyOnChange);
  outfit.SetInt(OutfitModelShadow, 2, kWriteNotifyOnChange);
  outfit.SetBool(OutfitModelUseToonShading, false, kWriteNotifyOnChange);
  outfit.SetInt(OutfitModelToonNuances, 3, kWriteNotifyOnChange);
  outfit.SetBool(OutfitModelShowOutline, false, kWriteNotifyOnChange);
  outfit.SetInt(OutfitModelOutlineColor, 0, kWriteNotifyOnChange);
  outfit.SetInt(OutfitModelOutlineWidth, 5, kWriteNotifyOnChange);
  outfit.SetInt(OutfitAmbientLightColor, kAmbientLightColor, kWriteNotifyOnChange);
  outfit.SetInt(OutfitModelAmbientOcclusion, 50, kWriteNotifyOnChange);
  // The minimum is kept below the maximum, 10000 against 30000.
  outfit.SetInt(OutfitRandomMinTime, 10000, kWriteNotifyOnChange);
  outfit.SetInt(OutfitRandomMaxTime, 30000, kWriteNotifyOnChange);
}

}  // namespace

// Only the object-default slot is filled; outfits have no state-default or third callback.
void BuildOutfitTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetOutfitTypeGroup(), requestedVersion, currentVersion, kOutfitFields,
                 {InitOutfitDefaults, nullptr, nullptr});
}
