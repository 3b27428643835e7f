// Schema of the Sprites table and the sprite accessor.
#include "kstables/sprite.h"

#include "datastruct/datagrp.h"
#include "kstables/schemas.h"

TTypeGroup& GetSpriteTypeGroup() {
  static TTypeGroup group(xmlname::Sprite, eSprites, eProject, -1, -1, -1, -1);
  return group;
}

namespace {

constexpr TFieldSpec kSpriteFields[] = {
    Field(xmlname::SpriteSprite, eKindSprite, 18, -1),
};

// TSprite::SetPosition changes the scale only for a value above 0.
constexpr float kKeepScale = -1.0f;

}  // namespace

void BuildSpriteTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetSpriteTypeGroup(), requestedVersion, currentVersion, kSpriteFields);
}

void TTSprite::SetPosition(TPoint position) {
  TSprite sprite(handle_.GetSprite(xmlname::SpriteSprite));
  sprite.SetPosition(position, kKeepScale);
  handle_.SetSprite(xmlname::SpriteSprite, sprite, kWriteNotifyOnChange);
}
