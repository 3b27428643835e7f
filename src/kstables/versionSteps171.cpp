// Project version steps below 115 to below 171: starting values of fields
// that later versions added, and conversions of old data (command
// arguments, point relations, shadows, key codes, per-language texts, click
// settings).
#include <string>

#include "baselib/clampToInt.h"
#include "baselib/log.h"
#include "datastruct/kestrovane.h"
#include "datastruct/table.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/versionSteps.h"

namespace versionsteps {

namespace {

using namespace xmlname;

// Fills in starting values for settings that later format versions added, and rewrites older data
// to match newer meanings. Each step touches either the game object, every object of one table
// (through ForEachObject), or the action parts of the listed command numbers (through
// ForEachActionPart). The step table at the end pairs each step with a version number and hands
// both to RunSteps. Steps that rewrite an earlier step's output, such as 122 and 123 on command
// 123, sit in that order in the table. Step 167 copies every text's language entries into the text
// itself before it empties the table those entries came from.
void StepBelow115(TKestrovaneGame& game, int) {
  ForEachObject(game, eCharacters, [](TObjectHandle& character) { character.SetInt(CharacterTint, -1, kQuiet); });
}

void StepBelow118(TKestrovaneGame& game, int) { game.GetGameObject().SetInt(GamePictureCacheSize, 40, kQuiet); }
void StepBelow119(TKestrovaneGame& game, int) { game.GetGameObject().SetInt(GameInterfaceComposedFiles, 0, kQuiet); }
void StepBelow121(TKestrovaneGame& game, int) { game.GetGameObject().SetInt(GameGameComposedFiles, 0, kQuiet); }

void StepBelow122(TKestrovaneGame& game, int) {
  // Any nonzero Int collapses to 2: for example, both 1 and 5 become 2, while 0 stays 0.
  ForEachActionPart(game, {123}, [](TObjectHandle& part) {
    if (part.GetInt(ActionPartInt) != 0) part.SetInt(ActionPartInt, 2, kQuiet);
  });
}

void StepBelow123(TKestrovaneGame& game, int) {
  // Only positive values shift up by one, so a 2 written by StepBelow122 becomes 3; 0 and negative
  // values stay as they are.
  ForEachActionPart(game, {123}, [](TObjectHandle& part) {
    const int value = part.GetInt(ActionPartInt);
    if (value > 0) part.SetInt(ActionPartInt, value + 1, kQuiet);
  });
}

void WarnInvalidCurrentObjectTest(const TKestrovane& project, const TObjectHandle& part) {
  // The action is taken as the part's parent and the holder as the action's parent, so the log
  // names the part, its action, and the object and table that hold it.
  TObjectHandle action = part.GetParent();
  TObjectHandle holder = action.GetParent();
  LOG_WARN(
      "IF_CURRENT_OBJECT action part (id: %d) of action '%s' (id: %d) contains invalid settings. Action is stored in "
      "'%s' (id %d, table: %s). Please correct this settings.",
      part.GetObjectId().GetObjectId(), action.GetName().ToWx().c_str(), action.GetObjectId().GetObjectId(),
      holder.GetName().ToWx().c_str(), holder.GetObjectId().GetObjectId(),
      project.GetTableNameSingular(holder.GetObjectId().GetTableId(), false).c_str());
}

// The current-object test's old (Int, AltInt) pair as one Int; -1 marks a
// pair that made no sense.
int CurrentObjectTestInt(int i, int a, bool& invalid) {
  // The flag is reset first, so callers may pass any value in and read only what this sets.
  invalid = false;
  const bool kindInA = a >= 1 && a <= 3;
  // Worked cases: (0,2) gives 3; (0,5) gives -1 and is invalid; (1,0) gives 0; (1,3) gives 4;
  // (2,1) gives -1 and is invalid; (2,0) gives 1; (7,x) gives 7.
  switch (i) {
    case 0: invalid = !kindInA; return kindInA ? a + 1 : -1;
    case 1: return kindInA ? a + 1 : 0;
    case 2: invalid = kindInA; return kindInA ? -1 : 1;
    default: return i;
  }
}

void StepBelow124(TKestrovaneGame& game, int) {
  // Invalid pairs are logged but still written, as -1. AltInt is always cleared because its
  // meaning has been folded into Int.
  ForEachActionPart(game, {103}, [&game](TObjectHandle& part) {
    bool invalid = false;
    const int value = CurrentObjectTestInt(part.GetInt(ActionPartInt), part.GetInt(ActionPartAltInt), invalid);
    if (invalid) WarnInvalidCurrentObjectTest(game, part);
    part.SetInt(ActionPartInt, value, kQuiet);
    part.SetInt(ActionPartAltInt, 0, kQuiet);
  });
}

void StepBelow127(TKestrovaneGame& game, int) {
  // Keeps only relations that point to points, dropping repeats and keeping the first occurrence's
  // order. For example, [A, B, A, a scene] becomes [A, B]. The duplicate check scans the kept
  // list, so its cost grows with the square of the list length.
  ForEachObject(game, ePoints, [](TObjectHandle& point) {
    TObjectList related;
    point.GetLinks(PointRelations, 0, related);
    TObjectList kept;
    for (const TObjectHandle& target : related) {
      if (!IsInTable(target, ePoints)) continue;
      bool seen = false;
      for (const TObjectHandle& earlier : kept) seen = seen || earlier == target;
      if (!seen) kept.push_back(target);
    }
    // The list is written back only when something was dropped, so untouched points are not
    // rewritten.
    if (kept.size() < related.size()) point.SetLinks(PointRelations, kept, false);
  });
}

void StepBelow129(TKestrovaneGame& game, int) { game.ValidateBeforeSave(false); }

void StepBelow131(TKestrovaneGame& game, int) {
  ForEachObject(game, eAnimations, [](TObjectHandle& animation) {
    // Only an animation whose name matches this exact text is deleted.
    if (animation.GetName().ToWx() == "<TempMirroredAnimation>") animation.Delete();
  });
}

void StepBelow134(TKestrovaneGame& game, int) { game.GetGameObject().SetBool(GameVideosEncrypted, true, kQuiet); }

void StepBelow135(TKestrovaneGame& game, int) {
  ForEachObject(game, eAnimations, [](TObjectHandle& animation) {
    TObjectList frames;
    // An animation without property frames is skipped before its sprite count is read.
    if (!animation.GetLinks(AnimationPropertyFrames, 0, frames)) return;
    const int spriteCount = animation.GetListSize(AnimationSprites);
    for (TObjectHandle& frame : frames) {
      const int index = frame.GetInt(AnimationFrameIndex);
      // Frames whose index lies outside 0 to spriteCount-1 are deleted. With 4 sprites, indices -1
      // and 4 go, while 0 to 3 stay.
      if (index < 0 || index >= spriteCount) frame.Delete();
    }
  });
}

void StepBelow137(TKestrovaneGame& game, int) { game.GetGameObject().SetInt(GameObjectTextOutput, 0, kQuiet); }

void StepBelow140(TKestrovaneGame& game, int) {
  ForEachObject(game, eOutfits, [](TObjectHandle& outfit) {
    outfit.SetInt(OutfitCameraHeight, 0, kNotify);
    outfit.SetInt(OutfitCameraAngle, 0, kNotify);
    for (int field : {OutfitLightPosX, OutfitLightPosY, OutfitLightPosZ}) outfit.SetFloat(field, 1.0f, kNotify);
    outfit.SetInt(OutfitLightColor, 0x99998E, kNotify);
  });
}

void StepBelow142(TKestrovaneGame& game, int) {
  ForEachObject(game, eOutfits, [](TObjectHandle& outfit) {
    outfit.SetInt(OutfitModelScaleFactor, 100, kNotify);
    outfit.SetBool(OutfitModelUseToonShading, false, kNotify);
    outfit.SetInt(OutfitModelToonNuances, 3, kNotify);
    outfit.SetBool(OutfitModelShowOutline, false, kNotify);
    outfit.SetInt(OutfitModelOutlineColor, 0, kNotify);
    outfit.SetInt(OutfitModelOutlineWidth, 20, kNotify);
  });
}

void StepBelow144(TKestrovaneGame& game, int) {
  ForEachObject(game, eOutfits,
                [](TObjectHandle& outfit) { outfit.SetInt(OutfitAmbientLightColor, 0x7F7F66, kQuiet); });
}

void StepBelow147(TKestrovaneGame& game, int) {
  TObjectHandle settings = game.GetGameObject();
  settings.SetInt(GamePreloadPicThreads, 3, kQuiet);
  settings.SetInt(GamePreloadedPicBufferSize, 16384, kQuiet);
  settings.SetInt(GamePicBufferSize, 120000, kQuiet);
}

void StepBelow149(TKestrovaneGame& game, int) {
  ForEachObject(game, eCharacters, [](TObjectHandle& character) {
    character.SetPoint(CharacterActionDestPosition, TPoint{-1, -1}, kQuiet);
  });
}

void StepBelow152(TKestrovaneGame& game, int) {
  ForEachObject(game, eParticles, [](TObjectHandle& particle) {
    // A stored float may lie outside the int range or be no number at all.
    particle.SetInt(ParticlePosX, ClampToInt(particle.GetFloat(ParticleXPos)), kQuiet);
    particle.SetInt(ParticlePosY, ClampToInt(particle.GetFloat(ParticleYPos)), kQuiet);
  });
}

void StepFrom151To153(TKestrovaneGame& game, int) {
  TObjectHandle settings = game.GetGameObject();
  // The combined count is the sum of the two older per-format counts, for example 10 + 6 gives 16.
  settings.SetInt(GamePreallocatedTextures,
                  settings.GetInt(GamePreallocatedTextures4Bpt) + settings.GetInt(GamePreallocatedTextures3Bpt),
                  kQuiet);
}

void StepBelow159(TKestrovaneGame& game, int) {
  // Only AltInt 2 changes, to 3; every other value of command 66 stays.
  ForEachActionPart(game, {66}, [](TObjectHandle& part) {
    if (part.GetInt(ActionPartAltInt) == 2) part.SetInt(ActionPartAltInt, 3, kQuiet);
  });
}

void StepBelow160(TKestrovaneGame& game, int storedVersion) {
  constexpr int kTranslucencyFrom = 143;
  ForEachObject(game, eOutfits, [storedVersion](TObjectHandle& outfit) {
    // Projects stored before 143 have no translucency value, so 0 is used and visibility becomes
    // 100.
    const int translucency = storedVersion >= kTranslucencyFrom ? outfit.GetInt(OutfitModelShadowTranslucency) : 0;
    // Visibility is 100 minus translucency for values 0 to 100, so 30 gives 70. Anything outside
    // that range, such as 120 or -5, becomes -1.
    const int visibility = translucency >= 0 && translucency <= 100 ? 100 - translucency : -1;
    outfit.SetInt(OutfitModelShadowVisibility, visibility, kNotify);
    outfit.SetInt(OutfitModelShadow, 2, kNotify);
    outfit.SetInt(OutfitModelAmbientOcclusion, 50, kNotify);
  });
}

void StepBelow163(TKestrovaneGame& game, int) {
  ForEachObject(game, eOutfits, [](TObjectHandle& outfit) {
    outfit.SetInt(OutfitRandomMinTime, 10000, kNotify);
    outfit.SetInt(OutfitRandomMaxTime, 30000, kNotify);
  });
}

void StepBelow164(TKestrovaneGame& game, int) { game.GetGameObject().SetInt(SpeakerSoundPanFactor, 8, kQuiet); }

// Old key codes of function and arrow keys in the numbering of today's
// keyboard events.
int TranslateKeyCode(int code) {
  // F1 to F12 are contiguous in both numberings, so one shift suffices: 282 + 0x3FFFFF20 gives
  // 0x4000003A.
  constexpr int kOldF1 = 282, kOldF12 = 293, kFunctionKeyShift = 0x3FFFFF20;
  if (code >= kOldF1 && code <= kOldF12) return code + kFunctionKeyShift;
  // The arrow keys are not contiguous in the new order, so each is mapped on its own. Any other
  // code, such as a letter, passes through unchanged.
  switch (code) {
    case 273: return 0x40000052;  // up
    case 274: return 0x40000051;  // down
    case 275: return 0x4000004F;  // right
    case 276: return 0x40000050;  // left
    default: return code;
  }
}

void StepBelow165(TKestrovaneGame& game, int) {
  TObjectList actions;
  // Only actions in the game object's action list are converted, and their execution type holds
  // the key code.
  game.GetGameObject().GetLinks(GameActions, 1, actions);
  for (TObjectHandle& action : actions)
    action.SetInt(ActionExecutionType, TranslateKeyCode(action.GetInt(ActionExecutionType)), kNotify);
}

void StepBelow167(TKestrovaneGame& game, int) {
  ForEachObject(game, eTexts, [](TObjectHandle& text) {
    TObjectList entries;
    text.GetLinks(TextAll, 0, entries);
    TVText languages;
    // Entries with neither words nor a sound path are skipped. A missing language link is stored
    // as -1.
    for (const TObjectHandle& entry : entries) {
      const TUtf8String& words = entry.GetStringRef(TextLanguageText);
      const TUtf8String sound(entry.GetPath(TextLanguageSound));
      if (!words.HasText() && !sound.HasText()) continue;
      TObjectHandle language = entry.GetLink(TextLanguageLanguage);
      languages.push_back({words, sound, language.IsNull() ? -1 : language.GetObjectId().GetObjectId()});
    }
    text.SetVText(TextTextLanguages, languages, kQuiet);
  });
  TTable* table = nullptr;
  // Emptied only after every text has copied its entries, since those entries are objects of this
  // table.
  if (game.GetTable(eTextLanguages, &table) && table) table->Clear();
}

void StepBelow168(TKestrovaneGame& game, int) {
  ForEachObject(game, eOutfits, [](TObjectHandle& outfit) { outfit.SetBool(OutfitSlideWalkAnimation, true, kNotify); });
}

// Click settings 3 and 4 run the game's own action; the others run none.
// Right-click settings 1 and 2 became an action of command 45.
void ConvertClickActions(TKestrovaneGame& game) {
  constexpr int kCommandRightClick = 45;
  static constexpr struct {
    int setting, action;
  } kClicks[] = {{GameLeftMouseClick, GameLeftClickAction},
                 {GameRightMouseClick, GameRightClickAction},
                 {GameLeftMouseDblClick, GameLeftDblClickAction},
                 {GameLeftMouseHold, GameLeftHoldAction},
                 {GameLeftMouseHolding, GameLeftHoldingAction}};
  TObjectHandle settings = game.GetGameObject();
  // Every click loses its action link unless its setting is 3 or 4. Only a right click set to 1 or
  // 2 then gets a fresh action whose single part runs command 45 with that setting as Int. For
  // example, right click 2 leads to a cleared link and a new part with Int 2.
  for (const auto& click : kClicks) {
    const int setting = settings.GetInt(click.setting);
    if (setting != 3 && setting != 4) settings.ClearLink(click.action, false);
    if (click.setting != GameRightMouseClick || (setting != 1 && setting != 2)) continue;
    TObjectHandle action = game.CreateObject(eActions, settings, GameRightClickAction);
    TObjectHandle part = game.CreateObject(eActionParts, action, ActionActionParts);
    part.SetInt(ActionPartCommand, kCommandRightClick, kQuiet);
    part.SetInt(ActionPartInt, setting, kQuiet);
  }
}

void StepBelow171(TKestrovaneGame& game, int) {
  ForEachObject(game, eFonts, [](TObjectHandle& font) {
    font.SetBool(FontTrueTypeFont, false, kQuiet);
    font.SetFloat(FontSize, 12.0f, kQuiet);
    font.SetFloat(FontBorderSize, 2.0f, kQuiet);
  });
  // Old command-45 parts are zeroed before ConvertClickActions creates its own command-45 parts,
  // so the new parts keep the click setting they are given.
  ForEachActionPart(game, {45}, [](TObjectHandle& part) { part.SetInt(ActionPartInt, 0, kQuiet); });
  ConvertClickActions(game);
  ForEachObject(game, eObjects, [](TObjectHandle& object) {
    // Only a linked object from the sprite table whose sprite path is empty is deleted; any other
    // link is left alone.
    TObjectHandle sprite = object.GetLink(ObjectSprite);
    if (IsInTable(sprite, eSprites) && sprite.GetSprite(SpriteSprite).IsPathEmpty())
      sprite.Delete();
  });
}

}  // namespace

void RunStepsBelow171(TKestrovaneGame& game, int storedVersion) {
  // The StepFrom151To153 entry carries 151 as a third value alongside 154; every other entry pairs
  // a step with one version.
  static constexpr TVersionStep kSteps[] = {
      {115, StepBelow115}, {118, StepBelow118}, {119, StepBelow119}, {121, StepBelow121}, {122, StepBelow122},
      {123, StepBelow123}, {124, StepBelow124}, {127, StepBelow127}, {129, StepBelow129}, {131, StepBelow131},
      {134, StepBelow134}, {135, StepBelow135}, {137, StepBelow137}, {140, StepBelow140}, {142, StepBelow142},
      {144, StepBelow144}, {147, StepBelow147}, {149, StepBelow149}, {152, StepBelow152}, {154, StepFrom151To153, 151},
      {159, StepBelow159}, {160, StepBelow160}, {163, StepBelow163}, {164, StepBelow164}, {165, StepBelow165},
      {167, StepBelow167}, {168, StepBelow168}, {171, StepBelow171}};
  RunSteps(game, storedVersion, kSteps);
}

}  // namespace versionsteps
