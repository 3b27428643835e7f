// Project version steps below 100 to below 110: action-part command
// renumbering and the settings that version 100 introduced.
#include <string>

#include "datastruct/kestrovane.h"
#include "kstables/dialogPart.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/versionSteps.h"

namespace versionsteps {

namespace {

using namespace xmlname;

// Upgrades a project stored before version 110, with one step for each version threshold from 100
// to 110. The steps work on table snapshots and write quietly unless they name the notifying mode.
// Most command changes are row tables passed to RenumberCommands; the other steps edit links,
// names and settings directly. RunStepsBelow110 runs the steps in rising threshold order, so each
// one sees the results of those before it.
constexpr int kDefaultSpaceWidth = 10;

// A null target empties the field instead of being linked.
void SetLinkQuiet(TObjectHandle& object, int field, const TObjectHandle& target) {
  if (target.IsNull())
    object.ClearLink(field, false);
  else
    object.AddLink(field, target, false);
}

// Index of the first "a" counted in characters, 0 when there is none.
int FirstLetterAIndex(const std::string& alphabet) {
  // E.g. in "xyéa", x, y and é count once each and é's second byte not at all, so "a" is at 3. No
  // "a" and an "a" at the start both give 0.
  int index = 0;
  for (unsigned char byte : alphabet) {
    if (byte == 'a') return index;
    if ((byte & 0xC0) != 0x80) ++index;
  }
  return 0;
}

std::string TrimTrailingBlanks(const std::string& text) {
  // Stops at one character, so a text of blanks only keeps its first byte: " \n" becomes " " and
  // "ab \n" becomes "ab".
  size_t end = text.size();
  while (end > 1 && (text[end - 1] == ' ' || text[end - 1] == '\n')) --end;
  return text.substr(0, end);
}

void StepBelow100(TKestrovaneGame& game, int) {
  ForEachObject(game, eCharacters, [](TObjectHandle& character) {
    character.SetInt(CharacterVisibility, 100, kQuiet);
    character.SetInt(CharacterDestVisibility, 100, kQuiet);
  });
  ForEachObject(game, eObjects, [](TObjectHandle& object) {
    object.SetInt(ObjectVisibility, 100, kQuiet);
    object.SetInt(ObjectDestVisibility, 100, kQuiet);
  });
  ForEachObject(game, eScenes, [](TObjectHandle& scene) { scene.SetInt(SceneBrightness, 100, kQuiet); });
  ForEachObject(game, eButtons, [](TObjectHandle& button) {
    // CommandType takes Type before Type is overwritten by Action; the order of these two lines
    // carries the old value across.
    button.SetInt(ButtonCommandType, button.GetInt(ButtonType), kQuiet);
    button.SetInt(ButtonType, button.GetInt(ButtonAction), kQuiet);
    button.SetBool(ButtonUseOnCurrentCharacter, button.GetBool(ButtonUseOnOwnCharacter), kQuiet);
  });
  ForEachObject(game, eDialogParts, [](TObjectHandle& part) {
    // The negate flag is the inverse of the old value flag.
    part.SetBool(DialogPartConditionNegate, !part.GetBool(DialogPartConditionValue), kQuiet);
  });

  // Command 11 becomes 59 with its integers kept.
  static constexpr TCommandRow kRows[] = {{11, 59}};
  RenumberCommands(game, kRows);
  ForEachActionPart(game, {31, 50, 81, 97, 119}, [](TObjectHandle& part) {
    // Both links are read before either is written, so the two are swapped; a null one empties the
    // other field.
    TObjectHandle link = part.GetLink(ActionPartLink);
    TObjectHandle altLink = part.GetLink(ActionPartAltLink);
    SetLinkQuiet(part, ActionPartLink, altLink);
    SetLinkQuiet(part, ActionPartAltLink, link);
  });
  ForEachActionPart(game, {80}, [](TObjectHandle& part) {
    // Command 80 keeps only its old alt link, moved into the main field.
    SetLinkQuiet(part, ActionPartLink, part.GetLink(ActionPartAltLink));
    part.ClearLink(ActionPartAltLink, false);
  });

  ForEachObject(game, eFonts, [](TObjectHandle& font) {
    TVRect letters;
    font.GetVRect(FontLetters, letters);
    const size_t index = static_cast<size_t>(FirstLetterAIndex(font.GetString(FontAlphabet)));
    // The space is as wide as the letter rectangle of the first "a", or 10 when the rectangle list
    // has no such index.
    font.SetInt(FontSpaceWidth, index < letters.size() ? letters[index].width : kDefaultSpaceWidth, kQuiet);
  });

  TObjectHandle settings = game.GetGameObject();
  for (int field : {GameSceneComposedFiles, GameCharacterComposedFiles, GameMovieComposedFiles})
    settings.SetInt(field, 0, kQuiet);
  settings.SetBool(GameKeepCharacterSpritesDuringMenus, true, kQuiet);
  ForEachObject(game, eInterfaces, [](TObjectHandle& face) { face.SetBool(InterfaceVisible, true, kQuiet); });
  settings.SetBool(GameAutoHideInterfacesInMenu, true, kQuiet);
  settings.SetInt(GameDisableInteractionDuringAnim, 1, kNotify);
  settings.SetString(GameAbout, ReplaceLineBreakTags(settings.GetString(GameAbout)), kNotify);

  ForEachObject(game, eTextLanguages, [](TObjectHandle& entry) {
    const std::string text = entry.GetString(TextLanguageText);
    // Empty texts are left alone; the others get "<br/>" tags and then lose trailing spaces and
    // newlines.
    if (!text.empty()) entry.SetString(TextLanguageText, TrimTrailingBlanks(ReplaceLineBreakTags(text)), kNotify);
  });

  ForEachObject(game, eCursors, [](TObjectHandle& cursor) {
    // The cursor's hotspot becomes the center of both its animations, which also get 0 loops; a
    // missing animation is skipped.
    const TPoint hotspot = cursor.GetPoint(CursorHotspot);
    for (int field : {CursorActiveAnimation, CursorInactiveAnimation}) {
      TObjectHandle animation = cursor.GetLink(field);
      if (animation.IsNull()) continue;
      animation.SetPoint(AnimationCenter, hotspot, kNotify);
      animation.SetInt(AnimationNumberOfLoops, 0, kNotify);
    }
  });
}

void StepBelow101(TKestrovaneGame& game, int) {
  // Pairs of old commands merge into one command and Int tells them apart: 1 and 2 both become
  // 139, with Int 1 and 0.
  static constexpr TCommandRow kRows[] = {
      {1, 139, Set(1)},
      {2, 139, Set(0)},
      {3, 140, Set(1)},
      {4, 140, Set(0)},
  };
  RenumberCommands(game, kRows);
  TObjectHandle settings = game.GetGameObject();
  settings.SetInt(GameDisableInteractionDuringAnim, 0, kQuiet);
  // Only the holding value 3 changes; any other is kept.
  if (settings.GetInt(GameLeftMouseHolding) == 3) settings.SetInt(GameLeftMouseHolding, 4, kQuiet);
}

void StepBelow102(TKestrovaneGame& game, int) {
  static constexpr TCommandRow kRows[] = {
      {31, 31, Set(0)},
      {97, 31, Set(0)},
      {47, 47, kKeep, kKeep, Set(0)},
      {96, 47, kKeep, kKeep, Set(0)},
  };
  RenumberCommands(game, kRows);
}

void StepBelow103(TKestrovaneGame& game, int) {
  ForEachObject(game, eObjects, [](TObjectHandle& object) {
    // Only actions of item objects change type: 6 becomes 17 and 3 becomes 20. Both tests read the
    // type from before the writes.
    if (!object.GetBool(ObjectIsItem)) return;
    TObjectList actions;
    object.GetLinks(ObjectActions, 0, actions);
    for (TObjectHandle& action : actions) {
      const int type = action.GetInt(ActionExecutionType);
      if (type == 6) action.SetInt(ActionExecutionType, 17, kQuiet);
      if (type == 3) action.SetInt(ActionExecutionType, 20, kQuiet);
    }
  });
}

void StepBelow104(TKestrovaneGame& game, int) {
  ForEachObject(game, eDialogParts, [](TObjectHandle& part) {
    TObjectHandle action = part.GetLink(DialogPartAction);
    if (action.IsNull()) return;
    action.SetName(part.GetName());
    action.SetInt(ActionExecutionType, 5, kQuiet);
    // The action moves to the new field and the old one is emptied, so the
    // part holds it once. An owned action keeps its owner: emptying its
    // owning link the ordinary way would delete it.
    if (!part.MoveOwnedChild(DialogPartAction, DialogPartLinkedAction)) {
      part.AddLink(DialogPartLinkedAction, action, false);
      part.ClearLink(DialogPartAction, false);
    }
  });
}

void StepBelow105(TKestrovaneGame& game, int) {
  // {104, 30} only renumbers; 120 becomes 47 with AltInt2 1 and its other integers kept.
  static constexpr TCommandRow kRows[] = {
      {119, 31, Set(1)},        {120, 47, kKeep, kKeep, Set(1)},
      {118, 19, kKeep, Set(1)}, {104, 30},
      {41, 141, Set(1)},        {42, 141, Set(0)},
      {43, 142, Set(1)},        {44, 142, Set(0)},
  };
  RenumberCommands(game, kRows);
}

void StepBelow106(TKestrovaneGame& game, int) {
  // Each part is rewritten by at most one row, chosen by its command before this step. The last
  // two rows act on parts already at 141 or 142, such as those made from 41 in StepBelow105 with
  // Int 1, which now get Int 0.
  static constexpr TCommandRow kRows[] = {{108, 143, Set(0), kI, kA},
                                          {109, 143, Set(1), kI, kA},
                                          {67, 144, Set(0)},
                                          {68, 144, Set(1)},
                                          {65, 145, Set(0), kI, kA},
                                          {64, 145, Set(1), kI, kA},
                                          {36, 146, Set(0), kI},
                                          {35, 146, Set(1), kI},
                                          {74, 147, Set(0), kI, kA},
                                          {75, 147, Set(1), kI, kA},
                                          {76, 147, Set(2), kI, kA},
                                          {15, 148, Set(0)},
                                          {93, 148, Set(1)},
                                          {128, 149, Set(0)},
                                          {129, 149, Set(1)},
                                          {17, 150, Set(0), kI},
                                          {18, 150, Set(1), kI},
                                          {23, 23, Set(0)},
                                          {101, 23, Set(1)},
                                          {71, 71, kKeep, kKeep, Set(0)},
                                          {102, 71, kKeep, kKeep, Set(1)},
                                          {19, 19, Set(0), kI, kA},
                                          {20, 19, Set(1), Set(0), Set(0)},
                                          {21, 19, Set(1), Set(0), Set(0)},
                                          {62, 151, Set(0)},
                                          {63, 151, Set(1)},
                                          {141, 141, kNotI},
                                          {142, 142, kNotI}};
  RenumberCommands(game, kRows);
}

void StepBelow107(TKestrovaneGame& game, int) {
  TObjectHandle settings = game.GetGameObject();
  TObjectList interfaces;
  // The action-text font comes from the first interface of the game's first character, and is set
  // only when that lookup succeeds.
  if (settings.GetLink(GameFirstCharacter).GetLinks(CharacterInterfaces, 1, interfaces))
    SetLinkQuiet(settings, GameActionTextFont, interfaces.front().GetLink(InterfaceActionTextFont));

  static constexpr TCommandRow kRows[] = {
      {56, 56, kA, kFlipI},
      {112, 112, kA2, kI, kA},
  };
  // In row 56, Int takes the old AltInt and AltInt the flipped old Int, so I 0 and A 7 become I 7
  // and A 1. Row 112 rotates the three integers.
  RenumberCommands(game, kRows);

  ForEachObject(game, eCursors, [](TObjectHandle& cursor) {
    for (int field : {CursorActiveAnimation, CursorInactiveAnimation})
      cursor.GetLink(field).SetBool(AnimationUseIndividualPause, true, kQuiet);
  });
}

void StepBelow108(TKestrovaneGame& game, int) {
  // Parts are renamed first, so the dialogs that hang under a part copy its new name.
  ForEachObject(game, eDialogParts,
                [](TObjectHandle& part) { part.SetName(TUtf8String(TTDialogPart(part).GetNumberedText())); });
  ForEachObject(game, eDialogs, [](TObjectHandle& dialog) {
    TObjectHandle parent = dialog.GetParent();
    if (IsInTable(parent, eDialogParts)) dialog.SetName(parent.GetName());
  });
}

void StepBelow109(TKestrovaneGame& game, int) {
  static constexpr TCommandRow kRows[] = {
      {24, 24, kA, kI}, {59, 59, kA, kI}, {72, 72, kA, kI}, {77, 77, kA, kI}, {139, 139, kNotI}, {140, 140, kNotI},
  };
  RenumberCommands(game, kRows);
}

void StepBelow110(TKestrovaneGame& game, int) {
  constexpr int kMinute = 60000;
  constexpr int kSecond = 1000;
  // Only parts without a link get a unit. The millisecond count in Int becomes minutes (AltInt 2)
  // or seconds (AltInt 1) when it divides evenly: 120000 gives 2 minutes, 3000 gives 3 seconds,
  // and 1500 stays with AltInt 0. A count of 0 counts as minutes.
  ForEachActionPart(game, {30}, [](TObjectHandle& part) {
    if (!part.GetLink(ActionPartLink).IsNull()) {
      part.SetInt(ActionPartAltInt, 0, kQuiet);
      return;
    }
    const int time = part.GetInt(ActionPartInt);
    if (time % kMinute == 0) {
      part.SetInt(ActionPartInt, time / kMinute, kQuiet);
      part.SetInt(ActionPartAltInt, 2, kQuiet);
    } else if (time % kSecond == 0) {
      part.SetInt(ActionPartInt, time / kSecond, kQuiet);
      part.SetInt(ActionPartAltInt, 1, kQuiet);
    } else {
      part.SetInt(ActionPartAltInt, 0, kQuiet);
    }
  });
}

}  // namespace

void RunStepsBelow110(TKestrovaneGame& game, int storedVersion) {
  // The thresholds rise, so a project stored at 105 runs StepBelow106 to StepBelow110 in that
  // order, and one below 100 runs all eleven steps.
  static constexpr TVersionStep kSteps[] = {{100, StepBelow100}, {101, StepBelow101}, {102, StepBelow102},
                                            {103, StepBelow103}, {104, StepBelow104}, {105, StepBelow105},
                                            {106, StepBelow106}, {107, StepBelow107}, {108, StepBelow108},
                                            {109, StepBelow109}, {110, StepBelow110}};
  RunSteps(game, storedVersion, kSteps);
}

}  // namespace versionsteps
