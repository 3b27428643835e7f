// Objects that the game file owns in fields of savegame state (a scene its
// way system in SceneCurrentWaySystem, the game object its action text font
// in GameActionTextFont), in a game played by the real game control: the
// action parts and script calls that set those fields let go of the owned
// object, which stays in the game with every link to it, and a savegame
// written before loads, giving the field its owned object back. The data
// store's side, savegames of the game file alone, is in
// kstables/savegameOwnedLinksInStore_test.cpp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kscommon/scripting/kesLua.h"
#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/savegames/savegameRun.h"
#include "testsupport/project_file_links.h"

namespace {

using namespace xmlname;

class SavegameOwnedLinksInPlay : public TSavegameRun {};

// SET_WAY_SYSTEM with another way system, or with the owned one itself (an
// ordinary link to the object the field owns): the owned way system stays,
// the scene walks on the one set, and a savegame written before gives the
// scene its owned way system back.
TEST_F(SavegameOwnedLinksInPlay, SetWaySystemKeepsTheWaySystemTheSceneOwnsAndAnEarlierSaveLoads) {
  TTestProject& p = game.project;
  TObjectHandle owned = p.game.CreateObject(eWaySystems, TObjectHandle(), -1);
  owned.SetVPoint(WaySystemBorder, {{0, 300}, {640, 300}, {640, 480}, {0, 480}}, kWriteOnChange);
  LinkAsProjectFile(p.scene, SceneCurrentWaySystem, owned, true);
  const TObjectHandle other = p.WaySystem(p.scene, {{0, 0}, {640, 0}, {640, 480}, {0, 480}});
  struct TCase {
    const char* what;
    TObjectHandle set, change;
  };
  const std::vector<TCase> cases = {
      {"another way system", other, build.Action("Other", {{eCmdSetWaySystem, other}})},
      {"the owned way system", owned, build.Action("Again", {{eCmdSetWaySystem, owned}})},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TGameControlRun run;
    Start(run);
    ASSERT_EQ(InGame(run, p.scene).GetLink(SceneCurrentWaySystem), InGame(run, owned));
    ASSERT_TRUE(run.control->SaveSavegameSlot(1));
    Play(run, c.change);
    EXPECT_FALSE(InGame(run, owned).IsNull()) << "the way system is gone from the game";
    EXPECT_EQ(InGame(run, p.scene).GetLink(SceneCurrentWaySystem), InGame(run, c.set));
    TLogCapture log;
    EXPECT_TRUE(run.control->LoadSavegameSlot(1)) << Said(log);
    EXPECT_EQ(InGame(run, p.scene).GetLink(SceneCurrentWaySystem), InGame(run, owned));
    End();
  }
}

// A script sets another action text font, clears it, or sets the very font
// the game object owns (an ordinary link to it): the owned font stays, the
// hero who speaks with it keeps it, and a savegame written before loads.
TEST_F(SavegameOwnedLinksInPlay, AScriptThatReplacesAnOwnedActionTextFontKeepsTheFontAndTheSavegames) {
  TTestProject& p = game.project;
  const TObjectHandle font = p.game.CreateObject(eFonts, TObjectHandle(), -1);
  LinkAsProjectFile(p.gameObject, GameActionTextFont, font, true);
  game.hero.AddLink(CharacterFont, font, false);
  const TObjectHandle other = p.BitmapFont("Other");
  auto id = [](const TObjectHandle& object) {
    return "\"(" + std::to_string(eFonts) + "," + std::to_string(object.GetObjectId().GetObjectId()) + ")\"";
  };
  for (const std::string& change :
       {"game:setValue(VGameActionTextFont, " + id(other) + ")", std::string("game:clearLink(VGameActionTextFont)"),
        "game:setValue(VGameActionTextFont, " + id(font) + ")"}) {
    SCOPED_TRACE(change);
    TGameControlRun run;
    Start(run);
    ASSERT_EQ(run.GameObject().GetLink(GameActionTextFont), InGame(run, font));
    ASSERT_TRUE(run.control->SaveSavegameSlot(1));
    ASSERT_TRUE(LuaDoString(change, "=change")) << change;
    run.Frame(20);
    EXPECT_FALSE(InGame(run, font).IsNull()) << "the font is gone from the game";
    EXPECT_FALSE(InGame(run, game.hero).GetLink(CharacterFont).IsNull()) << "the hero lost his font";
    TLogCapture log;
    EXPECT_TRUE(run.control->LoadSavegameSlot(1)) << Said(log);
    End();
  }
}

}  // namespace
