// Project version steps below 111 to below 114: standing animations from
// walk animations, sprite offsets of scene animations as action parts,
// animation replay and centre settings, and the interface classes that
// replaced the interfaces characters owned.
#include <string>
#include <vector>

#include "datastruct/kestrovane.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/versionSteps.h"

namespace versionsteps {

namespace {

using namespace xmlname;

constexpr int kCommandSetPosition = 152;

bool HasStandingSprite(const TObjectHandle& animation) {
  return !animation.GetSprite(AnimationStandingSprite).IsPathEmpty();
}

// The last standing animation of that direction, or empty.
TObjectHandle StandingAnimationOf(const TObjectHandle& outfit, int direction, bool last) {
  TObjectList standing;
  outfit.GetLinks(OutfitStandingAnimations, 0, standing);
  TObjectHandle found;
  for (const TObjectHandle& animation : standing) {
    if (animation.GetInt(AnimationDirection) != direction) continue;
    found = animation;
    if (!last) break;
  }
  return found;
}

TObjectHandle CreateStandingAnimation(TKestrovaneGame& game, TObjectHandle& outfit, const TObjectHandle& walk,
                                      int direction) {
  TObjectHandle standing = game.CreateObject(eAnimations, outfit, OutfitStandingAnimations);
  standing.SetName(walk.GetName());
  standing.SetInt(AnimationDirection, direction, kQuiet);
  if (TKestrovaneObject* object = standing.Get()) object->SetOrder(direction);
  return standing;
}

void GiveOutfitStandingAnimations(TKestrovaneGame& game, TObjectHandle& outfit) {
  TObjectList walks;
  outfit.GetLinks(OutfitWalkAnimations, 0, walks);
  for (const TObjectHandle& walk : walks) {
    if (!HasStandingSprite(walk) || !walk.GetLink(AnimationMirror).IsNull()) continue;
    const int direction = walk.GetInt(AnimationDirection);
    if (!StandingAnimationOf(outfit, direction, false).IsNull()) continue;
    TObjectHandle standing = CreateStandingAnimation(game, outfit, walk, direction);
    standing.SetVSprite(AnimationSprites, TVSprite{walk.GetSprite(AnimationStandingSprite)}, kQuiet);
    standing.SetPoint(AnimationCenter, walk.GetPoint(AnimationCenter), kQuiet);
    standing.SetInt(AnimationNumberOfLoops, 0, kQuiet);
  }
  for (const TObjectHandle& walk : walks) {
    TObjectHandle mirrored = walk.GetLink(AnimationMirror);
    if (mirrored.IsNull() || !HasStandingSprite(mirrored)) continue;
    const int direction = walk.GetInt(AnimationDirection);
    if (!StandingAnimationOf(outfit, direction, false).IsNull()) continue;
    TObjectHandle source = StandingAnimationOf(outfit, mirrored.GetInt(AnimationDirection), true);
    if (source.IsNull()) continue;
    TObjectHandle standing = CreateStandingAnimation(game, outfit, walk, direction);
    standing.AddLink(AnimationMirror, source, false);
  }
  for (TObjectHandle walk : walks)
    if (walk.GetListSize(AnimationSprites) == 0 && walk.GetLink(AnimationMirror).IsNull()) walk.Delete();
}

bool IsPlacedSceneAnimation(const TObjectHandle& animation) {
  TObjectHandle parent = animation.GetParent();
  return (IsInTable(parent, eObjects) && IsInTable(parent.GetParent(), eScenes)) || IsInTable(parent, eButtons);
}

// The sprite offset of the last frame becomes a set-position action part
// that runs first when that frame shows.
void MoveLastSpriteOffsetIntoAction(TKestrovaneGame& game, TObjectHandle& animation) {
  if (!IsPlacedSceneAnimation(animation) || animation.GetBool(AnimationResetPosition) ||
      animation.GetInt(AnimationNumberOfLoops) == 1)
    return;
  TVSprite sprites;
  if (animation.GetVSprite(AnimationSprites, sprites) == 0 || sprites.empty()) return;
  const TPoint offset = sprites.back().GetPosition();
  if (offset == TPoint{}) return;
  const int lastIndex = static_cast<int>(sprites.size()) - 1;

  TObjectHandle frame;
  TObjectList frames;
  animation.GetLinks(AnimationPropertyFrames, 0, frames);
  for (const TObjectHandle& candidate : frames)
    if (candidate.GetInt(AnimationFrameIndex) == lastIndex) {
      frame = candidate;
      break;
    }
  if (frame.IsNull()) {
    frame = game.CreateObject(eAnimationFrames, animation, AnimationPropertyFrames);
    frame.SetInt(AnimationFrameIndex, lastIndex, kQuiet);
  }
  TObjectHandle action = frame.GetLink(AnimationFrameAction);
  if (action.IsNull()) action = game.CreateObject(eActions, frame, AnimationFrameAction);

  TObjectHandle part = game.CreateObject(eActionParts, action, ActionActionParts);
  part.SetInt(ActionPartCommand, kCommandSetPosition, kQuiet);
  part.SetInt(ActionPartInt, offset.x, kQuiet);
  part.SetInt(ActionPartAltInt, offset.y, kQuiet);
  part.SetInt(ActionPartAltInt2, 1, kQuiet);
  const int parts = action.GetListSize(ActionActionParts);
  for (int moves = 0; moves < parts && part.Move(0); ++moves) {
  }
}

void StepBelow111(TKestrovaneGame& game, int) {
  ForEachObject(game, eOutfits, [&game](TObjectHandle& outfit) { GiveOutfitStandingAnimations(game, outfit); });
  ForEachObject(game, eAnimations,
                [&game](TObjectHandle& animation) { MoveLastSpriteOffsetIntoAction(game, animation); });
  TObjectHandle settings = game.GetGameObject();
  const int drawActionText = settings.GetInt(GameDrawActionText);
  if (drawActionText < 0 || drawActionText > 2) settings.SetInt(GameDrawActionText, 0, kQuiet);
}

void StepBelow112(TKestrovaneGame& game, int) {
  ForEachObject(game, eAnimations, [](TObjectHandle& animation) {
    const int replay = animation.GetBool(AnimationRandomOrder)         ? 2
                       : animation.GetBool(AnimationOppositeDirection) ? 1
                                                                       : 0;
    animation.SetInt(AnimationReplay, replay, kQuiet);
  });
}

void StepBelow113(TKestrovaneGame& game, int) {
  ForEachObject(game, eAnimations, [](TObjectHandle& animation) {
    TObjectHandle parent = animation.GetParent();
    if (!IsInTable(parent, eOutfits) && !IsInTable(parent, eCursors))
      animation.SetPoint(AnimationCenter, TPoint{}, kQuiet);
  });
}

// The classes "MainInterface" (M), "Inventory" (N) and "Miscellaneous" (X)
// that the old interface numbers map to.
struct TInterfaceClasses {
  TObjectHandle main, inventory, miscellaneous;

  const TObjectHandle& ForPosition(int position) const {
    return position == 1 ? main : position == 2 ? inventory : miscellaneous;
  }
};

TInterfaceClasses CreateInterfaceClasses(TKestrovaneGame& game) {
  static constexpr const char* kNames[] = {"MainInterface", "Inventory", "SecondaryInterface", "OptionsInterface",
                                           "Miscellaneous"};
  TObjectHandle settings = game.GetGameObject();
  TObjectList classes;
  for (const char* name : kNames) {
    classes.push_back(game.CreateObject(eInterfaceClasses, settings, GameInterfaceClasses));
    classes.back().SetString(InterfaceClassName, name, kNotify);
  }
  return {classes[0], classes[1], classes[4]};
}

// The objects of two lists matched by position: a reference to the old
// list's k-th object becomes one to the new list's k-th.
struct TPositionMap {
  TObjectList from, to;

  TPositionMap(const TObjectHandle& original, const TObjectHandle& copy, int field) {
    original.GetLinks(field, 1, from);
    copy.GetLinks(field, 1, to);
  }
  // -1 when the object is none of the old list's.
  int PositionOf(const TObjectHandle& object) const {
    if (object.IsNull()) return -1;
    for (size_t k = 0; k < from.size(); ++k)
      if (from[k] == object) return static_cast<int>(k);
    return -1;
  }
  // Rewrites a link field that names an old object, when the copy has one at
  // the same place.
  bool Redirect(TObjectHandle& holder, int field) const {
    const int k = PositionOf(holder.GetLink(field));
    if (k < 0) return false;
    if (static_cast<size_t>(k) < to.size()) holder.AddLink(field, to[static_cast<size_t>(k)], false);
    return true;
  }
};

void RedirectButtonGroups(TKestrovaneGame& game, const TPositionMap& buttons) {
  ForEachObject(game, eButtons, [&buttons](TObjectHandle& button) {
    TObjectList group;
    if (!button.GetLinks(ButtonGroup, 1, group)) return;
    TObjectList regrouped;
    bool touched = false;
    for (const TObjectHandle& member : group) {
      const int k = buttons.PositionOf(member);
      if (k < 0) {
        regrouped.push_back(member);
        continue;
      }
      touched = true;
      if (static_cast<size_t>(k) < buttons.to.size()) regrouped.push_back(buttons.to[static_cast<size_t>(k)]);
    }
    if (touched) button.SetLinks(ButtonGroup, regrouped, false);
  });
}

// Every reference to the character's interface and its children moves to
// the copy in the game's interfaces.
void RedirectToCopy(TKestrovaneGame& game, const TObjectHandle& original, const TObjectHandle& copy) {
  const TPositionMap buttons(original, copy, InterfaceButtons);
  const TPositionMap conditions(original, copy, InterfaceConditions);
  const TPositionMap values(original, copy, InterfaceValues);

  ForEachActionPart(game, {56, 112, 90}, [&](TObjectHandle& part) {
    if (part.GetLink(ActionPartLink) == original) part.AddLink(ActionPartLink, copy, false);
  });
  ForEachActionPart(game, {95, 45, 105}, [&](TObjectHandle& part) { buttons.Redirect(part, ActionPartLink); });
  ForEachObject(game, eActions, [&](TObjectHandle& action) { buttons.Redirect(action, ActionCommand); });
  ForEachObject(game, eInterfaces, [&](TObjectHandle& face) { buttons.Redirect(face, InterfaceStandardCommand); });
  ForEachObject(game, eActionParts, [&](TObjectHandle& part) {
    for (int field : {ActionPartLink, ActionPartAltLink})
      if (!conditions.Redirect(part, field)) values.Redirect(part, field);
  });
  ForEachObject(game, eObjects, [&](TObjectHandle& object) { conditions.Redirect(object, ObjectCondition); });
  ForEachObject(game, eButtons, [&](TObjectHandle& button) { conditions.Redirect(button, ButtonCondition); });
  RedirectButtonGroups(game, buttons);
}

void MoveCharacterInterfaces(TKestrovaneGame& game, TObjectHandle& character, const TInterfaceClasses& classes) {
  TObjectList interfaces;
  character.GetLinks(CharacterInterfaces, 1, interfaces);
  TObjectList kept;
  for (size_t i = 0; i < interfaces.size(); ++i) {
    TObjectHandle original = interfaces[i];
    const bool owned = IsInTable(original.GetParent(), eCharacters);
    TObjectHandle face = owned ? game.CopyObject(original, game.GetGameObject(), GameInterfaces) : original;
    kept.push_back(face);
    face.AddLink(InterfaceInterfaceClass, classes.ForPosition(static_cast<int>(i) + 1), false);
    if (!owned) continue;
    RedirectToCopy(game, original, face);
    original.Delete();
  }
  character.SetLinks(CharacterInterfaces, kept, false);
}

void StepBelow114(TKestrovaneGame& game, int) {
  const TInterfaceClasses classes = CreateInterfaceClasses(game);
  ForEachObject(game, eCharacters,
                [&](TObjectHandle& character) { MoveCharacterInterfaces(game, character, classes); });
  ForEachActionPart(game, {90}, [](TObjectHandle& part) {
    part.ClearLink(ActionPartAltLink, false);
    part.SetInt(ActionPartInt, 0, kQuiet);
  });
  ForEachActionPart(game, {56, 112}, [&classes](TObjectHandle& part) {
    TObjectHandle face = part.GetLink(ActionPartLink);
    TObjectHandle interfaceClass;
    if (!face.IsNull()) {
      interfaceClass = face.GetLink(InterfaceInterfaceClass);
      if (interfaceClass.IsNull()) interfaceClass = classes.miscellaneous;
    } else {
      interfaceClass = classes.ForPosition(part.GetInt(ActionPartInt));
    }
    part.AddLink(ActionPartLink, interfaceClass, false);
    const bool isShow = part.GetInt(ActionPartCommand) == 112;
    const int altInt = part.GetInt(ActionPartAltInt);
    const int altInt2 = part.GetInt(ActionPartAltInt2);
    part.SetInt(ActionPartInt, altInt, kQuiet);
    part.SetInt(ActionPartAltInt, isShow ? altInt2 : 0, kQuiet);
    part.SetInt(ActionPartAltInt2, 0, kQuiet);
  });
}

}  // namespace

void RunStepsBelow114(TKestrovaneGame& game, int storedVersion) {
  static constexpr TVersionStep kSteps[] = {
      {111, StepBelow111}, {112, StepBelow112}, {113, StepBelow113}, {114, StepBelow114}};
  RunSteps(game, storedVersion, kSteps);
}

}  // namespace versionsteps
