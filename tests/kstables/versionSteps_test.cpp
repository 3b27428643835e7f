// The version steps on one small hand-written project, stored in several
// versions: every field a step writes starts with a marker value, and a
// table says per step what it holds at 171 when the step ran and when it
// did not.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "datastruct/datagrp.h"
#include "datastruct/kestrovane.h"
#include "datastruct/typegrp.h"
#include "kstables/gameXmlNames.h"
#include "kstables/tableIds.h"
#include "updateTestProject.h"

namespace {

using namespace xmlname;

// Marker that every field a step writes starts with. A check that still reads 7, or 77 for two
// fields joined, shows that the step left the field alone.
constexpr int kMark = 7;
constexpr int kW = kWriteOnChange;

// True only when the handle is live, has a data group, and that group's type group declares the
// field. The helpers below use it so a project stored at, say, 99 only gets fields its version
// knows. The "101 left holding" row uses it to see the field is gone at 171.
bool Declares(const TObjectHandle& object, int field) {
  return object.Get() && object.Get()->GetDataGroup() && object.Get()->GetDataGroup()->GetTypeGroup()->Declares(field);
}

// Writes only what the stored version declares, as a file of that version
// could hold only those fields.
void SetInt(TObjectHandle object, int field, int value) {
  if (Declares(object, field)) object.SetInt(field, value, kW);
}
void SetBool(TObjectHandle object, int field, bool value) {
  if (Declares(object, field)) object.SetBool(field, value, kW);
}
void SetPoint(TObjectHandle object, int field, TPoint value) {
  if (Declares(object, field)) object.SetPoint(field, value, kW);
}

// Formats a point as "x,y", so 640,480 becomes "640,480" and point fields can be compared as
// strings in the table.
std::string Text(const TPoint& point) { return std::to_string(point.x) + "," + std::to_string(point.y); }

// Sprite from a file name at position (x, y). Positions reach the checks: o2.png at 5,7 shows up
// as the 5,7 in the step-111 action part.
TSprite SpriteAt(const char* file, int x, int y) {
  TSprite sprite{std::filesystem::path(file)};
  sprite.SetPosition(TPoint{x, y}, -1.0f);
  return sprite;
}

// Joins the AnimationDirection of every animation linked in the outfit field with commas, in the
// order GetLinks hands them over. A walk list stored from 111 to 128 reads "0,90,270" after the
// update, and an empty list reads "".
std::string Directions(const TObjectHandle& outfit, int field) {
  TObjectList animations;
  outfit.GetLinks(field, 1, animations);
  std::string text;
  for (const TObjectHandle& animation : animations)
    text += (text.empty() ? "" : ",") + std::to_string(animation.GetInt(AnimationDirection));
  return text;
}

// For each interface of the character, writes its class name, "@" and the table id of the
// interface's parent, so the step-114 row sees both the class assigned and where the interface now
// hangs. An interface without a class shows only "@" and the id, as the expected "@0,@0,@0" shows.
std::string ClassesOf(const TObjectHandle& character) {
  TObjectList interfaces;
  character.GetLinks(CharacterInterfaces, 1, interfaces);
  std::string text;
  for (const TObjectHandle& face : interfaces) {
    text += text.empty() ? "" : ",";
    text += face.GetLink(InterfaceInterfaceClass).GetString(InterfaceClassName) + "@" +
            std::to_string(face.GetParent().GetObjectId().GetTableId());
  }
  return text;
}

// First action part of an action as "command,Int,AltInt,AltInt2", or "none" when GetLinks reports
// no parts; front() is only reached after that check. The step-111 sprite offset part, for
// example, reads "152,5,7,1".
std::string FirstPart(const TObjectHandle& action) {
  TObjectList parts;
  if (!action.GetLinks(ActionActionParts, 1, parts)) return "none";
  const TObjectHandle& part = parts.front();
  return std::to_string(part.GetInt(ActionPartCommand)) + "," + std::to_string(part.GetInt(ActionPartInt)) + "," +
         std::to_string(part.GetInt(ActionPartAltInt)) + "," + std::to_string(part.GetInt(ActionPartAltInt2));
}

// Renders each entry of the text's language list as "[text|path|language]". With the entries
// BuildTexts writes, a project stored from 100 to 166 reads "[Hi<br>  \n||1][ |say.ogg|-1]".
std::string TextEntries(const TObjectHandle& text) {
  TVText entries;
  text.GetVText(TextTextLanguages, entries);
  std::string result;
  for (const TTextEntry& entry : entries)
    result += "[" + entry.text.ToWx() + "|" + entry.path.ToWx() + "|" + std::to_string(entry.language) + "]";
  return result;
}

// The small project: the objects each step looks at, with marker values.
struct TSmallProject {
  // Project created at the stored version given to the constructor; every handle below points into
  // it.
  TUpdateTestProject project;
  // Kept so the rows can read the objects after the update. An object a step deletes reads as a
  // null handle, which the 131 and 171 rows test with IsNull.
  TObjectHandle settings, hero, scene, sceneObject, item, itemUse, itemDrop, face, button, font, cursor, cursorAnim,
      dialogA, dialogC, partR3, askPart, askAction, text, language, outfit, sceneAnim, framesAnim, tempAnim, point,
      particle, keyF5, keyA, oldRightClick, emptySprite, keptSprite;
  // The hero's three own interfaces. The first links the font, which the step-107 row expects to
  // end up as the game's action text font.
  TObjectList ownInterfaces;

  // SetInt, SetBool and SetPoint skip fields the stored version does not declare. Direct handle
  // writes, such as the resolution, the about text and the font alphabet, happen at every version.
  explicit TSmallProject(int version) : project(version) {
    settings = project.Settings();
    // The every-load pass derives scroll distances from this resolution; 640x480 is one of the
    // cases the update tests pin down.
    settings.SetPoint(GameWindowResolution, TPoint{640, 480}, kW);
    hero = project.CreateInGame(eCharacters, GameCharacterLinks);
    hero.SetName(TUtf8String("Hero"));
    // Needed because the test updates with checks on, and a game with scenes but no first
    // character fails the update.
    settings.AddLink(GameFirstCharacter, hero, false);
    // Visibility, destination visibility, tint and action destination start at the marker. Steps
    // 100, 115 and 149 put in 100, -1 and -1,-1 when they run.
    SetInt(hero, CharacterVisibility, kMark);
    SetInt(hero, CharacterDestVisibility, kMark);
    SetInt(hero, CharacterTint, kMark);
    SetPoint(hero, CharacterActionDestPosition, TPoint{kMark, kMark});

    scene = project.CreateInGame(eScenes, GameSceneLinks);
    SetInt(scene, SceneBrightness, kMark);
    sceneObject = project.Create(eObjects, scene, SceneObjects);
    SetInt(sceneObject, ObjectVisibility, kMark);
    SetInt(sceneObject, ObjectDestVisibility, kMark);

    // Item with two actions of execution types 6 and 3; step 103 turns them into 17 and 20.
    item = project.Create(eObjects, scene, SceneObjects);
    SetBool(item, ObjectIsItem, true);
    itemUse = project.Create(eActions, item, ObjectActions);
    SetInt(itemUse, ActionExecutionType, 6);
    itemDrop = project.Create(eActions, item, ObjectActions);
    SetInt(itemDrop, ActionExecutionType, 3);

    face = project.CreateInGame(eInterfaces, GameInterfaces);
    // Step 100 makes the interface visible and reshuffles the button. The table expects type 8
    // (the value set as its action), command type 3 (the value set as its type) and the
    // current-character flag set.
    SetBool(face, InterfaceVisible, false);
    button = project.Create(eButtons, face, InterfaceButtons);
    SetInt(button, ButtonType, 3);
    SetInt(button, ButtonAction, 8);
    SetBool(button, ButtonUseOnOwnCharacter, true);
    SetInt(button, ButtonCommandType, kMark);

    // Four letter rectangles and a TrueType size of 20. Step 100 is expected to set the space
    // width to 4, and step 171 to clear the TrueType flag and leave size 12.
    font = project.CreateInGame(eFonts, GameFontLinks);
    font.SetString(FontAlphabet, "xyza", kW);
    font.SetVRect(FontLetters, {{0, 0, 1, 1}, {0, 0, 2, 1}, {0, 0, 3, 1}, {0, 0, 4, 1}}, kW);
    SetInt(font, FontSpaceWidth, kMark);
    SetBool(font, FontTrueTypeFont, true);
    // FontSize is a float, so it needs its own Declares guard; the helpers only cover ints, bools
    // and points.
    if (Declares(font, FontSize)) font.SetFloat(FontSize, 20.0f, kW);

    // Settings read by steps 100 to 171. The 4Bpt and 3Bpt counts 20 and 3 are what the 151..153
    // row expects to be added into 23.
    SetInt(settings, GameSceneComposedFiles, kMark);
    SetBool(settings, GameKeepCharacterSpritesDuringMenus, false);
    SetBool(settings, GameAutoHideInterfacesInMenu, false);
    SetInt(settings, GameDisableInteractionDuringAnim, kMark);
    // Left holding 3 reads 4 after step 101, stays 3 up to 170, and is no longer declared at 171.
    SetInt(settings, GameLeftMouseHolding, 3);
    // Mixes <br> and <br/>; step 100 rewrites the first into "a<br/>b<br/>".
    settings.SetString(GameAbout, "a<br>b<br/>", kW);
    SetInt(settings, GameDrawActionText, 5);
    SetInt(settings, GamePictureCacheSize, kMark);
    SetInt(settings, GameInterfaceComposedFiles, kMark);
    SetInt(settings, GameGameComposedFiles, kMark);
    SetBool(settings, GameVideosEncrypted, false);
    SetInt(settings, GameObjectTextOutput, kMark);
    SetInt(settings, GamePreloadPicThreads, kMark);
    SetInt(settings, SpeakerSoundPanFactor, kMark);
    SetInt(settings, GamePreallocatedTextures, kMark);
    SetInt(settings, GamePreallocatedTextures4Bpt, 20);
    SetInt(settings, GamePreallocatedTextures3Bpt, 3);

    cursor = project.CreateInGame(eCursors, GameCursors);
    // Hotspot 3,4 against an animation centre of 9,9: step 100 is expected to give the cursor
    // animation the centre 3,4 and zero loops.
    SetPoint(cursor, CursorHotspot, TPoint{3, 4});
    cursorAnim = project.Create(eAnimations, cursor, CursorActiveAnimation);
    SetPoint(cursorAnim, AnimationCenter, TPoint{9, 9});
    SetInt(cursorAnim, AnimationNumberOfLoops, kMark);

    // Order matters: the dialogs need the hero, and the animations need sceneObject and the font,
    // all made above.
    BuildDialogs();
    BuildTexts(version);
    BuildOutfit();
    BuildAnimations();

    point = project.Create(ePoints, project.Create(eWaySystems, scene, SceneWaySystems), WaySystemPoints);
    TObjectHandle other = project.Create(ePoints, point.GetParent(), WaySystemPoints);
    // Three relations, the same point twice and a scene object; the table expects one left when
    // step 127 runs.
    point.SetLinks(PointRelations, {other, other, sceneObject}, false);

    particle = project.Create(eParticles, project.CreateInGame(eParticleContainers, GameParticleContainerLinks),
                              ParticleContainerParticles);
    // Float position 12.7; step 152 is expected to write 12 into the int ParticlePosX, truncated
    // as the update tests pin down.
    if (Declares(particle, ParticleXPos)) particle.SetFloat(ParticleXPos, 12.7f, kW);
    SetInt(particle, ParticlePosX, kMark);

    keyF5 = project.CreateInGame(eActions, GameActions);
    // Game key actions 286 and 97; the table expects step 165 to change only the first, into
    // 1073741886.
    SetInt(keyF5, ActionExecutionType, 286);
    keyA = project.CreateInGame(eActions, GameActions);
    SetInt(keyA, ActionExecutionType, 97);
    // Right mouse click 2 next to an existing right-click action; step 171 links a new action
    // whose first part reads 45,2,0,0.
    SetInt(settings, GameRightMouseClick, 2);
    oldRightClick = project.CreateInGame(eActions, GameRightClickAction);

    // Sprite object with no sprite set, next to keptSprite, which holds a file; step 171 is
    // expected to delete only the empty one.
    emptySprite = project.Create(eSprites, sceneObject, ObjectSprite);
    TObjectHandle shown = project.Create(eObjects, scene, SceneObjects);
    keptSprite = project.Create(eSprites, shown, ObjectSprite);
    keptSprite.SetSprite(SpriteSprite, SpriteAt("shown.png", 0, 0), kW);
  }

  // Dialog A (of the hero) has two parts; the second leads to dialog B,
  // whose first part leads to dialog C with three parts.
  void BuildDialogs() {
    // Only C and r3 get names. Step 108 names dialogs and parts by their path: A's second part
    // leads to B and B's first part to C, so C becomes "2.1. " and its third part r3 "2.1.3. ".
    dialogA = project.Create(eDialogs, hero, CharacterDialogs);
    project.Create(eDialogParts, dialogA, DialogDialogParts);
    TObjectHandle a2 = project.Create(eDialogParts, dialogA, DialogDialogParts);
    TObjectHandle dialogB = project.Create(eDialogs, a2, DialogPartNextDialog);
    TObjectHandle b1 = project.Create(eDialogParts, dialogB, DialogDialogParts);
    dialogC = project.Create(eDialogs, b1, DialogPartNextDialog);
    dialogC.SetName(TUtf8String("C"));
    project.Create(eDialogParts, dialogC, DialogDialogParts);
    project.Create(eDialogParts, dialogC, DialogDialogParts);
    partR3 = project.Create(eDialogParts, dialogC, DialogDialogParts);
    partR3.SetName(TUtf8String("r3"));
    // Condition value and negate both true; step 100 is expected to clear the negate flag.
    SetBool(partR3, DialogPartConditionValue, true);
    SetBool(partR3, DialogPartConditionNegate, true);
    // Third part of A, owning its action through DialogPartAction. Step 104 moves the action to
    // DialogPartLinkedAction, names it "Ask" and sets execution type 5.
    askPart = project.Create(eDialogParts, dialogA, DialogDialogParts);
    askPart.SetName(TUtf8String("Ask"));
    askAction = project.Create(eActions, askPart, DialogPartAction);
    SetInt(askAction, ActionExecutionType, 0);
  }

  void BuildTexts(int version) {
    text = project.Create(eTexts, scene, SceneName);
    language = project.CreateInGame(eLanguages, GameLanguages);
    // With no TextAll list declared no entries are made; the 167 row then expects nothing but a
    // count of 0.
    if (!Declares(text, TextAll)) return;
    // A linked text with trailing whitespace, an empty entry, and a blank text with a sound. The
    // table expects the empty one dropped, the first trimmed to "Hi<br/>" below 100, and step 167
    // leaving no text-language objects.
    TObjectHandle first = project.Create(eTextLanguages, text, TextAll);
    first.SetString(TextLanguageText, "Hi<br>  \n", kW);
    first.AddLink(TextLanguageLanguage, language, false);
    project.Create(eTextLanguages, text, TextAll);
    TObjectHandle blank = project.Create(eTextLanguages, text, TextAll);
    blank.SetString(TextLanguageText, " ", kW);
    blank.SetPath(TextLanguageSound, "say.ogg", kW);
    (void)version;
  }

  // Walk animations for 90 (with a standing sprite), 270 (mirroring 90) and
  // 0 (nothing at all); a talk animation with frames out of range.
  void BuildOutfit() {
    outfit = project.Create(eOutfits, hero, CharacterOutfits);
    // Step 111 drops the empty walk0 and builds standing animations for 90 and 270. Step 129 sorts
    // walk animations by direction, so 111..128 reads "0,90,270", while 129 and later keep the
    // creation order "90,270,0".
    TObjectHandle walk90 = project.Create(eAnimations, outfit, OutfitWalkAnimations);
    walk90.SetInt(AnimationDirection, 90, kW);
    walk90.SetVSprite(AnimationSprites, {SpriteAt("w1.png", 0, 0)}, kW);
    if (Declares(walk90, AnimationStandingSprite))
      walk90.SetSprite(AnimationStandingSprite, SpriteAt("s.png", 0, 0), kW);
    TObjectHandle walk270 = project.Create(eAnimations, outfit, OutfitWalkAnimations);
    walk270.SetInt(AnimationDirection, 270, kW);
    walk270.AddLink(AnimationMirror, walk90, false);
    TObjectHandle walk0 = project.Create(eAnimations, outfit, OutfitWalkAnimations);
    walk0.SetInt(AnimationDirection, 0, kW);
    // Steps 140, 142 and 144 replace the marker with 0, 100 and 8355686; the random minimum time
    // becomes 10000 below 163.
    for (int field : {OutfitCameraHeight, OutfitModelScaleFactor, OutfitAmbientLightColor, OutfitRandomMinTime})
      SetInt(outfit, field, kMark);
    // With translucency 30 the visibility row expects 70 when stored from 143 to 159, 100 at 142
    // or below, and the marker from 160.
    SetInt(outfit, OutfitModelShadowTranslucency, 30);
    SetInt(outfit, OutfitModelShadowVisibility, kMark);
    SetBool(outfit, OutfitSlideWalkAnimation, false);

    framesAnim = project.Create(eAnimations, outfit, OutfitTalkAnimations);
    // Two sprites but frame indices 0, 5 and -1; step 135 keeps only the one in range, 0.
    framesAnim.SetVSprite(AnimationSprites, {SpriteAt("t1.png", 0, 0), SpriteAt("t2.png", 0, 0)}, kW);
    for (int index : {0, 5, -1})
      SetInt(project.Create(eAnimationFrames, framesAnim, AnimationPropertyFrames), AnimationFrameIndex, index);
  }

  void BuildAnimations() {
    sceneAnim = project.Create(eAnimations, sceneObject, ObjectAnimations);
    // Step 111 turns the offset of o2 (5,7) into frame 1 with an action part 152,5,7,1. Step 112
    // is expected to set the marked replay to 2, and step 113 the centre to 0,0.
    sceneAnim.SetVSprite(AnimationSprites, {SpriteAt("o1.png", 0, 0), SpriteAt("o2.png", 5, 7)}, kW);
    SetInt(sceneAnim, AnimationNumberOfLoops, 0);
    SetBool(sceneAnim, AnimationRandomOrder, true);
    SetInt(sceneAnim, AnimationReplay, kMark);
    SetPoint(sceneAnim, AnimationCenter, TPoint{9, 9});
    tempAnim = project.Create(eAnimations, sceneObject, ObjectAnimations);
    // With this name, step 131 is expected to delete the animation.
    tempAnim.SetName(TUtf8String("<TempMirroredAnimation>"));
    // Three own interfaces for step 114, which gives them MainInterface, Inventory and
    // Miscellaneous by place.
    for (int i = 0; i < 3; ++i) {
      TObjectHandle own = project.Create(eInterfaces, hero, CharacterInterfaces);
      SetInt(own, InterfaceActionTextFont, 0);
      ownInterfaces.push_back(own);
    }
    ownInterfaces.front().AddLink(InterfaceActionTextFont, font, false);
  }
};

// One row of the table: the step label, a reader that turns the updated project into a string, and
// the string expected for a stored version.
struct TStepCheck {
  const char* step;
  std::function<std::string(TSmallProject&)> actual;
  std::function<std::string(int version)> expected;
};

// The common expectation: ran below the threshold, notRan otherwise. Below(100, "100", "7") gives
// "100" for 99 and "7" for 105.
std::function<std::string(int)> Below(int threshold, std::string ran, std::string notRan) {
  return [=](int version) { return version < threshold ? ran : notRan; };
}

// Int field as text, so several fields can be concatenated: visibility 100 and 100 give "100100".
std::string Int(const TObjectHandle& object, int field) { return std::to_string(object.GetInt(field)); }

// Built once as a function-local static and reused for every stored version.
const std::vector<TStepCheck>& StepChecks() {
  static const std::vector<TStepCheck> checks = {
      {"100 character visibility",
       [](TSmallProject& p) { return Int(p.hero, CharacterVisibility) + Int(p.hero, CharacterDestVisibility); },
       Below(100, "100100", "77")},
      {"100 object visibility",
       [](TSmallProject& p) { return Int(p.sceneObject, ObjectVisibility) + Int(p.sceneObject, ObjectDestVisibility); },
       Below(100, "100100", "77")},
      {"100 scene brightness", [](TSmallProject& p) { return Int(p.scene, SceneBrightness); }, Below(100, "100", "7")},
      {"100 button command type", [](TSmallProject& p) { return Int(p.button, ButtonCommandType); },
       Below(100, "3", "7")},
      {"100 button type", [](TSmallProject& p) { return Int(p.button, ButtonType); }, Below(100, "8", "3")},
      {"100 button current character",
       [](TSmallProject& p) { return std::to_string(p.button.GetBool(ButtonUseOnCurrentCharacter)); },
       Below(100, "1", "0")},
      {"100 dialog condition negated",
       [](TSmallProject& p) { return std::to_string(p.partR3.GetBool(DialogPartConditionNegate)); },
       Below(100, "0", "1")},
      {"100 font space width", [](TSmallProject& p) { return Int(p.font, FontSpaceWidth); }, Below(100, "4", "7")},
      {"100 composed files", [](TSmallProject& p) { return Int(p.settings, GameSceneComposedFiles); },
       Below(100, "0", "7")},
      {"100 keep sprites and hide interfaces",
       [](TSmallProject& p) {
         return std::to_string(p.settings.GetBool(GameKeepCharacterSpritesDuringMenus)) +
                std::to_string(p.settings.GetBool(GameAutoHideInterfacesInMenu));
       },
       Below(100, "11", "00")},
      {"100 interface visible", [](TSmallProject& p) { return std::to_string(p.face.GetBool(InterfaceVisible)); },
       Below(100, "1", "0")},
      {"100 about text", [](TSmallProject& p) { return p.settings.GetString(GameAbout); },
       Below(100, "a<br/>b<br/>", "a<br>b<br/>")},
      {"100 cursor animation centre", [](TSmallProject& p) { return Text(p.cursorAnim.GetPoint(AnimationCenter)); },
       Below(100, "3,4", "9,9")},
      {"100 cursor animation loops", [](TSmallProject& p) { return Int(p.cursorAnim, AnimationNumberOfLoops); },
       Below(100, "0", "7")},
      {"101 interaction during animations",
       [](TSmallProject& p) { return Int(p.settings, GameDisableInteractionDuringAnim); }, Below(101, "0", "7")},
      {"101 left holding",
       [](TSmallProject& p) {
         // The field is not declared at 171, so the reader reports "gone" instead of reading it.
         return Declares(p.settings, GameLeftMouseHolding) ? Int(p.settings, GameLeftMouseHolding) : "gone";
       },
       [](int v) { return v < 101   ? "4"
                          : v < 171 ? "3"
                                    : "gone"; }},
      {"103 item actions",
       [](TSmallProject& p) {
         return Int(p.itemUse, ActionExecutionType) + "," + Int(p.itemDrop, ActionExecutionType);
       },
       Below(103, "17,20", "6,3")},
      {"104 dialog action",
       [](TSmallProject& p) {
         TObjectHandle kept;
         // Looked up by id, so a deleted action would leave kept null. The string ends with four
         // flags: linked action set, action still there, parented under the linked field, old
         // field empty.
         p.project.Game().GetObject(p.askAction.GetObjectId(), &kept, false);
         return p.askAction.GetName().ToWx() + "," + Int(p.askAction, ActionExecutionType) + "," +
                std::to_string(p.askPart.GetLink(DialogPartLinkedAction) == p.askAction) +
                std::to_string(!kept.IsNull()) + std::to_string(p.askAction.GetParentField() == DialogPartLinkedAction) +
                std::to_string(p.askPart.GetLink(DialogPartAction).IsNull());
       },
       Below(104, "Ask,5,1111", ",0,0100")},
      {"107 action text font",
       [](TSmallProject& p) { return std::to_string(p.settings.GetLink(GameActionTextFont) == p.font); },
       Below(107, "1", "0")},
      {"107 cursor individual pause",
       [](TSmallProject& p) { return std::to_string(p.cursorAnim.GetBool(AnimationUseIndividualPause)); },
       Below(107, "1", "0")},
      {"108 dialog part name", [](TSmallProject& p) { return p.partR3.GetName().ToWx(); }, Below(108, "2.1.3. ", "r3")},
      {"108 dialog name", [](TSmallProject& p) { return p.dialogC.GetName().ToWx(); }, Below(108, "2.1. ", "C")},
      {"111 standing animations", [](TSmallProject& p) { return Directions(p.outfit, OutfitStandingAnimations); },
       Below(111, "90,270", "")},
      {"111 walk animations",
       [](TSmallProject& p) { return std::to_string(p.outfit.GetListSize(OutfitWalkAnimations)); },
       Below(111, "2", "3")},
      {"111 sprite offset action",
       [](TSmallProject& p) {
         TObjectList frames;
         // A project stored at 111 or later has no frames here, giving "none".
         p.sceneAnim.GetLinks(AnimationPropertyFrames, 1, frames);
         return frames.empty() ? std::string("none")
                               : Int(frames.front(), AnimationFrameIndex) + ":" +
                                     FirstPart(frames.front().GetLink(AnimationFrameAction));
       },
       Below(111, "1:152,5,7,1", "none")},
      {"111 draw action text", [](TSmallProject& p) { return Int(p.settings, GameDrawActionText); },
       Below(111, "0", "5")},
      {"112 replay", [](TSmallProject& p) { return Int(p.sceneAnim, AnimationReplay); }, Below(112, "2", "7")},
      {"113 centre of scene animations", [](TSmallProject& p) { return Text(p.sceneAnim.GetPoint(AnimationCenter)); },
       Below(113, "0,0", "9,9")},
      {"114 interface classes",
       [](TSmallProject& p) { return std::to_string(p.settings.GetListSize(GameInterfaceClasses)); },
       Below(114, "5", "0")},
      {"114 character interfaces", [](TSmallProject& p) { return ClassesOf(p.hero); },
       Below(114, "MainInterface@-1,Inventory@-1,Miscellaneous@-1", "@0,@0,@0")},
      {"115 tint", [](TSmallProject& p) { return Int(p.hero, CharacterTint); }, Below(115, "-1", "7")},
      {"118..121 settings",
       [](TSmallProject& p) {
         return Int(p.settings, GamePictureCacheSize) + Int(p.settings, GameInterfaceComposedFiles) +
                Int(p.settings, GameGameComposedFiles);
       },
       [](int v) { return std::string(v < 118 ? "40" : "7") + (v < 119 ? "0" : "7") + (v < 121 ? "0" : "7"); }},
      {"127 point relations", [](TSmallProject& p) { return std::to_string(p.point.GetListSize(PointRelations)); },
       Below(127, "1", "3")},
      {"129 outfit walk orders", [](TSmallProject& p) { return Directions(p.outfit, OutfitWalkAnimations); },
       [](int v) { return v < 111   ? "90,270"
                          : v < 129 ? "0,90,270"
                                    : "90,270,0"; }},
      {"131 temporary animation", [](TSmallProject& p) { return std::to_string(p.tempAnim.IsNull()); },
       Below(131, "1", "0")},
      {"134 videos encrypted", [](TSmallProject& p) { return std::to_string(p.settings.GetBool(GameVideosEncrypted)); },
       Below(134, "1", "0")},
      {"135 frames in range",
       [](TSmallProject& p) {
         TObjectList frames;
         p.framesAnim.GetLinks(AnimationPropertyFrames, 1, frames);
         std::string t;
         // Frame indices in list order, each followed by ";".
         for (auto& f : frames) t += Int(f, AnimationFrameIndex) + ";";
         return t;
       },
       Below(135, "0;", "0;5;-1;")},
      {"137 object text output", [](TSmallProject& p) { return Int(p.settings, GameObjectTextOutput); },
       Below(137, "0", "7")},
      {"140..144 outfit",
       [](TSmallProject& p) {
         return Int(p.outfit, OutfitCameraHeight) + "," + Int(p.outfit, OutfitModelScaleFactor) + "," +
                Int(p.outfit, OutfitAmbientLightColor);
       },
       [](int v) {
         // Stored at 113 this gives "0,100,8355686", and stored at 150 "7,7,7".
         return std::string(v < 140 ? "0" : "7") + "," + (v < 142 ? "100" : "7") + "," + (v < 144 ? "8355686" : "7");
       }},
      {"147 preload threads", [](TSmallProject& p) { return Int(p.settings, GamePreloadPicThreads); },
       Below(147, "3", "7")},
      {"149 action destination", [](TSmallProject& p) { return Text(p.hero.GetPoint(CharacterActionDestPosition)); },
       Below(149, "-1,-1", "7,7")},
      {"152 particle position", [](TSmallProject& p) { return Int(p.particle, ParticlePosX); }, Below(152, "12", "7")},
      {"151..153 preallocated textures", [](TSmallProject& p) { return Int(p.settings, GamePreallocatedTextures); },
       [](int v) { return v >= 151 && v <= 153 ? "23" : "7"; }},
      {"160 shadow visibility", [](TSmallProject& p) { return Int(p.outfit, OutfitModelShadowVisibility); },
       [](int v) { return v >= 160  ? "7"
                          : v > 142 ? "70"
                                    : "100"; }},
      {"163 random times", [](TSmallProject& p) { return Int(p.outfit, OutfitRandomMinTime); },
       Below(163, "10000", "7")},
      {"164 speaker pan", [](TSmallProject& p) { return Int(p.settings, SpeakerSoundPanFactor); },
       Below(164, "8", "7")},
      {"165 key codes",
       [](TSmallProject& p) { return Int(p.keyF5, ActionExecutionType) + "," + Int(p.keyA, ActionExecutionType); },
       Below(165, "1073741886,97", "286,97")},
      {"167 text languages",
       [](TSmallProject& p) {
         // Appends the game's count of text-language objects, which is 0 once step 167 has moved
         // the entries into the text.
         return TextEntries(p.text) + std::to_string(p.project.Game().GetObjectCount(eTextLanguages));
       },
       [](int v) {
         return v < 100 ? "[Hi<br/>||1][ |say.ogg|-1]0" : v < 167 ? "[Hi<br>  \n||1][ |say.ogg|-1]0" : "0";
       }},
      {"168 slide walk", [](TSmallProject& p) { return std::to_string(p.outfit.GetBool(OutfitSlideWalkAnimation)); },
       Below(168, "1", "0")},
      {"171 fonts",
       [](TSmallProject& p) {
         // The float size is cast to int so 12.0 and 20.0 read "12" and "20".
         return std::to_string(p.font.GetBool(FontTrueTypeFont)) + "," +
                std::to_string(static_cast<int>(p.font.GetFloat(FontSize)));
       },
       Below(171, "0,12", "1,20")},
      {"171 right click",
       [](TSmallProject& p) {
         TObjectHandle action = p.settings.GetLink(GameRightClickAction);
         // Still linking the old action means the step did not run.
         return action == p.oldRightClick ? std::string("old") : FirstPart(action);
       },
       Below(171, "45,2,0,0", "old")},
      {"171 empty sprites",
       [](TSmallProject& p) { return std::to_string(p.emptySprite.IsNull()) + std::to_string(p.keptSprite.IsNull()); },
       Below(171, "10", "00")},
  };
  return checks;
}

TEST(VersionSteps, ASmallProjectComesOutAt171WithEachStepsValues) {
  // Versions on both sides of many thresholds; 171 runs no step, so most rows read their notRan
  // value.
  for (int version : {99, 105, 110, 113, 150, 152, 170, 171}) {
    TSmallProject project(version);
    // Updated at the same version the project was built at. ASSERT ends the test on failure, since
    // the rows would read meaningless values.
    ASSERT_TRUE(project.project.Game().UpdateVersion(version, false)) << version;
    for (const TStepCheck& check : StepChecks())
      EXPECT_EQ(check.actual(project), check.expected(version))
          << "stored version " << version << ", step " << check.step;
  }
}

}  // namespace
