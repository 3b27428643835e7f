// Animations: the model test and mirrored frames; stand-alone sprites moved.
#include "kstables/animation.h"

#include <gtest/gtest.h>

#include "datastruct/datagrp.h"
#include "datastruct/valuelists.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/sprite.h"
#include "kstables/tableIds.h"

namespace {

using namespace xmlname;

// The model is played only when the outfit owning the animation names a model file: an empty path
// or a bare folder such as "models/" doesn't count, while a name without an extension does.
// Animations owned by an object, and a null handle, never play it.
TEST(Animation, OnlyAnimationsOfAnOutfitWithAModelFilePlayTheModel) {
  TKestrovaneGame project;
  TObjectHandle outfit = project.CreateObject(eOutfits, TObjectHandle(), -1);
  TObjectHandle walk = project.CreateObject(eAnimations, outfit, OutfitTalkAnimations);
  struct TRow {
    const char* model;
    bool expected;
  };
  const TRow rows[] = {{"", false}, {"models/", false}, {"models/hero.x", true}, {"hero", true}};
  for (const TRow& row : rows) {
    outfit.SetPath(OutfitModel, row.model, kWriteNotify);
    EXPECT_EQ(IsModelAnimation(walk), row.expected) << row.model;
  }
  TObjectHandle object = project.CreateObject(eObjects, TObjectHandle(), -1);
  TObjectHandle objectAnimation = project.CreateObject(eAnimations, object, ObjectAnimation);
  EXPECT_FALSE(IsModelAnimation(objectAnimation));
  EXPECT_FALSE(IsModelAnimation(TObjectHandle()));
}

// On an empty list zero frames are read back afterwards; with frames, each one ends mirrored,
// including the one already mirrored, and their paths stay as they were.
TEST(Animation, SetSpritesMirroredMarksEveryFrame) {
  TKestrovaneGame project;
  TObjectHandle animation = project.CreateObject(eAnimations, TObjectHandle(), -1);
  TTAnimation mirrored(animation);
  mirrored.SetSpritesMirrored();
  TVSprite frames;
  EXPECT_EQ(animation.GetVSprite(AnimationSprites, frames), 0);

  frames = {TSprite("a.png"), TSprite("b.png")};
  frames[1].SetMirrored();
  animation.SetVSprite(AnimationSprites, frames, kWriteNotify);
  mirrored.SetSpritesMirrored();
  TVSprite stored;
  animation.GetVSprite(AnimationSprites, stored);
  ASSERT_EQ(stored.size(), 2u);
  for (const TSprite& frame : stored) EXPECT_TRUE(frame.IsMirrored());
  EXPECT_EQ(stored[0].GetPathString(), "a.png");
}

// Moving the sprite object replaces only its position; the scale of 50 and the file path set
// before are kept.
TEST(Sprite, SetPositionKeepsTheScale) {
  TKestrovaneGame project;
  TObjectHandle object = project.CreateObject(eSprites, TObjectHandle(), -1);
  TSprite sprite("door.png");
  sprite.SetPosition({3, 4}, 50.0f);
  object.SetSprite(SpriteSprite, sprite, kWriteNotify);
  TTSprite(object).SetPosition({30, 40});
  EXPECT_EQ(object.GetSprite(SpriteSprite).GetPosition(), (TPoint{30, 40}));
  EXPECT_EQ(object.GetSprite(SpriteSprite).GetScale(), 50.0f);
  EXPECT_EQ(object.GetSprite(SpriteSprite).GetPathString(), "door.png");
}

}  // namespace
