// Dialogs in the real game control: a dialog shows its lines in the choice
// area under the hero's dialog cursor (lit over a line), holds the mouse for
// itself and the game's texts-or-dialog test, is drawn over the game, and
// ends with a chosen line, giving the cursor back to the active command.
#include <gtest/gtest.h>

#include <set>

#include "ksplayer/actions/actionGame.h"
#include "ksplayer/control/cursorControl.h"
#include "ksplayer/interfaces/dialogArea.h"
#include "ksplayer/masterControl.h"
#include "ksplayer/scenes/interactionState.h"
#include "kstables/kestrovaneGame.h"
#include "testGame.h"

namespace {

using namespace xmlname;

class GameControlDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    TTestProject& project = base.project;
    TObjectHandle hero = base.hero;
    talk = Cursor("Talk");
    hero.AddLink(CharacterDialogCursor, talk, false);
    // The hero's bar's standard command becomes his active command, whose
    // cursor comes back after the dialog.
    const TObjectHandle hand = Cursor("Hand");
    TObjectHandle bar = project.Interface("Bar");
    look = project.Button(bar, "Look");
    look.AddLink(ButtonCursor, hand, false);
    bar.AddLink(InterfaceStandardCommand, look, false);
    hero.AddLink(CharacterInterfaces, bar, false);
    // A stone on the scene under the first line.
    TObjectHandle stone = project.Object(project.scene, "Stone", {50, 110});
    stone.SetVPoint(ObjectPolygon, {{0, 0}, {600, 0}, {600, 300}, {0, 300}}, kWriteOnChange);

    TObjectHandle gardener = project.Character("Gardener", project.scene);
    gardener.AddLink(CharacterStartObject, base.start, false);
    dialog = base.HeroDialog(gardener, {"AB", "BA"});
    other = base.HeroDialog(gardener, {});
    ASSERT_TRUE(run.Start(base.Write()));
    control = run.control.get();
    dialog = Find(dialog);
    other = Find(other);
    talk = Find(talk);
    look = Find(look);
    run.Frame(10);
  }
  ~GameControlDialogs() override { TGAction::DeleteAllRunningActions(); }

  TObjectHandle Cursor(const std::string& name) {
    TObjectHandle cursor = base.project.Cursor(name);
    base.project.Animation(cursor, CursorActiveAnimation, name + " lit", base.project.Frames({name + "_lit"}));
    base.project.Animation(cursor, CursorInactiveAnimation, name + " dim", base.project.Frames({name + "_dim"}));
    return cursor;
  }
  TObjectHandle Find(const TObjectHandle& made) {
    TObjectHandle loaded;
    control->GetGameData()->GetObject(made.GetObjectId(), &loaded, false);
    return loaded;
  }
  int CursorId() {
    const TCursorControl::TCursorEntry* entry = control->GetCursorControl()->GetCurrentEntry();
    return entry ? entry->cursorId : -1;
  }
  static int IdOf(const TObjectHandle& object) { return object.GetObjectId().GetObjectId(); }

  TTestGame base;
  TGameControlRun run;
  THGameControl* control = nullptr;
  TObjectHandle dialog, other, talk, look;
};

TEST_F(GameControlDialogs, ARunningDialogTakesTheMouseAndTheCursorUntilALineIsChosen) {
  TObjectHandle gameObject = run.GameObject();
  TCursorControl& cursor = *control->GetCursorControl();
  ASSERT_EQ(gameObject.GetLink(GameActiveCommand), look);
  control->OnMouseMove({50, 250});
  ASSERT_EQ(control->GetInteraction()->GetCurrentObject().GetName(), TUtf8String("Stone"));

  control->StartDialog(dialog);
  EXPECT_EQ(control->GetDialog(), dialog);
  EXPECT_EQ(gameObject.GetLink(GameDialog), dialog);
  EXPECT_FALSE(control->NoTextOrDialog());
  EXPECT_EQ(CursorId(), IdOf(talk));
  control->StartDialog(other);
  EXPECT_EQ(control->GetDialog(), dialog) << "one dialog at a time";
  ASSERT_EQ(control->GetDialogArea().GetLines(), (std::vector<std::string>{"AB", "BA"}));

  // Moves only hover the lines (the first at 10..26 x 100..119); the cursor
  // is lit over one.
  control->OnMouseMove({15, 105});
  run.Frame(10);
  EXPECT_EQ(control->GetDialogArea().GetHoveredLine(), 0);
  EXPECT_TRUE(cursor.IsActive());
  EXPECT_EQ(control->GetLastMousePosition(), (TPoint{50, 250}));
  EXPECT_EQ(control->GetInteraction()->GetCurrentObject().GetName(), TUtf8String("Stone"));
  control->OnMouseMove({200, 105});
  run.Frame(10);
  EXPECT_FALSE(cursor.IsActive());

  // The area is drawn over the game, with the cursor.
  cursor.SetVisible(false);
  run.graphics.Clear();
  EXPECT_TRUE(control->DrawDialog());
  EXPECT_TRUE(cursor.IsVisible());
  std::set<int> rows;
  for (const auto& sprite : run.graphics.Sprites())
    if (sprite.dest.width == 8) rows.insert(static_cast<int>(sprite.dest.y));
  EXPECT_EQ(rows, (std::set<int>{100, 125}));

  // The press of a click chooses nothing; its release chooses the line.
  control->OnMouseMove({15, 130});
  control->OnMouseClick({15, 130}, eEvtMouseLeftButtonDown);
  EXPECT_EQ(control->GetDialog(), dialog);
  EXPECT_TRUE(gameObject.GetLink(GameDialogAction).IsNull());
  control->OnMouseClick({15, 130}, eEvtMouseLeftButtonUp);
  EXPECT_TRUE(control->GetDialog().IsNull());
  EXPECT_TRUE(gameObject.GetLink(GameDialog).IsNull());
  EXPECT_TRUE(control->NoTextOrDialog());
  EXPECT_FALSE(gameObject.GetLink(GameDialogAction).IsNull()) << "the chosen line's action";
  EXPECT_EQ(CursorId(), IdOf(Find(look).GetLink(ButtonCursor)));
  EXPECT_FALSE(cursor.IsActive());
  EXPECT_FALSE(control->DrawDialog());
  // Ending again changes nothing.
  control->EndDialog();
  EXPECT_TRUE(control->GetDialog().IsNull());
}

}  // namespace
