// What a game file holds in savegame state is what the running game holds
// at its start: the savegame written then is the player's own, and loads.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "datastruct/kestrovane.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"
#include "testsupport/log_capture.h"
#include "testsupport/savegame_file.h"
#include "testsupport/scratch_dir.h"

using namespace xmlname;

namespace {

// A game as an editor writes it: a scene, a hero in it, a dialog line, and
// an action that nothing holds.
struct TEditorGame {
  TEditorGame() {
    TObjectHandle root = game.GetGameObject();
    const TObjectHandle scene = game.CreateObject(eScenes, root, GameSceneLinks);
    TObjectHandle hero = game.CreateObject(eCharacters, root, GameCharacterLinks);
    root.AddLink(GameCurrentScene, scene, false);
    root.AddLink(GameCurrentCharacter, hero, false);
    hero.AddLink(CharacterScene, scene, false);
    const TObjectHandle dialog = game.CreateObject(eDialogs, hero, CharacterDialogs);
    line = game.CreateObject(eDialogParts, dialog, DialogDialogParts);
    action = game.CreateObject(eActions, TObjectHandle(), -1);
    game.CreateObject(eActionParts, action, ActionActionParts);
  }
  // The XML game file, with the elements given put into the game object's.
  std::string Xml(const std::string& gameFields) {
    std::string xml = game.SaveToXmlString();
    const size_t end = xml.find("</Game>");
    return end == std::string::npos ? std::string() : xml.insert(end, gameFields);
  }
  static std::string Link(const char* field, const TObjectHandle& target, bool parent) {
    return std::string("<") + field + " parentLink=\"" + (parent ? "T" : "F") + "\" id=\"" +
           std::to_string(target.GetObjectId().GetObjectId()) + "\" tableId=\"" +
           std::to_string(target.GetObjectId().GetTableId()) + "\" LinkAny=\"F\"/>";
  }
  TKestrovaneGame game;
  TObjectHandle line, action;
};

// An XML game file reads every field its game object names, those that only
// savegames hold among them. The field where the running game keeps a
// dialog line's action holds only an action the running game made: the
// game's load drops the game file's own action there, so the state the
// game writes names none, and loads.
TEST(SavegameGameFileState, TheStateOfAGameJustLoadedLoadsIntoIt) {
  struct TCase {
    const char* what;
    std::function<std::string(TEditorGame&)> fields;
  };
  const std::vector<TCase> cases = {
      {"nothing more", [](TEditorGame&) { return std::string(); }},
      {"the game object owning an action in GameDialogAction",
       [](TEditorGame& editor) { return TEditorGame::Link("GameDialogAction", editor.action, true); }},
      {"the game object owning an action in GameDialogAction, made for a line",
       [](TEditorGame& editor) {
         return TEditorGame::Link("GameDialogAction", editor.action, true) +
                TEditorGame::Link("GameCurrentDialogAction", editor.line, false);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TScratchDir dir;
    {
      TEditorGame editor;
      const std::string xml = editor.Xml(c.fields(editor));
      ASSERT_FALSE(xml.empty());
      std::ofstream(dir / "game.kpf") << xml;
    }
    TKestrovaneGame running;
    ASSERT_TRUE(running.LoadGame(dir / "game.kpf", "", 2, false, nullptr, nullptr));
    ASSERT_TRUE(WriteSavegameState(running, dir / "save.dat"));
    TLogCapture log;
    EXPECT_TRUE(running.LoadSavegame(dir / "save.dat", "")) << "the state the game wrote does not load";
    EXPECT_EQ(log.Count(LOG_ERROR), 0u);
  }
}

}  // namespace
