// The scene commands: scene and character changes (dropped with a trace
// warning while a scene change fades, and in a skipped cut-scene only noted
// in the skip context), placing characters, object fades, the fade effect,
// light map and brightness, scroll ranges, the way system, keeping objects
// across scene changes, scrolling, the scroll character, the quake and the
// snoop display.
#include "datastruct/datagrp.h"
#include "datastruct/kestrovane.h"
#include "graphicslib/paint_control.h"
#include "ksplayer/actions/actionCall.h"
#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/actions/parts/characterSceneCommands.h"
#include "ksplayer/characters/characterGame.h"
#include "ksplayer/gameControl.h"
#include "ksplayer/runningGame.h"
#include "ksplayer/scenes/sceneEvth.h"
#include "ksplayer/traceFlags.h"
#include "kstables/gameXmlNames.h"

using namespace xmlname;

namespace {

// A scene change is fading in or out.
bool IsSceneChangeFading() {
  const THScene* scene = RunningScene();
  return scene && scene->IsFading();
}

// The game's shown scene.
TObjectHandle ShownScene(const TActionCall& call) { return call.Game().GetLink(GameCurrentScene); }

TObjectHandle LinkOrShownScene(const TActionCall& call) {
  const TObjectHandle link = call.Link();
  return link.IsEmpty() ? ShownScene(call) : link;
}

// While a scene change fades, the four scene and character changes are
// dropped (not repeated later), with a trace warning naming the part.
bool DroppedWhileFading(TActionCall& call, const char* partName) {
  if (!IsSceneChangeFading()) return false;
  if (IsTracing(kTraceActions)) {
    const TObjectHandle action = call.Action().GetDataObject();
    KS_LOG(LOG_WARNING,
           "'%s' action part of action '%s' (data id: %d) was not executed because scene is currently faded.",
           partName, action.GetName().CStr(), action.GetObjectId().GetObjectId());
  }
  return true;
}

void ChangeScene(TActionCall& call) {
  if (DroppedWhileFading(call, "Change scene")) return;
  const TObjectHandle object = call.Link();
  THScene* scene = RunningScene();
  if (call.IsSkipping()) {
    if (TSkipContext* context = call.SkipContext()) context->scene = object.GetParent();
    if (scene) scene->SetCharacterToObject(call.AltLink(), object, call.AltInt());
  } else if (scene) {
    scene->ShowSceneOfObject(call.AltLink(), object, call.Int() != 0, call.AltInt());
  }
  call.Action().ClearSuspended();
}

void ShowScene(TActionCall& call) {
  if (DroppedWhileFading(call, "Show scene")) return;
  if (call.IsSkipping()) {
    if (TSkipContext* context = call.SkipContext()) context->scene = call.Link();
  } else if (THScene* scene = RunningScene()) {
    scene->ShowScene(call.Link(), call.Int() != 0);
  }
  call.Action().ClearSuspended();
}

// A menu shown here suspends this action too, and it stays so.
void ShowCharacter(TActionCall& call) {
  if (DroppedWhileFading(call, "Show character")) return;
  TGCharacter* character = CharacterOf(call.Link());
  const TObjectHandle shown = character ? character->GetHandle().GetLink(CharacterScene) : TObjectHandle();
  if (call.IsSkipping()) {
    if (TSkipContext* context = call.SkipContext()) context->scene = shown;
  } else if (THScene* scene = RunningScene()) {
    scene->ShowScene(shown, call.Int() != 0);
  }
}

void ChangeCharacter(TActionCall& call) {
  if (DroppedWhileFading(call, "Change character")) return;
  const TObjectHandle character = call.Link();
  if (call.IsSkipping()) {
    TSkipContext* context = call.SkipContext();
    if (!context) return;
    context->character = character;
    const TGCharacter* changed = CharacterOf(character);
    context->scene = changed ? changed->GetHandle().GetLink(CharacterScene) : TObjectHandle();
    return;
  }
  TGameControl* control = GetGameControl();
  // Not while somebody speaks or a dialog runs.
  if (!control || !control->NoTextOrDialog()) return;
  control->ChangeCharacter(character, call.Int() != 0, {});
}

void PlaceCharacterAtObject(TActionCall& call) {
  const TObjectHandle object = call.AltLink();
  const int direction = call.Int() == -1 ? object.GetInt(ObjectDirection) : call.Int();
  if (THScene* scene = RunningScene())
    scene->SetCharacterToObject(LinkOrCurrentCharacter(call.Link()), object, direction);
}

void PlaceCharacterAtPosition(TActionCall& call) {
  const TObjectHandle scene = call.AltLink();
  if (THScene* shown = RunningScene())
    shown->SetCharacterPosition(LinkOrCurrentCharacter(call.Link()), scene.IsEmpty() ? ShownScene(call) : scene,
                                {call.Int(), call.AltInt()});
}

void FadeObject(TActionCall& call) {
  TObjectHandle object = call.Link();
  const TObjectHandle value = call.AltLink();
  object.SetInt(ObjectTimeToDestVisibility, call.AltInt(), kWriteOnChange);
  object.SetInt(ObjectDestVisibility, value.IsEmpty() ? call.Int() : ReadValue(value), kWriteNotifyOnChange);
}

void SetFadeEffect(TActionCall& call) {
  TObjectHandle game = call.Game();
  game.SetInt(GameFadeEffect, call.Int(), kWriteNotifyOnChange);
  game.SetInt(GameFadeDelay, call.AltInt(), kWriteNotifyOnChange);
}

void SetLightMap(TActionCall& call) {
  LinkOrShownScene(call).SetPath(SceneLightMap, call.Path(), kWriteNotifyOnChange);
}

void SetBrightness(TActionCall& call) {
  LinkOrShownScene(call).SetInt(SceneBrightness, call.Int(), kWriteNotifyOnChange);
}

// From Int to AltInt, both included, on one axis of the scrollable area.
void SetScrollRange(TActionCall& call, bool horizontal) {
  TObjectHandle scene = LinkOrShownScene(call);
  TRect area = scene.GetRect(SceneScrollableArea);
  const auto length = static_cast<int32_t>(int64_t{call.AltInt()} - call.Int() + 1);
  (horizontal ? area.x : area.y) = call.Int();
  (horizontal ? area.width : area.height) = length;
  scene.SetRect(SceneScrollableArea, area, kWriteNotifyOnChange);
}

void SetHorizontalScrollRange(TActionCall& call) { SetScrollRange(call, true); }

void SetVerticalScrollRange(TActionCall& call) { SetScrollRange(call, false); }

void SetWaySystem(TActionCall& call) {
  const TObjectHandle waySystem = call.Link();
  waySystem.GetParent().AddLink(SceneCurrentWaySystem, waySystem, true);
}

// Kind 0 objects and characters, 1 objects, 2 characters keep their graphics
// for AltInt further scene changes.
void KeepObjects(TActionCall& call) {
  if (THScene* scene = RunningScene()) scene->KeepObjects(call.Int(), call.AltInt() + 1);
}

void ScrollToObject(TActionCall& call) {
  TGameControl* control = GetGameControl();
  const TPaintControl* scene = control ? control->GetScenePaintControl() : nullptr;
  const TSize view = scene ? scene->GetViewSize() : TSize{};
  const TPoint at = call.Link().GetPoint(ObjectPosition);
  call.Game().SetPoint(GameScrollToPoint, {at.x - (view.width >> 1), at.y - (view.height >> 1)}, kWriteNotify);
}

void ScrollToPoint(TActionCall& call) {
  call.Game().SetPoint(GameScrollToPoint, {call.Int(), call.AltInt()}, kWriteNotify);
}

void SetScrollCharacter(TActionCall& call) {
  TObjectHandle game = call.Game();
  game.SetBool(GameScrollCenterCharacter, call.Int() == 0, kWriteNotifyOnChange);
  game.AddLink(GameScrollCharacter, LinkOrCurrentCharacter(call.Link()), true);
}

void Quake(TActionCall& call) {
  TObjectHandle game = call.Game();
  if (call.Int() != 0) {
    game.SetBool(GameQuake, false, kWriteNotify);
    return;
  }
  // A force of 0 or less does not shake.
  if (call.AltInt() <= 0) return;
  game.SetInt(GameQuakeForce, call.AltInt(), kWriteOnChange);
  game.SetInt(GameQuakeSpeed, call.AltInt2(), kWriteOnChange);
  game.SetBool(GameQuake, true, kWriteNotify);
}

// Int 0 fades the snoop animations in (not in a skip), any other Int out.
void Snoop(TActionCall& call) {
  THScene* scene = RunningScene();
  if (!scene) return;
  if (call.Int() != 0)
    scene->ShowSnoopAnimations(false, call.AltInt());
  else if (!call.IsSkipping())
    scene->ShowSnoopAnimations(true, call.AltInt());
  scene->UpdateSnoopFade();
}

}  // namespace

void RegisterSceneCommands(TActionCommandGroupRegistrar& group) {
  group.Add(eCmdChangeScene, &ChangeScene);
  group.Add(eCmdShowScene, &ShowScene);
  group.Add(eCmdShowCharacter, &ShowCharacter);
  group.Add(eCmdChangeCharacter, &ChangeCharacter);
  group.Add(eCmdPlaceCharacterAtObject, &PlaceCharacterAtObject);
  group.Add(eCmdPlaceCharacterAtPosition, &PlaceCharacterAtPosition);
  group.Add(eCmdFadeObject, &FadeObject);
  group.Add(eCmdSetFadeEffect, &SetFadeEffect);
  group.Add(eCmdSetLightMap, &SetLightMap);
  group.Add(eCmdSetBrightness, &SetBrightness);
  group.Add(eCmdSetHorizontalScrollRange, &SetHorizontalScrollRange);
  group.Add(eCmdSetVerticalScrollRange, &SetVerticalScrollRange);
  group.Add(eCmdSetWaySystem, &SetWaySystem);
  group.Add(eCmdKeepObjects, &KeepObjects);
  group.Add(eCmdScrollToObject, &ScrollToObject);
  group.Add(eCmdScrollToPoint, &ScrollToPoint);
  group.Add(eCmdSetScrollCharacter, &SetScrollCharacter);
  group.Add(eCmdQuake, &Quake);
  group.Add(eCmdSnoop, &Snoop);
}
