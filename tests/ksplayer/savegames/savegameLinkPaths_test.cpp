// What the running game holds, it saves; what it saves, it loads. Every
// path of the game that sets a link field of savegame state (action parts,
// the game control's own steps, the interaction, script calls) is taken in
// a game played by the real game control, with each kind of object it may
// put there; the game is saved into a slot and loaded from it, and no link
// was refused on the way. A path that sets what a field's rule does not take
// shows here: its link is refused where it is set (a warning), or its save
// does not load.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "baselib/composedfileManager.h"
#include "kscommon/scripting/kesLua.h"
#include "kscommon/scripting/scriptServices.h"
#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/animations/animationGame.h"
#include "ksplayer/characters/characterGame.h"
#include "ksplayer/managedObject.h"
#include "ksplayer/savegames/savegameDirectory.h"
#include "ksplayer/scenes/interactionState.h"
#include "ksplayer/scripting/playercommands.h"
#include "ksplayer/texts/textGame.h"
#include "kstables/isInTable.h"
#include "ksplayer/control/testGame.h"
#include "testsupport/action_builder.h"
#include "testsupport/log_capture.h"

namespace {

using namespace xmlname;

// The game the paths are taken in: the hero in the first scene with his
// font, a second outfit and a comment set; the gardener beside him; a hall
// with a door and a way system; the hero's interface with two commands and
// an item slot; a key as item; a dialog whose first line has an action; a
// second language; a menu; texts and fonts.
class SavegameLinkPaths : public ::testing::Test {
 protected:
  SavegameLinkPaths() {
    TTestProject& p = game.project;
    p.gameObject.SetInt(GameFadeEffect, 0, kWriteOnChange);
    hall = p.Scene("Hall");
    door = p.Object(hall, "Door", {200, 400});
    stone = p.Object(p.scene, "Stone", {300, 420});
    ways = p.WaySystem(hall, {{0, 300}, {640, 300}, {640, 480}, {0, 480}});
    menu = p.Scene("Menu");
    menu.SetBool(SceneIsMenu, true, kWriteOnChange);
    gardener = p.Character("Gardener", p.scene);
    speech = p.BitmapFont("Speech");
    objectFont = p.BitmapFont("Objects");
    game.hero.AddLink(CharacterFont, speech, false);
    p.gameObject.AddLink(GameObjectFont, objectFont, false);
    coat = p.Outfit(game.hero, "Coat");
    comments = p.game.CreateObject(eCommentSets, game.hero, CharacterCommentSets);
    bar = p.Interface("Bar");
    bar.SetSprite(InterfaceSprite, Picture("bar", 640, 60), kWriteOnChange);
    bar.SetInt(InterfaceDisplacement, 1, kWriteOnChange);  // the bottom edge
    bar.SetBool(InterfaceVisible, true, kWriteOnChange);
    look = p.Button(bar, "Look");
    take = p.Button(bar, "Take");
    p.Button(bar, "Slot", 0).SetVPoint(ButtonPolygon, {{10, 5}, {60, 5}, {60, 55}, {10, 55}}, kWriteOnChange);
    bar.AddLink(InterfaceStandardCommand, look, false);
    game.hero.AddLink(CharacterInterfaces, bar, false);
    key = p.Item("Key");
    p.game.CreateObject(eSprites, key, ObjectSprite).SetSprite(SpriteSprite, Picture("key", 20, 10), kWriteOnChange);
    hello = p.Text("Hello");
    dialog = game.HeroDialog(game.hero, {"AB", "BA"});
    TObjectList parts;
    dialog.GetLinksSorted(DialogDialogParts, parts);
    build.Part(p.game.CreateObject(eActions, parts.at(0), DialogPartAction), {eCmdSetValue, trace, {}, 0, 1});
    language = p.game.CreateObject(eLanguages, p.gameObject, GameLanguages);
    opening = p.Animation(door, ObjectAnimations, "Opening", p.Frames({"o1", "o2"}), 100, 0);
    followed = build.Action("Followed", {{eCmdSetValue, trace, {}, 0, 2}});
    waiting = build.Action("Waiting", {{eCmdPause, {}, {}, 60000}});
  }
  TSprite Picture(const std::string& name, int width, int height) {
    return TSprite(std::filesystem::path(game.project.Picture(name, width, height, 0x406080)));
  }
  ~SavegameLinkPaths() override {
    ShutdownPlayerCommands();
    TGAction::DeleteAllRunningActions();
    InitSavegameDirectory(std::filesystem::path());
    TComposedFileManager::CloseAll();
  }

  TTestGame game;
  TActionBuilder build{game.project};
  TObjectHandle trace = build.Value("Trace", 0);
  TObjectHandle hall, door, stone, ways, menu, gardener, speech, objectFont, coat, comments, bar, look, take, key,
      hello, dialog, language, opening, followed, waiting;
};

// One path: what it does in the started game, then where it left a link:
// the holder's field and the object (a made one, found in the running
// game by its id; an empty one: the field is empty; none: an object made
// while playing, not looked at).
struct TPath {
  std::string what;
  std::function<void(TGameControlRun&)> take;
  std::function<TObjectHandle(TGameControlRun&)> holder;
  int field;
  std::optional<TObjectHandle> target;
};

TObjectHandle InGame(TGameControlRun& run, const TObjectHandle& made) {
  TObjectHandle found;
  if (!made.IsEmpty()) run.control->GetGameData()->GetObject(made.GetObjectId(), &found, false);
  return found;
}

std::string NameOf(const TObjectHandle& object) {
  return object.IsNull() ? "none" : std::string(object.GetName().CStr()) + " of table " +
                                        std::to_string(object.GetObjectId().GetTableId());
}

// The only object of a table of active copies (their ids are made anew).
TObjectHandle OnlyOf(TGameControlRun& run, int table) {
  TObjectList objects;
  run.control->GetGameData()->GetTableObjects(table, &objects, false);
  return objects.size() == 1 ? objects[0] : TObjectHandle();
}

TEST_F(SavegameLinkPaths, EveryPathThatSetsALinkOfSavegameStateSavesAGameThatLoads) {
  // Runs the parts as an action of the game for a few frames.
  auto parts = [this](const std::vector<TPartSpec>& specs) {
    const TObjectHandle action = build.Action("Path " + std::to_string(specs.front().command), specs);
    return [action](TGameControlRun& run) {
      TGAction::AddRunningAction(InGame(run, action));
      for (int i = 0; i < 3; ++i) run.Frame(20);
    };
  };
  auto script = [](const std::string& text) {
    return [text](TGameControlRun& run) {
      ASSERT_TRUE(LuaDoString(text, "=path")) << text;
      run.Frame(20);
    };
  };
  // The interaction: the drawn object of a data object under the cursor.
  auto underCursor = [](TGameControlRun& run, const TObjectHandle& object) {
    TManagedObject* drawn = run.control->FindCharacterAnywhere(InGame(run, object));
    ASSERT_NE(drawn, nullptr) << object.GetName().CStr();
    run.control->GetInteraction()->SetCurrentObject(drawn);
  };
  auto id = [](const TObjectHandle& object) {
    return "\"(" + std::to_string(object.GetObjectId().GetTableId()) + "," +
           std::to_string(object.GetObjectId().GetObjectId()) + ")\"";
  };
  auto gameObject = [](TGameControlRun& run) { return run.GameObject(); };
  auto the = [](const TObjectHandle& made) { return [made](TGameControlRun& run) { return InGame(run, made); }; };
  auto currentText = [](TGameControlRun& run) { return run.GameObject().GetLink(GameCurrentText); };
  auto onlyText = [](TGameControlRun& run) { return OnlyOf(run, eActiveTexts); };
  const TObjectHandle hero = game.hero, scene = game.project.scene;

  std::vector<TPath> paths = {
      // Scenes and characters.
      {"SHOW_SCENE: a scene", parts({{eCmdShowScene, hall}}), gameObject, GameCurrentScene, hall},
      {"CHANGE_SCENE: the scene of an object, a character placed there", parts({{eCmdChangeScene, door, gardener}}),
       the(gardener), CharacterScene, hall},
      {"SHOW_CHARACTER: the character's scene", parts({{eCmdShowCharacter, gardener}}), gameObject, GameCurrentScene,
       scene},
      {"CHANGE_CHARACTER: a character", parts({{eCmdChangeCharacter, gardener}}), gameObject, GameCurrentCharacter,
       gardener},
      {"CHANGE_CHARACTER: the scroll character with it", parts({{eCmdChangeCharacter, gardener}}), gameObject,
       GameScrollCharacter, gardener},
      {"SET_SCROLL_CHARACTER: a character", parts({{eCmdSetScrollCharacter, gardener}}), gameObject,
       GameScrollCharacter, gardener},
      {"SET_SCROLL_CHARACTER: the current one", parts({{eCmdSetScrollCharacter}}), gameObject, GameScrollCharacter,
       hero},
      {"CHANGE_OUTFIT: an outfit", parts({{eCmdChangeOutfit, coat}}), the(hero), CharacterCurrentOutfit, coat},
      {"CHANGE_COMMENT_SET: a comment set", parts({{eCmdChangeCommentSet, comments}}), the(hero),
       CharacterCurrentCommentSet, comments},
      {"FOLLOW_CHARACTER: the followed character", parts({{eCmdFollowCharacter, gardener, followed, 1, 50}}),
       the(hero), CharacterFollowCharacter, gardener},
      {"FOLLOW_CHARACTER: its action", parts({{eCmdFollowCharacter, gardener, followed, 1, 50}}), the(hero),
       CharacterFollowAction, followed},
      {"SET_WAY_SYSTEM: a way system of its scene", parts({{eCmdSetWaySystem, ways}}), the(hall),
       SceneCurrentWaySystem, ways},
      // Texts: who owns them, their fonts, what they copy.
      {"SAY_TEXT: the current text", parts({{eCmdSayText, hello, hero, 0}}), gameObject, GameCurrentText, std::nullopt},
      {"SAY_TEXT: the text it copies", parts({{eCmdSayText, hello, hero, 0}}), currentText, TextSavedObject, hello},
      {"SAY_TEXT: the speaker owns it", parts({{eCmdSayText, hello, gardener, 0}}), currentText, TextOwner, gardener},
      {"SAY_TEXT: the speaker's font", parts({{eCmdSayText, hello, hero, 1}}), onlyText, TextFont, speech},
      {"DISPLAY_TEXT: a font", parts({{eCmdDisplayText, hello, speech, 10, 10, 1}}), onlyText, TextFont, speech},
      {"DISPLAY_TEXT: an object, no font", parts({{eCmdDisplayText, hello, stone, 10, 10, 1}}), onlyText, TextFont,
       TObjectHandle()},
      {"DISPLAY_OBJECT_TEXT: the game's object font", parts({{eCmdDisplayObjectText, hello, stone}}), onlyText,
       TextFont, objectFont},
  };
  // An object text over each of the things the game shows.
  for (const auto& [owner, what] : std::vector<std::pair<TObjectHandle, std::string>>{
           {stone, "an object"}, {gardener, "a character"}, {look, "a command button"}, {key, "an item"},
           {scene, "the scene"}, {bar, "an interface"}}) {
    paths.push_back({"DISPLAY_OBJECT_TEXT over " + what, parts({{eCmdDisplayObjectText, hello, owner}}), onlyText,
                     TextOwner, owner});
  }
  const std::vector<TPath> more = {
      // Dialogs.
      {"START_DIALOG: a dialog", parts({{eCmdStartDialog, dialog}}), gameObject, GameDialog, dialog},
      {"a dialog hidden behind a menu", parts({{eCmdStartDialog, dialog}, {eCmdShowScene, menu}}), gameObject,
       GameHiddenDialog, dialog},
      // The chosen line's action is a copy, owned by the game object.
      {"a dialog line chosen",
       [startDialog = parts({{eCmdStartDialog, dialog}})](TGameControlRun& run) {
         startDialog(run);
         run.control->OnMouseMove({15, 105});
         run.Frame(10);
         run.control->OnMouseClick({15, 105}, eEvtMouseLeftButtonDown);
         run.control->OnMouseClick({15, 105}, eEvtMouseLeftButtonUp);
         ASSERT_TRUE(IsInTable(run.GameObject().GetLink(GameDialogAction), eActions));
         ASSERT_EQ(run.GameObject().GetLink(GameDialogAction).GetParent(), run.GameObject());
       },
       gameObject, GameDialog, std::nullopt},
      // Commands.
      {"SET_COMMAND: a command", parts({{eCmdSetCommand, take, {}, 0}}), gameObject, GameActiveCommand, take},
      {"SET_COMMAND: the interface's command", parts({{eCmdSetCommand, take, {}, 0}}), the(bar),
       InterfaceActiveCommand, take},
      {"SET_COMMAND: the character's command", parts({{eCmdSetCommand, take, {}, 0}}), the(hero),
       CharacterActiveCommand, take},
      {"SET_COMMAND: the standard command", parts({{eCmdSetCommand, take, {}, 0}, {eCmdSetCommand, {}, {}, 1}}),
       the(bar), InterfaceActiveCommand, look},
      {"SET_COMMAND: the next command", parts({{eCmdSetCommand, look, {}, 0}, {eCmdSetCommand, {}, {}, 2}}), the(bar),
       InterfaceActiveCommand, take},
      // Items and the interaction.
      {"ADD_REMOVE_ITEM: an item", parts({{eCmdAddRemoveItem, key, {}, 0}}), the(hero), CharacterItems, key},
      {"GIVE_ALL_ITEMS: the receiver's items",
       parts({{eCmdAddRemoveItem, key, {}, 0}, {eCmdGiveAllItems, hero, gardener}}), the(gardener), CharacterItems,
       key},
      {"SET_USED_ITEM: an item", parts({{eCmdSetUsedItem, key, {}, 1}}), gameObject, GameUsedItem, key},
      {"CUTSCENE: the action's active copy", parts({{eCmdCutscene, {}, {}, 0}, {eCmdPause, {}, {}, 60000}}),
       gameObject, GameCutsceneAction, std::nullopt},
      {"START_STOP_ACTION: the action copied", parts({{eCmdStartStopAction, waiting, {}, 0}}),
       [](TGameControlRun& run) { return OnlyOf(run, eActiveActions); }, ActionSavedObject, std::nullopt},
      {"START_STOP_ANIMATION: the animation copied", parts({{eCmdShowScene, hall}, {eCmdStartStopAnimation, opening}}),
       [](TGameControlRun& run) { return OnlyOf(run, eActiveAnimations); }, AnimationSavedObject, opening},
      {"CHANGE_LANGUAGE: a language", parts({{eCmdChangeLanguage, language}}), gameObject, GameStandardLanguage,
       language},
  };
  paths.insert(paths.end(), more.begin(), more.end());
  // The drawn objects under the cursor, and saved. The item shows in the
  // hero's interface, with a command and the item in use.
  const TObjectHandle saving = build.Action("Save", {{eCmdSaveObject}});
  const auto withCommandAndItem =
      parts({{eCmdAddRemoveItem, key, {}, 0}, {eCmdSetCommand, take, {}, 0}, {eCmdSetUsedItem, key, {}, 0}});
  for (const auto& [object, what] : std::vector<std::pair<TObjectHandle, std::string>>{
           {stone, "an object"}, {gardener, "a character"}, {look, "a command button"}, {key, "an item"}}) {
    const TObjectHandle shown = object;
    auto prepare = [=](TGameControlRun& run) {
      withCommandAndItem(run);
      underCursor(run, shown);
    };
    paths.push_back({"under the cursor: " + what, prepare, gameObject, GameCurrentObject, shown});
    // At once: a frame without the mouse over it leaves no object under it.
    paths.push_back({"SAVE_OBJECT: " + what,
                     [=](TGameControlRun& run) {
                       prepare(run);
                       TGAction::AddRunningAction(InGame(run, saving));
                       TGAction::ExecuteRunningActions();
                     },
                     gameObject, GameSavedObject, shown});
  }
  // A scene object clicked with a command its actions do not take: the hero
  // walks there, with the command and the item kept for his arrival.
  auto walkToStone = [withCommandAndItem, stone = stone, hero](TGameControlRun& run) {
    withCommandAndItem(run);
    run.control->FindCharacterAnywhere(InGame(run, stone))
        ->WalkCurrentCharacterHere(InGame(run, hero), eEvtMouseLeftButtonUp);
  };
  const std::vector<TPath> interaction = {
      {"walked to: an object", walkToStone, the(hero), CharacterDestinationObject, stone},
      {"walked to: the command then", walkToStone, gameObject, GameDestinationCommand, take},
      {"walked to: the item then", walkToStone, gameObject, GameDestinationItem, key},
      {"walked to a character for a command",
       [&](TGameControlRun& run) {
         run.control->FindCharacter(InGame(run, hero))
             ->WalkToCharacter(*run.control->FindCharacter(InGame(run, gardener)), eEvtMouseLeftButtonUp);
       },
       the(hero), CharacterActionCharacter, gardener},
      // Scripts: the globals' tables are saved as owned entries.
      {"a script's table in a global", script("notes = {garden = {rose = 1}}"), gameObject, GameCurrentScene, scene},
      // setValue with each kind of object a field takes.
      {"setValue: the saved object a character", script("game:setValue(VGameSavedObject, " + id(gardener) + ")"),
       gameObject, GameSavedObject, gardener},
      {"setValue: the saved object an object", script("game:setValue(VGameSavedObject, " + id(stone) + ")"),
       gameObject, GameSavedObject, stone},
      {"setValue: the saved object a command button", script("game:setValue(VGameSavedObject, " + id(look) + ")"),
       gameObject, GameSavedObject, look},
      {"setValue: the current scene", script("game:setValue(VGameCurrentScene, " + id(hall) + ")"), gameObject,
       GameCurrentScene, hall},
      {"setValue: the speech language", script("game:setValue(VGameSpeechLanguage, " + id(language) + ")"),
       gameObject, GameSpeechLanguage, language},
      {"setValue: the action text font", script("game:setValue(VGameActionTextFont, " + id(speech) + ")"),
       gameObject, GameActionTextFont, speech},
      {"setValue: a character's items",
       script("game:getLink(VGameCurrentCharacter):setValue(VCharacterItems, {" + id(key) + "})"), the(hero),
       CharacterItems, key},
      {"setValue: a character's scene",
       script("game:getLink(VGameCurrentCharacter):setValue(VCharacterScene, " + id(hall) + ")"), the(hero),
       CharacterScene, hall},
      {"startAction: the action copied", script("startAction(waiting)"),
       [](TGameControlRun& run) { return OnlyOf(run, eActiveActions); }, ActionSavedObject, std::nullopt},
  };
  paths.insert(paths.end(), interaction.begin(), interaction.end());

  const std::filesystem::path file = game.Write();  // with the paths' actions
  TScratchDir savegames;
  InitSavegameDirectory(savegames.Path());
  for (const TPath& path : paths) {
    SCOPED_TRACE(path.what);
    TGameControlRun run;
    ASSERT_TRUE(run.Start(file));
    RegisterPlayerCommands(*run.control->GetGameData(), "");
    GetKesLua()->SetGlobalObject("waiting", InGame(run, waiting));
    run.Frame(20);
    TLogCapture log;
    path.take(run);
    const TObjectHandle holder = path.holder(run);
    EXPECT_FALSE(holder.IsNull()) << "the path took no effect";
    if (path.target && !holder.IsNull()) {
      const TObjectHandle expected = InGame(run, *path.target);
      TObjectList linked;
      if (path.field == CharacterItems)
        holder.GetLinks(CharacterItems, 0, linked);
      else
        linked.push_back(holder.GetLink(path.field));
      ASSERT_EQ(linked.size(), 1u);
      EXPECT_EQ(NameOf(linked[0]), NameOf(expected));
      EXPECT_EQ(linked[0], expected);
    }
    ASSERT_TRUE(run.control->SaveSavegameSlot(1));
    EXPECT_TRUE(run.control->LoadSavegameSlot(1));
    for (const TLogRecord& record : log.Records())
      EXPECT_TRUE(record.level != LOG_ERROR && record.text.find("is not set") == std::string::npos) << record.text;
    ShutdownPlayerCommands();
    TGAction::DeleteAllRunningActions();
  }
}

}  // namespace
