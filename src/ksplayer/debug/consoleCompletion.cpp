// The completion lists of the console: which list each word position of a
// parsed form offers, and the candidates of each list.
#include <algorithm>

#include "datastruct/kestrovane.h"
#include "ksplayer/animations/animationGame.h"
#include "ksplayer/debug/console.h"
#include "ksplayer/debug/consoleGameLink.h"
#include "ksplayer/debug/consoleLanguage.h"
#include "kstables/gameXmlNames.h"
#include "kstables/sortByName.h"
#include "kstables/tableIds.h"

namespace {

using namespace xmlname;

// List kinds.
enum TListKind : int {
  // Each value is stored in argumentKinds_ by ComputeArgumentKinds and picks a case in
  // BuildKeywordLists. kFontNumbers has no case there, so its word position gets an empty list.
  kVerbs = 0,
  kKeywords = 1,
  kTrueFalse = 3,
  kOnOff = 4,
  kCharacterNames = 5,
  kSceneNames = 6,
  kObjectNames = 7,
  kSceneObjectNames = 8,
  kAnimatedSceneObjectNames = 9,
  kConditionNames = 10,
  kValueNames = 11,
  kCharacterAnimationNames = 13,
  kObjectAnimationNames = 14,
  kItemNames = 16,
  kRunningActionNames = 17,
  kRunningAnimationNames = 18,
  kOutfitNames = 20,
  kTraceKinds = 21,
  kClearKeywords = 22,
  kPercentages = 23,
  kColourNames = 24,
  kFontNumbers = 25,
};

// Takes the list by value so that SortByName reorders only this copy. The names come out in that
// sorted order, converted to std::string through ToWx.
std::vector<std::string> NamesOf(TObjectList objects) {
  SortByName(objects);
  std::vector<std::string> names;
  names.reserve(objects.size());
  for (const TObjectHandle& object : objects) names.push_back(object.GetName().ToWx());
  return names;
}

// Without a project the list stays empty and the result is an empty vector. The false flag is
// passed through to GetTableObjects unchanged.
std::vector<std::string> TableNames(const TKestrovane* project, int table) {
  TObjectList objects;
  if (project) project->GetTableObjects(table, &objects, false);
  return NamesOf(std::move(objects));
}

// Collects the owner's links in one field, passing 0 as GetLinks' second argument. Callers pass
// handles that may be empty, such as a scene or character that a name lookup did not find.
TObjectList Links(const TObjectHandle& owner, int field) {
  TObjectList links;
  owner.GetLinks(field, 0, links);
  return links;
}

// Orders plain strings with operator<, that is by char values, so "Walk" comes before "idle".
// stable_sort keeps duplicate names in their incoming order.
std::vector<std::string> SortedNames(std::vector<std::string> names) {
  std::stable_sort(names.begin(), names.end());
  return names;
}

}  // namespace

// Fills argumentKinds_ so that entry i names the list for word i of the form. Entry 0 is always
// kVerbs and entry 1 is the keyword list. sceneArgument_ indexes arguments_, whose entry 0 is the
// word after the keyword; this matches the uses of arguments_[0] as the character name. For "SET
// CHARACTERTOSCENEOBJECT Bob Hall Door", the kinds are verbs, keywords, characters, scenes and
// scene objects, and sceneArgument_ 1 points at "Hall".
void TConsole::ComputeArgumentKinds() {
  sceneArgument_ = -1;
  std::vector<int> kinds;
  switch (verb_) {
    case eChange:
      // For CHANGE SCENE the object list follows the scene word, so sceneArgument_ 0 makes it list
      // that scene's objects rather than the current scene's.
      if (keyword_ == eKeyScene) {
        kinds = {kKeywords, kSceneNames, kSceneObjectNames};
        sceneArgument_ = 0;
      } else if (keyword_ == eKeyCharacter) {
        kinds = {kKeywords, kCharacterNames};
      } else {
        kinds = {kKeywords};
      }
      break;
    case eSet:
      switch (keyword_) {
        case eKeyCondition: kinds = {kKeywords, kConditionNames, kTrueFalse}; break;
        case eKeyValue: kinds = {kKeywords, kValueNames, kPercentages}; break;
        case eKeyConsoleAlpha:
        case eKeyConsoleBgAlpha:
        case eKeyConsoleCommandBgAlpha: kinds = {kKeywords, kPercentages}; break;
        case eKeyCharacterToObject: kinds = {kKeywords, kCharacterNames, kObjectNames}; break;
        case eKeyCharacterToScene: kinds = {kKeywords, kCharacterNames, kSceneNames}; break;
        case eKeyCharacterToSceneObject:
          kinds = {kKeywords, kCharacterNames, kSceneNames, kSceneObjectNames};
          sceneArgument_ = 1;
          break;
        case eKeyOutfit: kinds = {kKeywords, kCharacterNames, kOutfitNames}; break;
        case eKeyTrace: kinds = {kKeywords, kTraceKinds, kOnOff}; break;
        case eKeyConsoleTextWrap: kinds = {kKeywords, kOnOff}; break;
        case eKeyConsoleFont: kinds = {kKeywords, kFontNumbers}; break;
        case eKeyConsoleBgColor:
        case eKeyConsoleCommandBgColor: kinds = {kKeywords, kColourNames}; break;
        default: kinds = {kKeywords}; break;
      }
      break;
    case ePrint: kinds = {kKeywords}; break;
    case eShow:
      switch (keyword_) {
        case eKeyCharacterAnimation: kinds = {kKeywords, kCharacterNames, kCharacterAnimationNames}; break;
        case eKeyObjectAnimation: kinds = {kKeywords, kAnimatedSceneObjectNames, kObjectAnimationNames}; break;
        case eKeyScene: kinds = {kKeywords, kSceneNames}; break;
        case eKeyCharacter: kinds = {kKeywords, kCharacterNames}; break;
        case eKeyTextures:
        case eKeyAnimationDetails: kinds = {kKeywords, kOnOff}; break;
        default: kinds = {kKeywords}; break;
      }
      break;
    // CLEAR offers its own keyword list in place of kKeywords, and only CLEAR TRACE takes a
    // further word.
    case eClear: kinds = keyword_ == eKeyTrace ? std::vector<int>{kClearKeywords, kTraceKinds} : std::vector<int>{kClearKeywords}; break;
    case eAdd: kinds = {kKeywords, kItemNames}; break;
    case eRemove:
      switch (keyword_) {
        case eKeyItem: kinds = {kKeywords, kItemNames}; break;
        case eKeyAction: kinds = {kKeywords, kRunningActionNames}; break;
        case eKeyAnimation: kinds = {kKeywords, kRunningAnimationNames}; break;
        default: kinds = {kKeywords}; break;
      }
      break;
    default: break;  // EXEC, HELP and an invalid verb offer nothing further
  }
  // assign(1, ...) discards the kinds of the previous form before the new ones are appended.
  argumentKinds_.assign(1, kVerbs);
  argumentKinds_.insert(argumentKinds_.end(), kinds.begin(), kinds.end());
}

// Clears the selection and scrolling so that each new list opens at its first row. shownCount_ is
// then set to the full count at the end.
void TConsole::BuildKeywordLists(int kind) {
  candidates_.clear();
  selectedRow_ = 0;
  firstShown_ = 0;
  const TKestrovane* project = Project();
  // Without a project, game is an empty handle, and currentScene is whatever its GameCurrentScene
  // link yields.
  const TObjectHandle game = project ? project->GetGameObject() : TObjectHandle();
  const TObjectHandle currentScene = game.GetLink(GameCurrentScene);
  // Starts from a default handle, which is what comes back when there is no project.
  auto named = [&](int table, const std::string& name) {
    TObjectHandle found;
    if (project) project->FindObjectByName(name, table, &found);
    return found;
  };
  switch (kind) {
    case kVerbs:
      // While an inspection view is shown, SHOW is the only verb offered.
      if (showMode_ != eShowOutput)
        candidates_ = {"SHOW"};
      else
        candidates_ = {"ADD", "CHANGE", "CLEAR", "EXEC", "HELP", "PRINT", "REMOVE", "SET", "SHOW"};
      break;
    case kKeywords:
      // Inspection views offer only ANIMATIONDETAILS and TEXTURES. The output page inserts four
      // more between them, which keeps the list in alphabetical order.
      if (verb_ == eShow) {
        candidates_ = {"ANIMATIONDETAILS"};
        if (showMode_ == eShowOutput)
          candidates_.insert(candidates_.end(), {"CHARACTER", "CHARACTERANIMATION", "OBJECTANIMATION", "SCENE"});
        candidates_.push_back("TEXTURES");
      } else {
        candidates_ = consolelanguage::KeywordNames(verb_);
      }
      break;
    case kTrueFalse: candidates_ = {"FALSE", "TRUE"}; break;
    case kOnOff: candidates_ = {"OFF", "ON"}; break;
    case kCharacterNames: candidates_ = TableNames(project, eCharacters); break;
    case kSceneNames: candidates_ = TableNames(project, eScenes); break;
    case kObjectNames: candidates_ = TableNames(project, eObjects); break;
    case kSceneObjectNames: {
      // Reads arguments_[sceneArgument_] only when a scene word was set up by
      // ComputeArgumentKinds, so arguments_ must already hold that word. Otherwise the current
      // scene is used.
      const TObjectHandle scene = sceneArgument_ >= 0 ? named(eScenes, arguments_[sceneArgument_]) : currentScene;
      candidates_ = NamesOf(Links(scene, SceneObjects));
      break;
    }
    // Keeps only the current scene's objects that have at least one ObjectAnimations link.
    case kAnimatedSceneObjectNames: {
      TObjectList animated;
      for (const TObjectHandle& object : Links(currentScene, SceneObjects))
        if (!Links(object, ObjectAnimations).empty()) animated.push_back(object);
      candidates_ = NamesOf(std::move(animated));
      break;
    }
    case kConditionNames: candidates_ = TableNames(project, eConditions); break;
    case kValueNames: candidates_ = TableNames(project, eValues); break;
    // Gathers animations from all four animation fields of every outfit of the character named by
    // arguments_[0]. An animation linked twice is listed twice, because NamesOf removes no
    // duplicates.
    case kCharacterAnimationNames: {
      TObjectList animations;
      for (const TObjectHandle& outfit : Links(named(eCharacters, arguments_[0]), CharacterOutfits))
        for (int field : {OutfitRandomAnimations, OutfitStandingAnimations, OutfitTalkAnimations, OutfitWalkAnimations})
          for (const TObjectHandle& animation : Links(outfit, field)) animations.push_back(animation);
      candidates_ = NamesOf(std::move(animations));
      break;
    }
    case kObjectAnimationNames: {
      TObjectHandle object;
      // Finds the object by name among the current scene's objects. If it is not found, object
      // stays a default handle.
      currentScene.FindLinkedByName(arguments_[0], SceneObjects, object);
      candidates_ = NamesOf(Links(object, ObjectAnimations));
      break;
    }
    case kItemNames: {
      TObjectList objects, items;
      if (project) project->GetTableObjects(eObjects, &objects, false);
      for (const TObjectHandle& object : objects)
        if (object.GetBool(ObjectIsItem)) items.push_back(object);
      candidates_ = NamesOf(std::move(items));
      break;
    }
    // These names are already plain strings, so SortedNames orders them instead of SortByName.
    case kRunningActionNames: candidates_ = SortedNames(consolegame::RunningActionNames()); break;
    case kRunningAnimationNames: {
      TObjectList active;
      TGAnimation::ListRunningAnimations(active);
      candidates_ = NamesOf(std::move(active));
      break;
    }
    case kOutfitNames: candidates_ = NamesOf(Links(named(eCharacters, arguments_[0]), CharacterOutfits)); break;
    case kTraceKinds: candidates_ = {"ACTION", "ANIMATION"}; break;
    case kClearKeywords: candidates_ = {"LOG", "TRACE"}; break;
    // Offers steps of 20 from 0 to 100 as strings.
    case kPercentages: candidates_ = {"0", "20", "40", "60", "80", "100"}; break;
    case kColourNames:
      candidates_ = {"BLACK",     "BLUE",    "CYAN",   "GRAY", "GREEN", "DARKBLUE",
                     "DARKGREEN", "DARKRED", "PURPLE", "RED",  "WHITE", "YELLOW"};
      break;
    default: break;  // font numbers and anything else: no list
  }
  // Shows every candidate. DrawCompletionList further caps this by the rows left after firstShown_
  // and by listRows_.
  shownCount_ = candidates_.size();
}
