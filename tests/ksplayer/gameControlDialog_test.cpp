// A dialog through the real game control: an action part starts it, its
// lines take the mouse (a click chooses, it walks no one) and are drawn
// over the game, and the chosen line ends it and plays the exchange; a
// savegame brings a running dialog back.
#include <gtest/gtest.h>

#include "ksplayer/actionCommandTable.h"
#include "ksplayer/actionGame.h"
#include "kstables/kestrovaneGame.h"
#include "testGame.h"
#include "testsupport/action_builder.h"
#include "testsupport/savegame_file.h"
#include "testsupport/scratch_dir.h"

namespace {

using namespace xmlname;

class GameControlDialog : public ::testing::Test {
 protected:
  GameControlDialog() {
    TTestProject& project = game.project;
    // Lines of 10 pixels from y 400 down, 10 apart (the default space).
    TObjectHandle font = project.BitmapFont("Lines", 6, 10);
    game.hero.AddLink(CharacterActiveDialogFont, font, false);
    game.hero.AddLink(CharacterInactiveDialogFont, font, false);
    game.hero.SetRect(CharacterDialogArea, TRect{0, 400, 640, 80}, kWriteOnChange);
    TObjectHandle gardener = project.Character("Gardener", project.scene);
    dialog = project.game.CreateObject(eDialogs, gardener, CharacterDialogs);
    for (const char* line : {"Lovely roses!", "Goodbye."}) {
      TObjectHandle part = project.game.CreateObject(eDialogParts, dialog, DialogDialogParts);
      part.AddLink(DialogPartText, project.Text(line), false);
      part.SetBool(DialogPartAvailable, true, kWriteOnChange);
      part.SetInt(DialogPartReturn, 2, kWriteOnChange);  // the dialog ends
    }
    chat = build.Action("Chat", {{eCmdStartDialog, dialog}});
  }
  ~GameControlDialog() override { TGAction::DeleteAllRunningActions(); }

  TTestGame game;
  TActionBuilder build{game.project};
  TObjectHandle dialog, chat;
  TGameControlRun run;
};

TEST_F(GameControlDialog, AStartedDialogTakesTheMouseUntilALineIsChosen) {
  ASSERT_TRUE(run.Start(game.Write()));
  run.Frame(10);
  THGameControl& control = *run.control;
  EXPECT_FALSE(control.DrawDialog());
  TObjectHandle loadedChat;
  ASSERT_TRUE(control.GetGameData()->GetObject(chat.GetObjectId(), &loadedChat, false));
  TGAction::AddRunningAction(loadedChat);
  run.Frame(10);
  ASSERT_EQ(control.GetDialog().GetObjectId(), dialog.GetObjectId());
  EXPECT_EQ(control.GetDialogArea().GetLines(), (std::vector<std::string>{"Lovely roses!", "Goodbye."}));

  // A click beside the lines walks no one and chooses nothing.
  const TPoint heroAt = run.GameObject().GetLink(GameCurrentCharacter).GetPoint(CharacterDestination);
  control.OnMouseMove({300, 200});
  control.OnMouseClick({300, 200}, eEvtMouseLeftButtonUp);
  run.Frame(10);
  EXPECT_EQ(run.GameObject().GetLink(GameCurrentCharacter).GetPoint(CharacterDestination), heroAt);
  EXPECT_FALSE(control.GetDialog().IsEmpty());
  run.graphics.Clear();
  EXPECT_TRUE(control.DrawDialog());
  EXPECT_FALSE(run.graphics.draws.empty());

  // The second line, chosen: the dialog ends and its exchange plays.
  control.OnMouseMove({20, 425});
  EXPECT_EQ(control.GetDialogArea().GetHoveredLine(), 1);
  control.OnMouseClick({20, 425}, eEvtMouseLeftButtonUp);
  EXPECT_TRUE(control.GetDialog().IsEmpty());
  EXPECT_TRUE(control.GetDialogArea().GetLines().empty());
  EXPECT_NE(TGAction::FindRunningAction(run.GameObject().GetLink(GameDialogAction)), nullptr);
  EXPECT_FALSE(control.DrawDialog());
}

TEST_F(GameControlDialog, ADialogSavedWhileItRunsOffersItsLinesAfterTheLoad) {
  ASSERT_TRUE(run.Start(game.Write()));
  THGameControl& control = *run.control;
  TKestrovaneGame& project = static_cast<TKestrovaneGame&>(*control.GetGameData());
  TObjectHandle loadedDialog;
  ASSERT_TRUE(project.GetObject(dialog.GetObjectId(), &loadedDialog, false));
  control.StartDialog(loadedDialog);
  TScratchDir dir;
  ASSERT_TRUE(WriteSavegameState(project, dir / "state.kbin"));
  control.EndDialog();
  ASSERT_TRUE(control.GetDialogArea().GetLines().empty());

  ASSERT_TRUE(project.LoadSavegame(dir / "state.kbin", ""));
  control.RestoreGameState();
  EXPECT_EQ(control.GetDialog().GetObjectId(), dialog.GetObjectId());
  EXPECT_EQ(control.GetDialogArea().GetLines(), (std::vector<std::string>{"Lovely roses!", "Goodbye."}));
}

}  // namespace
