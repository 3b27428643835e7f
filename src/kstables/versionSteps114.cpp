// Project version steps below 111 to below 114: standing animations from
// walk animations, sprite offsets of scene animations as action parts,
// animation replay and centre settings, and the interface classes that
// replaced the interfaces characters owned.
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "datastruct/kestrovane.h"
#include "kstables/game.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/versionSteps.h"

namespace versionsteps {

namespace {

using namespace xmlname;

constexpr int kCommandSetPosition = 152;

bool HasStandingSprite(const TObjectHandle& animation) {
  return !animation.GetSprite(AnimationStandingSprite).IsPathEmpty();
}

// The first standing animation of that direction (the last one when last
// is set), or empty.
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

TInterfaceClasses CreateStandardClasses(TKestrovaneGame& game) {
  const TObjectList classes = CreateInterfaceClasses(game.GetGameObject());
  if (classes.size() < 5) return {};
  return {classes[0], classes[1], classes[4]};
}

// Where the references to the interfaces that characters owned, and to
// their buttons, conditions and values, go: to the copy, or to the child at
// the same 1-based place in the copy's list. An entry with an empty handle
// marks an old child whose copy has no such place; references to it stay.
// All moves are collected first and the project is scanned once, which
// gives what redirecting and deleting interface by interface would give.
class TInterfaceMoves {
 public:
  void Add(const TObjectHandle& original, const TObjectHandle& copy) {
    interfaces_[original.GetObjectId()] = copy;
    AddByPlace(buttons_, original, copy, InterfaceButtons);
    AddByPlace(conditions_, original, copy, InterfaceConditions);
    AddByPlace(values_, original, copy, InterfaceValues);
    originals_.push_back(original);
  }
  // The copy of an interface moved already, or null.
  const TObjectHandle* CopyOf(const TObjectHandle& face) const { return Find(interfaces_, face); }

  void RedirectReferences(TKestrovaneGame& game) const {
    ForEachActionPart(game, {56, 112, 90},
                      [this](TObjectHandle& part) { Redirect(interfaces_, part, ActionPartLink); });
    ForEachActionPart(game, {95, 45, 105}, [this](TObjectHandle& part) { Redirect(buttons_, part, ActionPartLink); });
    ForEachObject(game, eActions, [this](TObjectHandle& action) { Redirect(buttons_, action, ActionCommand); });
    ForEachObject(game, eInterfaces,
                  [this](TObjectHandle& face) { Redirect(buttons_, face, InterfaceStandardCommand); });
    ForEachObject(game, eActionParts, [this](TObjectHandle& part) {
      for (int field : {ActionPartLink, ActionPartAltLink})
        if (!Redirect(conditions_, part, field)) Redirect(values_, part, field);
    });
    ForEachObject(game, eObjects, [this](TObjectHandle& object) { Redirect(conditions_, object, ObjectCondition); });
    ForEachObject(game, eButtons, [this](TObjectHandle& button) {
      Redirect(conditions_, button, ButtonCondition);
      RegroupButtons(button);
    });
  }

  void DeleteOriginals() {
    for (TObjectHandle& original : originals_) original.Delete();
  }

 private:
  using TMoves = std::unordered_map<TObjectId, TObjectHandle>;

  static void AddByPlace(TMoves& moves, const TObjectHandle& original, const TObjectHandle& copy, int field) {
    TObjectList from, to;
    original.GetLinks(field, 1, from);
    copy.GetLinks(field, 1, to);
    for (size_t k = 0; k < from.size(); ++k) moves[from[k].GetObjectId()] = k < to.size() ? to[k] : TObjectHandle();
  }

  // The move of a linked object, or null when it is no moved object.
  static const TObjectHandle* Find(const TMoves& moves, const TObjectHandle& linked) {
    if (linked.IsNull()) return nullptr;
    auto found = moves.find(linked.GetObjectId());
    return found == moves.end() ? nullptr : &found->second;
  }

  // True when the field named a moved object, also when it stays.
  static bool Redirect(const TMoves& moves, TObjectHandle& holder, int field) {
    const TObjectHandle* move = Find(moves, holder.GetLink(field));
    if (!move) return false;
    if (!move->IsEmpty()) holder.AddLink(field, *move, false);
    return true;
  }

  // A group names each moved button by its copy, or drops it when the copy
  // has none; it is written back only when it named a moved button.
  void RegroupButtons(TObjectHandle& button) const {
    TObjectList group;
    if (!button.GetLinks(ButtonGroup, 1, group)) return;
    TObjectList regrouped;
    bool touched = false;
    for (const TObjectHandle& member : group) {
      const TObjectHandle* move = Find(buttons_, member);
      touched = touched || move;
      if (!move)
        regrouped.push_back(member);
      else if (!move->IsEmpty())
        regrouped.push_back(*move);
    }
    if (touched) button.SetLinks(ButtonGroup, regrouped, false);
  }

  TMoves interfaces_, buttons_, conditions_, values_;
  TObjectList originals_;
};

// The character's new interface list: interfaces it owned become copies in
// the game's interfaces; each gets the class of its place in the list.
TObjectList ClassifyCharacterInterfaces(TKestrovaneGame& game, const TObjectHandle& character,
                                        const TInterfaceClasses& classes, TInterfaceMoves& moves) {
  TObjectList interfaces;
  character.GetLinks(CharacterInterfaces, 1, interfaces);
  TObjectList kept;
  for (const TObjectHandle& original : interfaces) {
    // An interface that another character's list moved already keeps its
    // place here, as its copy, with the class that list gave it; the
    // interfaces after it keep the classes of their places.
    if (const TObjectHandle* copy = moves.CopyOf(original)) {
      kept.push_back(*copy);
      continue;
    }
    const bool owned = IsInTable(original.GetParent(), eCharacters);
    TObjectHandle face = owned ? game.CopyObject(original, game.GetGameObject(), GameInterfaces) : original;
    face.AddLink(InterfaceInterfaceClass, classes.ForPosition(static_cast<int>(kept.size()) + 1), false);
    kept.push_back(face);
    if (owned) moves.Add(original, face);
  }
  return kept;
}

void StepBelow114(TKestrovaneGame& game, int) {
  const TInterfaceClasses classes = CreateStandardClasses(game);
  TInterfaceMoves moves;
  std::vector<std::pair<TObjectHandle, TObjectList>> lists;
  ForEachObject(game, eCharacters, [&](TObjectHandle& character) {
    lists.emplace_back(character, ClassifyCharacterInterfaces(game, character, classes, moves));
  });
  moves.RedirectReferences(game);
  moves.DeleteOriginals();
  for (auto& [character, kept] : lists) character.SetLinks(CharacterInterfaces, kept, false);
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
