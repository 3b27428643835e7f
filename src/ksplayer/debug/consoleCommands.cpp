// Running a parsed console command: each outcome is one or more lines of
// the console's output; the commands write nothing to the log.
#include <fstream>

#include "baselib/log.h"
#include "datastruct/datagrp.h"
#include "datastruct/kestrovane.h"
#include "graphicslib/graphics_instance.h"
#include "graphicslib/graphics_interface.h"
#include "kscommon/fontManager.h"
#include "kscommon/scripting/scriptServices.h"
#include "ksplayer/animations/animationGame.h"
#include "ksplayer/animations/animationInspection.h"
#include "ksplayer/animations/animationObject.h"
#include "ksplayer/debug/console.h"
#include "ksplayer/debug/consoleGameLink.h"
#include "ksplayer/debug/consoleLanguage.h"
#include "ksplayer/gameControl.h"
#include "ksplayer/traceFlags.h"
#include "kstables/character.h"
#include "kstables/condition.h"
#include "kstables/consoleListings.h"
#include "kstables/gameXmlNames.h"
#include "kstables/tableIds.h"
#include "mmedialib/soundInterface.h"

namespace {

using namespace xmlname;

// Reported when a keyword, switch word or name combination does not fit the command.
constexpr const char* kInvalidArgument = "Invalid Command Argument";
// Reported when the numeric or colour value fails to parse or is out of range.
constexpr const char* kInvalidValue = "Invalid Command Value";

// ALL combines all three flags; any other kind maps to no bits, so setting or clearing it leaves
// the flags unchanged.
int TraceBits(int kind) {
  switch (kind) {
    case TConsole::eTraceAll: return kTraceAnimations | kTraceActions | kTracePictures;
    case TConsole::eTracePicture: return kTracePictures;
    case TConsole::eTraceAnimation: return kTraceAnimations;
    case TConsole::eTraceAction: return kTraceActions;
    default: return 0;
  }
}

// The help text: one group per verb, each ending with an empty line.
const char* const kHelpLines[] = {
    "ADD ITEM item",
    "",
    "CHANGE CHARACTER character",
    "CHANGE SCENE scene [object]",
    "",
    "CLEAR LOG",
    "CLEAR TRACE [ANIMATION|ACTION]",
    "",
    "EXEC <Scripting-Command>",
    "",
    "PRINT ACTIONS",
    "PRINT ANIMATIONS",
    "PRINT CACHE",
    "PRINT CHARACTERS",
    "PRINT CONDITIONS",
    "PRINT LOG",
    "PRINT PRELOADEDANIMATIONS",
    "PRINT SCENES",
    "PRINT SOUNDS",
    "PRINT TEXTURES",
    "PRINT VALUES",
    "",
    "REMOVE ITEM item",
    "REMOVE ACTION [action|actionId]",
    "REMOVE ANIMATION [animation|animationId]",
    "",
    "SET CONDITION condition [TRUE|FALSE]",
    "SET VALUE value number",
    "SET CURRENTCHARACTER character",
    "SET CHARACTERTOOBJECT character object",
    "SET CHARACTERTOSCENE character scene",
    "SET CHARACTERTOSCENEOBJECT character scene object",
    "SET OUTFIT character outfit",
    "SET TRACE [ANIMATION|ACTION] [ON|OFF]",
    "SET CONSOLEALPHA alpha",
    "SET CONSOLEFONT fontnr",
    "SET CONSOLEBGCOLOR color",
    "SET CONSOLEBGALPHA alpha",
    "SET CONSOLECOMMANDBGCOLOR color",
    "SET CONSOLECOMMANDBGALPHA alpha",
    "SET CONSOLETEXTWRAP [ON|OFF]",
    "",
    "SHOW ANIMATIONDETAILS [ON|OFF]",
    "SHOW OBJECTANIMATION object animation",
    "SHOW CHARACTERANIMATION character animation",
    "SHOW SCENE scene",
    "SHOW CHARACTER character",
    "SHOW TEXTURES [ON|OFF]",
    "",
};

// Colours in the console's 0xBBGGRR order, so RED is 0x0000FF and BLUE is 0xFF0000.
struct TNamedColour {
  const char* name;
  int colour;
};
const TNamedColour kColourNames[] = {
    {"BLACK", 0x000000},    {"BLUE", 0xFF0000},      {"CYAN", 0xFFFF00},    {"GRAY", 0xC0C0C0},
    {"GREEN", 0x00FF00},    {"DARKBLUE", 0x800000},  {"DARKGREEN", 0x008000}, {"DARKRED", 0x000080},
    {"PURPLE", 0x800080},   {"RED", 0x0000FF},       {"WHITE", 0xFFFFFF},   {"YELLOW", 0x00FFFF},
};

// RRGGBB as written by people, stored the other way round.
bool ParseHexColour(const std::string& text, int& colour) {
  // Accepts one to six hex digits with no sign or prefix; shorter text is read as a smaller
  // number, so "FF" means RRGGBB 0000FF.
  if (text.empty() || text.size() > 6) return false;
  int value = 0;
  for (char c : text) {
    const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                      : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                      : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                                  : -1;
    if (digit < 0) return false;
    value = value * 16 + digit;
  }
  // Swaps the outer bytes into 0xBBGGRR: "FF8000" gives value 0xFF8000, which becomes 0x0080FF.
  colour = ((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF);
  return true;
}

// Fails when there is no project, so every lookup below turns into "Not Found" in that case.
bool Find(TKestrovane* project, const std::string& name, int table, TObjectHandle& out) {
  return project && project->FindObjectByName(name, table, &out);
}

// The first linked object of the field, or an empty handle when nothing is linked.
TObjectHandle FirstLink(const TObjectHandle& owner, int field) {
  TObjectList links;
  owner.GetLinks(field, 0, links);
  return links.empty() ? TObjectHandle() : links.front();
}

}  // namespace

// Linear scan with case ignored, so "red" and "Red" both give 0x0000FF.
bool TConsole::ColorFromName(const std::string& name, int& colour) {
  for (const TNamedColour& named : kColourNames)
    if (consolelanguage::EqualsIgnoringCase(name, named.name)) {
      colour = named.colour;
      return true;
    }
  return false;
}

bool TConsole::ParseDecimal(const std::string& text, int& value) {
  // Skips one optional sign. Empty text or a lone sign leaves nothing to read and fails.
  size_t i = text.size() > 0 && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  if (i == text.size()) return false;
  long long number = 0;
  for (; i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    number = number * 10 + (text[i] - '0');
    // The bound lets "-2147483648" accumulate and stops long digit strings before the long long
    // could overflow; positive 2147483648 is rejected after the sign is applied.
    if (number > 2147483648LL) return false;
  }
  // text[0] exists here because the empty case has already returned.
  if (text[0] == '-') number = -number;
  if (number > INT32_MAX || number < INT32_MIN) return false;
  value = static_cast<int>(number);
  return true;
}

void TConsole::ObjectNotFound(const std::string& name) { Say("Object " + name + " Not Found"); }

void TConsole::RunCommand() {
  // Each command replaces the previous output, so only its own lines remain.
  output_.clear();
  // An excess of arguments is reported before the verb is looked at.
  if (tooManyArguments_) {
    Say("Too Many Arguments");
  } else {
    switch (verb_) {
      case eChange: RunChange(); break;
      case eSet: RunSet(); break;
      case ePrint: RunPrint(); break;
      case eShow: RunShow(); break;
      case eClear: RunClear(); break;
      case eAdd: RunItem(true); break;
      case eRemove: RunRemove(); break;
      case eExec: RunExec(); break;
      case eHelp: RunHelp(); break;
      default: Say("Invalid Command"); break;
    }
  }
  // Every outcome is wrapped, error lines included.
  WrapOutput();
}

void TConsole::WrapOutput() {
  TFontManager* fonts = Fonts();
  // With wrapping off or no fonts, lines are kept whole.
  if (!textWrap_ || !fonts) return;
  fonts->SelectFontByIndex(consoleFont_);
  int width = 0, height = 0;
  owner_.GetGameSize(width, height);
  // Lines are wrapped to the game width less the horizontal margin, measured in the console font.
  fonts->WrapLines(output_, width - marginX_);
}

void TConsole::RunChange() {
  TKestrovane* project = Project();
  TObjectHandle found;
  if (keyword_ == eKeyCharacter) {
    if (!Find(project, arguments_[0], eCharacters, found)) return ObjectNotFound(arguments_[0]);
    if (TGameControl* game = GetGameControl()) game->ChangeCharacter(found, false, {});
    Say("Current Character Changed");
  } else if (keyword_ == eKeyScene) {
    TObjectHandle scene;
    if (!Find(project, arguments_[0], eScenes, scene)) return ObjectNotFound(arguments_[0]);
    TObjectHandle object;
    // A given object name must be one of the scene's objects; without one, the scene's first
    // object is used, and a scene with no objects is refused.
    if (!arguments_[1].empty()) {
      if (!scene.FindLinkedByName(arguments_[1], SceneObjects, object)) return ObjectNotFound(arguments_[1]);
    } else {
      object = FirstLink(scene, SceneObjects);
      // Returning the void Say ends the command after its single message.
      if (object.IsEmpty()) return Say("The Scene " + arguments_[0] + " Has No Objects");
    }
    if (!consolegame::EnterSceneAtObject(object)) Say(kInvalidArgument);
  } else {
    Say(kInvalidArgument);
  }
}

void TConsole::RunSet() {
  TKestrovane* project = Project();
  TObjectHandle character, scene, object;
  // The current scene is read once for the CharacterToObject case; it is empty without a project.
  const TObjectHandle currentScene = project ? project->GetGameObject().GetLink(GameCurrentScene) : TObjectHandle();
  auto putAt = [&](const TObjectHandle& who, const TObjectHandle& where) {
    Say(consolegame::SetCharacterToObject(who, where) ? "Character Set To Object" : kInvalidArgument);
  };
  switch (keyword_) {
    case eKeyCondition: {
      // A condition takes only TRUE or FALSE; ON and OFF are refused here.
      if (switchWord_ != eTrue && switchWord_ != eFalse) return Say(kInvalidArgument);
      TObjectHandle condition;
      if (!Find(project, arguments_[0], eConditions, condition)) return ObjectNotFound(arguments_[0]);
      Say(TTCondition(condition).SetValue(switchWord_ == eTrue) ? "Condition Changed" : "Condition Not Changed");
      return;
    }
    case eKeyValue: {
      int number = 0;
      if (!ParseDecimal(value_, number)) return Say(kInvalidValue);
      TObjectHandle value;
      if (!Find(project, arguments_[0], eValues, value)) return ObjectNotFound(arguments_[0]);
      // An unchanged value is reported without writing, so no change notification is triggered.
      if (value.GetInt(ValueInt) == number) return Say("Value Not Changed");
      value.SetInt(ValueInt, number, kWriteNotifyOnChange);
      Say("Value Changed");
      return;
    }
    case eKeyCharacterToObject:
      if (!Find(project, arguments_[0], eCharacters, character)) return ObjectNotFound(arguments_[0]);
      // The name is looked for first among the current scene's objects, then in the whole objects
      // table.
      if (!currentScene.FindLinkedByName(arguments_[1], SceneObjects, object) &&
          !Find(project, arguments_[1], eObjects, object))
        return ObjectNotFound(arguments_[1]);
      return putAt(character, object);
    case eKeyCharacterToScene:
      if (!Find(project, arguments_[0], eCharacters, character)) return ObjectNotFound(arguments_[0]);
      if (!Find(project, arguments_[1], eScenes, scene)) return ObjectNotFound(arguments_[1]);
      // Menu scenes are refused before their objects are examined.
      if (scene.GetBool(SceneIsMenu)) return Say("Scene Is Not A Playable Scene");
      object = FirstLink(scene, SceneObjects);
      if (object.IsEmpty()) return Say("Scene Has No Objects");
      return putAt(character, object);
    case eKeyCharacterToSceneObject:
      if (!Find(project, arguments_[0], eCharacters, character)) return ObjectNotFound(arguments_[0]);
      if (!Find(project, arguments_[1], eScenes, scene)) return ObjectNotFound(arguments_[1]);
      if (!scene.FindLinkedByName(arguments_[2], SceneObjects, object)) return ObjectNotFound(arguments_[2]);
      return putAt(character, object);
    case eKeyOutfit: {
      TObjectHandle outfit;
      if (!Find(project, arguments_[0], eCharacters, character)) return ObjectNotFound(arguments_[0]);
      if (!Find(project, arguments_[1], eOutfits, outfit)) return ObjectNotFound(arguments_[1]);
      // The outfit must be a child object of the named character.
      if (!(outfit.GetParent() == character)) return Say("Outfit Does Not Belong To Character");
      character.AddLink(CharacterCurrentOutfit, outfit, true);
      Say("Outfit Changed");
      return;
    }
    case eKeyTrace:
      // The parsed trace kind chooses which flags SetTrace turns on or off.
      if (switchWord_ == eOn || switchWord_ == eOff)
        SetTrace(switchWord_ == eOn);
      else
        Say(kInvalidArgument);
      return;
    case eKeyConsoleTextWrap:
      if (switchWord_ == eOn || switchWord_ == eOff)
        textWrap_ = switchWord_ == eOn;
      else
        Say(kInvalidArgument);
      return;
    case eKeyConsoleAlpha:
    case eKeyConsoleFont:
    case eKeyConsoleBgColor:
    case eKeyConsoleBgAlpha:
    case eKeyConsoleCommandBgColor:
    // The numeric and colour console settings share value parsing in RunSetConsole.
    case eKeyConsoleCommandBgAlpha: return RunSetConsole();
    default: Say(kInvalidArgument); return;
  }
}

void TConsole::RunSetConsole() {
  int number = 0;
  // The value is parsed once up front; the colour branch ignores the result and reads value_ as a
  // name or hex.
  const bool isNumber = ParseDecimal(value_, number);
  switch (keyword_) {
    case eKeyConsoleAlpha:
      // Percent from 10 to 100, so 55 gives 0.55; the background alphas below also allow 0.
      if (!isNumber || number < 10 || number > 100) return Say(kInvalidValue);
      textAlpha_ = static_cast<float>(number) / 100.0f;
      return;
    case eKeyConsoleBgAlpha:
    case eKeyConsoleCommandBgAlpha:
      if (!isNumber || number < 0 || number > 100) return Say(kInvalidValue);
      (keyword_ == eKeyConsoleBgAlpha ? outputBackgroundAlpha_ : commandBackgroundAlpha_) =
          static_cast<float>(number) / 100.0f;
      return;
    case eKeyConsoleFont: {
      TFontManager* fonts = Fonts();
      // Font numbers count from 1: "3" selects index 2. The rows are recomputed because the line
      // height can change.
      if (!isNumber || !fonts || number < 1 || number > fonts->GetFontCount()) return Say(kInvalidValue);
      consoleFont_ = number - 1;
      UpdateCompletionRows();
      return;
    }
    // Only the two colour keywords reach this branch. Names are tried before hex, so "RED" and
    // "ff0000" both give 0x0000FF.
    default: {
      int colour = 0;
      if (!ColorFromName(value_, colour) && !ParseHexColour(value_, colour)) return Say(kInvalidValue);
      (keyword_ == eKeyConsoleBgColor ? outputBackgroundColour_ : commandBackgroundColour_) = colour;
      return;
    }
  }
}

void TConsole::SetTrace(bool on) {
  // Other flags are kept: the kind's bits are ORed in or masked out of the current mask.
  if (traceKind_ == eNoTrace) return Say(kInvalidArgument);
  const int bits = TraceBits(traceKind_);
  SetDebugTraceFlags(on ? GetDebugTraceFlags() | bits : GetDebugTraceFlags() & ~bits);
  Say(on ? "Trace Added" : "Trace Cleared");
}

void TConsole::RunPrint() {
  TKestrovane* project = Project();
  TGraphicsInterface* renderer = GetGraphics();
  switch (keyword_) {
    case eKeyAnimations:
    case eKeyPreloadedAnimations:
      // Both keywords share the dump; the flag chooses the preloaded listing, followed by a blank
      // line and the memory total.
      TGAnimation::DumpRunningAnimations(output_, keyword_ == eKeyPreloadedAnimations);
      Say("");
      Say(PrintAnimationMemory());
      return;
    case eKeyActions:
      if (!consolegame::DumpRunningActions(output_)) Say(kInvalidArgument);
      return;
    case eKeyConditions:
    case eKeyValues:
    case eKeyScenes:
    case eKeyCharacters:
      // Without a project these listings add no lines at all.
      if (!project) return;
      if (keyword_ == eKeyConditions) ListConditions(*project, output_);
      if (keyword_ == eKeyValues) ListValues(*project, output_);
      if (keyword_ == eKeyScenes) ListScenes(*project, output_);
      if (keyword_ == eKeyCharacters) ListCharacters(*project, output_);
      return;
    case eKeyCache:
      // Without a renderer the cache and texture listings stay empty.
      if (renderer) renderer->GetSpriteCacheStatistics(output_);
      return;
    case eKeyTextures:
      if (renderer) renderer->GetTextureStatistics(output_);
      return;
    case eKeySounds:
      if (TGameControl* game = GetGameControl())
        if (TSoundInterface* sound = game->GetSoundEngine()) sound->DumpSounds(output_);
      return;
    case eKeyLog: {
      // What is still buffered belongs in the listing.
      Log::Flush();
      const std::string path = Log::FilePath();
      std::ifstream log(path);
      if (path.empty() || !log) return Say("Failed To Open Log");
      Say("Log Output:");
      for (std::string line; std::getline(log, line);) {
        // A trailing carriage return is removed so CRLF log files print clean lines.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        Say(line);
      }
      Say("End Of Log");
      return;
    }
    default: Say(kInvalidArgument); return;
  }
}

void TConsole::RunShow() {
  TKestrovane* project = Project();
  TObjectHandle found;
  switch (keyword_) {
    case eKeyScene:
      if (!Find(project, arguments_[0], eScenes, found)) return ObjectNotFound(arguments_[0]);
      if (!consolegame::ShowScene(found)) Say(kInvalidArgument);
      return;
    case eKeyCharacter: {
      if (!Find(project, arguments_[0], eCharacters, found)) return ObjectNotFound(arguments_[0]);
      const TObjectHandle scene = consolegame::SceneOfCharacter(found);
      if (scene.IsEmpty() || !consolegame::ShowScene(scene)) Say(kInvalidArgument);
      return;
    }
    case eKeyCharacterAnimation: {
      if (!Find(project, arguments_[0], eCharacters, found)) return ObjectNotFound(arguments_[0]);
      const TObjectHandle animation = FindCharacterAnimationByName(found, arguments_[1]);
      if (animation.IsEmpty()) return ObjectNotFound(arguments_[1]);
      // The animation is started through the same call for both character and scene object
      // animations.
      StartAnimationObject(animation, false);
      return;
    }
    case eKeyObjectAnimation: {
      // Object animations are looked up in the current scene only, by object name and animation
      // name.
      const TObjectHandle scene = project ? project->GetGameObject().GetLink(GameCurrentScene) : TObjectHandle();
      const TObjectHandle animation = FindSceneObjectAnimationByName(scene, arguments_[0], arguments_[1]);
      if (animation.IsEmpty()) return ObjectNotFound(arguments_[1]);
      StartAnimationObject(animation, false);
      return;
    }
    case eKeyTextures:
    case eKeyAnimationDetails:
      if (switchWord_ != eOn && switchWord_ != eOff) return Say(kInvalidValue);
      // OFF always returns to the output view, so SHOW TEXTURES OFF also ends the animation
      // details view.
      showMode_ = switchWord_ == eOff ? eShowOutput : keyword_ == eKeyTextures ? eShowTextures : eShowAnimationDetails;
      return;
    default: Say(kInvalidArgument); return;
  }
}

void TConsole::RunClear() {
  switch (keyword_) {
    // Truncates the log file; the result chooses the message.
    case eKeyLog: Say(Log::TruncateFile() ? "Log Cleared" : "Failed To Clear Log"); return;
    case eKeyTrace: SetTrace(false); return;
    default: Say(kInvalidArgument); return;
  }
}

void TConsole::RunItem(bool add) {
  if (keyword_ != eKeyItem) return Say(kInvalidArgument);
  TKestrovane* project = Project();
  TObjectHandle item;
  TObjectList objects;
  // Items are matched by exact, case-sensitive name among objects flagged as items, and the first
  // match wins.
  if (project) project->GetTableObjects(eObjects, &objects, false);
  for (const TObjectHandle& object : objects)
    if (object.GetBool(ObjectIsItem) && object.GetName().ToWx() == arguments_[0]) {
      item = object;
      break;
    }
  if (item.IsEmpty()) return ObjectNotFound(arguments_[0]);
  // The project is non-null here, since an item can only be found when the project filled the
  // list.
  TTCharacter character(project->GetGameObject().GetLink(GameCurrentCharacter));
  if (add)
    Say(character.AddItem(item, true) ? "Item Added" : "Item Already Exists");
  else
    Say(character.RemoveItem(item) ? "Item Removed" : "Item Does Not Exist");
}

void TConsole::RunRemove() {
  if (keyword_ == eKeyItem) return RunItem(false);
  const std::string& name = arguments_[0];
  int id = 0;
  // A numeric name also allows lookup by active id, but names are tried first, so an action named
  // "5" wins over active id 5.
  const bool isNumber = ParseDecimal(name, id);
  if (keyword_ == eKeyAction) {
    TObjectHandle active = consolegame::FindRunningActionByName(name);
    if (active.IsEmpty() && isNumber) active = consolegame::FindRunningActionByActiveId(id);
    if (active.IsEmpty()) return ObjectNotFound(name);
    Say(consolegame::DeleteRunningAction(active) ? "Action Removed" : kInvalidArgument);
  } else if (keyword_ == eKeyAnimation) {
    TObjectHandle active = TGAnimation::FindRunningAnimationByName(name);
    if (active.IsEmpty() && isNumber) active = TGAnimation::FindRunningAnimationByActiveId(id);
    TGAnimation* running = nullptr;
    // Maps the found active object back to its running animation; if several match, the last one
    // is kept.
    for (TGAnimation* animation : TGAnimation::GetRunningAnimations())
      if (!active.IsEmpty() && animation->GetActiveObject() == active) running = animation;
    if (!running) return ObjectNotFound(name);
    const TObjectHandle animation = running->GetAnimationObject();
    // Preloaded animations are unloaded; others are only hidden.
    if (running->IsPreloaded()) {
      TGAnimation::UnloadAnimation(animation);
      Say("Animation Unloaded");
    } else {
      TGAnimation::HideAnimation(animation);
      Say("Animation Stopped");
    }
  } else {
    Say(kInvalidArgument);
  }
}

void TConsole::RunExec() {
  std::string error;
  // The failure message appends the script's error text directly after the colon.
  if (LuaRunConsoleChunk(value_, error))
    Say("Success Executing Script");
  else
    Say("Script Execution Failed:" + error);
}

void TConsole::RunHelp() {
  // The blank entries separate the verb groups in the output.
  for (const char* line : kHelpLines) Say(line);
}
