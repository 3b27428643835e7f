// The displayed texts of the real game control:
// - the blocking current text: GameCurrentText, the cursor hidden until its
//   time by the frame is over, skipping part by part;
// - texts drawn with the scene's scroll, what is drawn after them not;
// - one background line per speaker, stopped by its Texts object;
// - one text per object, handed to its drawn object (again after a scene
//   change);
// - a line with nothing to say in the game's language, over at once;
// - every kind of text through a savegame, and an object's text over an
//   object that no text owner is in, kept by none.
#include <gtest/gtest.h>

#include <utility>

#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/control/cursorControl.h"
#include "ksplayer/managedObject.h"
#include "ksplayer/savegames/savegameDirectory.h"
#include "ksplayer/savegames/savegameRun.h"
#include "ksplayer/scenes/sceneEvth.h"
#include "ksplayer/texts/textEvth.h"
#include "kstables/kestrovaneGame.h"
#include "testGame.h"
#include "testsupport/action_builder.h"
#include "testsupport/savegame_check.h"
#include "testsupport/savegame_file.h"
#include "testsupport/scratch_dir.h"
#include "testsupport/test_character.h"

namespace {

using namespace xmlname;

class GameControlTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    base.project.gameObject.SetInt(GameTextSpeed, 100, kWriteOnChange);
    const TObjectHandle hello = base.project.Text("Hello");  // 650 ms
    const TObjectHandle twoParts = base.project.Text("Hello<p1>World");  // 1000 ms, then 650 ms
    const TObjectHandle aside = base.project.Text("Hm");
    const TObjectHandle other = base.project.Character("Other", base.project.scene);
    gameFile = base.Write();
    ASSERT_TRUE(run.Start(gameFile));
    this->hello = Find(hello);
    this->twoParts = Find(twoParts);
    this->aside = Find(aside);
    this->other = Find(other);
    gameObject = run.GameObject();
    control = run.control.get();
  }
  ~GameControlTexts() override { TGAction::DeleteAllRunningActions(); }

  TObjectHandle Find(const TObjectHandle& made) {
    TObjectHandle loaded;
    run.control->GetGameData()->GetObject(made.GetObjectId(), &loaded, false);
    return loaded;
  }

  TTestGame base;
  std::filesystem::path gameFile;
  TGameControlRun run;
  THGameControl* control = nullptr;
  TObjectHandle gameObject, hello, twoParts, aside, other;
};

TEST_F(GameControlTexts, TheCurrentTextHidesTheCursorUntilItsTimeIsOver) {
  TCursorControl& cursor = *control->GetCursorControl();
  ASSERT_TRUE(cursor.IsVisible());
  control->ShowText(hello, nullptr, 2, {}, {100, 50});
  ASSERT_NE(control->GetCurrentText(), nullptr);
  EXPECT_TRUE(gameObject.GetLink(GameCurrentText) == control->GetCurrentText()->GetHandle());
  EXPECT_TRUE(control->IsTextActive(hello));
  EXPECT_FALSE(control->IsTextActive(aside));
  EXPECT_FALSE(control->NoTextOrDialog());
  EXPECT_FALSE(cursor.IsVisible());
  EXPECT_TRUE(control->DrawTexts());

  run.Frame(649);
  EXPECT_TRUE(control->IsTextActive(hello));
  run.Frame(1);
  EXPECT_EQ(control->GetCurrentText(), nullptr);
  EXPECT_TRUE(gameObject.GetLink(GameCurrentText).IsNull());
  EXPECT_TRUE(control->NoTextOrDialog());
  EXPECT_TRUE(cursor.IsVisible());
  EXPECT_FALSE(control->DrawTexts());
  // Its active copy went with it.
  TObjectList copies;
  control->GetGameData()->GetTableObjects(eActiveTexts, &copies, true);
  EXPECT_TRUE(copies.empty());
}

TEST_F(GameControlTexts, TextsFollowTheScenesScrollButWhatIsDrawnAfterThemDoesNot) {
  // The painting draws the dialog and the cursor after the texts, on the
  // screen: with the scene's scroll left current they moved with the view.
  control->ShowText(hello, nullptr, 2, {}, {100, 50});
  for (bool textShown : {true, false}) {
    SCOPED_TRACE(textShown ? "a text shown" : "no text");
    control->SetCurrent();
    EXPECT_EQ(control->DrawTexts(), textShown);
    EXPECT_EQ(TPaintControl::GetCurrent(), control);
    control->StopCurrentText();
  }
}

TEST_F(GameControlTexts, SkippingGoesPartByPartUnlessTheCursorIsHiddenByTheGame) {
  struct TCase {
    const char* name;
    bool hideCursor, alwaysAllow;
    std::vector<std::string> afterSkips;  // the current part after each skip; "-" none
  };
  const std::vector<TCase> cases = {
      {"skippable", false, false, {"World", "-"}},
      {"hidden cursor", true, false, {"Hello", "Hello"}},
      {"hidden cursor, always allowed", true, true, {"World", "-"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    gameObject.SetBool(GameHideCursor, c.hideCursor, kWriteOnChange);
    gameObject.SetBool(GameAlwaysAllowSkipText, c.alwaysAllow, kWriteOnChange);
    control->ShowText(twoParts, nullptr, 0, {}, {0, 0});
    for (const std::string& expected : c.afterSkips) {
      control->SkipText();
      THText* current = control->GetCurrentText();
      EXPECT_EQ(current ? current->GetHandle().GetString(TextCurrentText) : "-", expected);
    }
    EXPECT_EQ(gameObject.GetLink(GameCurrentText).IsNull(), c.afterSkips.back() == "-");
    control->StopCurrentText();
  }
}

TEST_F(GameControlTexts, AClickSkipsOnePartOnItsRelease) {
  TCursorControl& cursor = *control->GetCursorControl();
  control->ShowText(twoParts, nullptr, 0, {}, {0, 0});
  ASSERT_FALSE(cursor.IsVisible());
  auto part = [this] { return control->GetCurrentText()->GetHandle().GetString(TextCurrentText); };
  control->OnMouseClick({10, 10}, eEvtMouseLeftButtonDown);
  EXPECT_EQ(part(), "Hello");
  control->OnMouseClick({10, 10}, eEvtMouseLeftButtonUp);
  EXPECT_EQ(part(), "World");
  control->OnMouseClick({10, 10}, eEvtMouseRightButtonDown);
  control->OnMouseClick({10, 10}, eEvtMouseRightButtonUp);
  EXPECT_EQ(control->GetCurrentText(), nullptr);
  EXPECT_TRUE(cursor.IsVisible());
}

TEST_F(GameControlTexts, ASpeakerSaysOneThingAtATime) {
  TTestCharacter hero(Find(base.hero));
  TTestCharacter other(this->other);

  // A background line each; a second one of his is dropped.
  control->ShowBackgroundText(aside, &hero, 0, {}, {});
  control->ShowBackgroundText(hello, &hero, 0, {}, {});
  control->ShowBackgroundText(hello, &other, 0, {}, {});
  ASSERT_EQ(control->GetCharacterTexts().size(), 2u);
  EXPECT_TRUE(control->GetCharacterTexts()[0]->GetTextObject() == aside);
  EXPECT_TRUE(control->IsCharacterTalking(hero.GetHandle()));
  EXPECT_TRUE(control->IsCharacterTalking(other.GetHandle()));
  EXPECT_TRUE(control->NoTextOrDialog()) << "background lines do not block";

  // His blocking line replaces his background line and blocks new ones.
  control->ShowText(twoParts, &hero, 0, {}, {});
  ASSERT_EQ(control->GetCharacterTexts().size(), 1u);
  EXPECT_EQ(control->GetCharacterTexts()[0]->GetSpeaker(), &other);
  control->ShowBackgroundText(aside, &hero, 0, {}, {});
  EXPECT_EQ(control->GetCharacterTexts().size(), 1u);
  EXPECT_TRUE(control->IsCharacterTalking(hero.GetHandle()));

  // Stopped by its Texts object: the other's background line and the
  // current one.
  control->StopText(hello);
  EXPECT_TRUE(control->GetCharacterTexts().empty());
  control->StopText(twoParts);
  EXPECT_EQ(control->GetCurrentText(), nullptr);
  EXPECT_FALSE(control->IsCharacterTalking(hero.GetHandle()));

  // A background line that timed out goes at the next draw.
  control->ShowBackgroundText(aside, &other, 0, {}, {});
  run.Frame(5000);
  ASSERT_EQ(control->GetCharacterTexts().size(), 1u);
  EXPECT_FALSE(control->GetCharacterTexts()[0]->IsActive());
  control->DrawTexts();
  EXPECT_TRUE(control->GetCharacterTexts().empty());
}

TEST_F(GameControlTexts, AnObjectShowsOneTextAtATime) {
  TManagedObject* start = control->GetScene()->FindObject(Find(base.start));
  ASSERT_NE(start, nullptr);
  control->ShowObjectText(hello, start->GetHandle(), 0, {}, {10, 20});
  control->ShowObjectText(aside, start->GetHandle(), 0, {}, {10, 20});
  ASSERT_EQ(control->GetObjectTexts().size(), 1u);
  THText* shown = control->GetObjectTexts()[0].get();
  EXPECT_TRUE(shown->GetTextObject() == aside);
  EXPECT_EQ(start->GetText(), shown);
  // No time of its own: it stays until removed.
  run.Frame(60000);
  EXPECT_TRUE(shown->IsActive());
  // A scene built anew hands it to the object again.
  start->SetText(nullptr);
  control->ReattachCharacterTexts();
  EXPECT_EQ(start->GetText(), shown);
  control->RemoveObjectText(start->GetHandle());
  EXPECT_TRUE(control->GetObjectTexts().empty());
  EXPECT_EQ(start->GetText(), nullptr);
}

TEST_F(GameControlTexts, EveryKindOfTextComesBackFromASavegame) {
  TManagedObject* start = control->GetScene()->FindObject(Find(base.start));
  // The hero's line names him as its owner; it comes back as the current
  // text all the same, timed by the frame.
  TTestCharacter hero(Find(base.hero));
  control->ShowText(twoParts, &hero, 0, {}, {});
  ASSERT_TRUE(control->GetCurrentText()->GetHandle().GetLink(TextOwner) == hero.GetHandle());
  control->ShowBackgroundText(aside, nullptr, 0, {}, {});
  control->ShowObjectText(hello, start->GetHandle(), 0, {}, {10, 20});
  run.Frame(300);
  TScratchDir scratch;
  InitSavegameDirectory(scratch.Path());
  EXPECT_TRUE(control->SaveSavegameSlot(1));
  TKestrovaneGame& project = static_cast<TKestrovaneGame&>(*control->GetGameData());
  EXPECT_TRUE(EverySavegameLoadsInto(project, scratch.Path(), GameFileLoader(gameFile)));
  InitSavegameDirectory({});
  EXPECT_EQ(control->GetCurrentText()->GetHandle().GetInt(TextTimeElapsed), 300);
  const std::filesystem::path file = base.project.Dir() / "save.dat";
  ASSERT_TRUE(WriteSavegameState(project, file));
  run.Frame(1000);
  run.Frame(1000);
  ASSERT_EQ(control->GetCurrentText(), nullptr);

  // The load as the game control restores a game state.
  ASSERT_TRUE(project.LoadSavegame(file, ""));
  control->ClearTexts();
  gameObject = run.GameObject();
  control->RestoreTexts();
  ASSERT_NE(control->GetCurrentText(), nullptr);
  EXPECT_TRUE(control->IsTextActive(twoParts));
  ASSERT_EQ(control->GetCharacterTexts().size(), 1u);
  EXPECT_TRUE(control->GetCharacterTexts()[0]->GetTextObject() == aside);
  ASSERT_EQ(control->GetObjectTexts().size(), 1u);
  EXPECT_EQ(start->GetText(), control->GetObjectTexts()[0].get());
  // The first part goes on with the 700 ms it had left.
  run.Frame(699);
  EXPECT_EQ(control->GetCurrentText()->GetHandle().GetString(TextCurrentText), "Hello");
  run.Frame(1);
  EXPECT_EQ(control->GetCurrentText()->GetHandle().GetString(TextCurrentText), "World");
}

// An object's text (DISPLAY_OBJECT_TEXT) is owned by the object it stands
// over, saved in TextOwner. Over a way point, an object of a table that no
// text owner is in, the owner is refused with a warning and the text is not
// kept: the game shows none, saves none, and its savegame loads as it was
// shown, drawing nothing more.
class GameControlTextsSaved : public TSavegameRun {};

TEST_F(GameControlTextsSaved, AnObjectTextOverAWayPointIsDroppedAndTheSavegameLoadsAsItWasShown) {
  TTestProject& p = game.project;
  p.gameObject.AddLink(GameObjectFont, p.BitmapFont("Objects"), false);
  const TObjectHandle hello = p.Text("Hello");
  const TObjectHandle ways = p.WaySystem(p.scene, {{0, 0}, {640, 0}, {640, 480}, {0, 480}});
  const TObjectHandle point = p.WayPoint(ways, {100, 400});
  const TObjectHandle show = build.Action("Show", {{eCmdDisplayObjectText, hello, point, 10, 10}});
  // The texts shown over objects, and the others (current text aside).
  auto texts = [](TGameControlRun& run) {
    return std::make_pair(run.control->GetObjectTexts().size(), run.control->GetCharacterTexts().size());
  };
  TGameControlRun run;
  Start(run);
  {
    TLogCapture log;
    Play(run, show);
    EXPECT_TRUE(log.HasWarning("Field TextOwner")) << Said(log);
  }
  ASSERT_EQ(texts(run), std::make_pair(size_t{0}, size_t{0}));
  run.graphics.Clear();
  run.control->DrawTexts();
  const size_t drawnBefore = run.graphics.Sprites().size();
  ASSERT_TRUE(run.control->SaveSavegameSlot(1));
  TLogCapture log;
  ASSERT_TRUE(run.control->LoadSavegameSlot(1)) << Said(log);
  EXPECT_EQ(texts(run), std::make_pair(size_t{0}, size_t{0})) << "(object texts, other texts)";
  EXPECT_EQ(run.control->GetGameData()->GetObjectCount(eActiveTexts), 0);
  run.graphics.Clear();
  run.control->DrawTexts();
  EXPECT_EQ(run.graphics.Sprites().size(), drawnBefore) << "the loaded game draws the text";
}

// A line with nothing to say in the game's language (a text without words,
// or with words in another language only) is over at once, waiting or in
// the background, and what follows it runs: the action goes on at once, the
// speaker is not talking, and his next background line shows.
TEST(GameControlTextsWithoutWords, ALineWithNothingToSayIsOverAtOnceAndWhatFollowsRuns) {
  struct TCase {
    const char* what;
    bool otherLanguage;
  };
  for (const TCase& c : {TCase{"no words", false}, TCase{"words in another language only", true}}) {
    SCOPED_TRACE(c.what);
    TTestGame base;
    TActionBuilder build{base.project};
    base.project.gameObject.SetInt(GameTextSpeed, 100, kWriteOnChange);
    TObjectHandle nothing = base.project.Text(c.otherLanguage ? "Hallo" : "");
    if (c.otherLanguage) {
      TObjectHandle german = base.project.game.CreateObject(eLanguages, base.project.gameObject, GameLanguages);
      german.SetName(TUtf8String("Deutsch"));
      TVText entries;
      nothing.GetVText(TextTextLanguages, entries);
      entries.at(0).language = german.GetObjectId().GetObjectId();
      nothing.SetVText(TextTextLanguages, entries, kWriteOnChange);
    }
    const TObjectHandle hello = base.project.Text("Hello");
    constexpr int kBackground = 1;
    // His waiting line would end a background line of his: it comes first.
    const TObjectHandle talk = build.Action("Talk", {{eCmdSayText, nothing, base.hero, 0},
                                                     {eCmdSayText, nothing, {}, 0},
                                                     {eCmdSayText, nothing, base.hero, kBackground},
                                                     {eCmdSayText, hello, base.hero, kBackground}});
    base.project.gameObject.AddLink(GameStartAction, talk, false);
    TGameControlRun run;
    ASSERT_TRUE(run.Start(base.Write()));
    run.Frame(20);
    THGameControl& control = *run.control;
    EXPECT_EQ(control.GetCurrentText(), nullptr);
    ASSERT_EQ(control.GetCharacterTexts().size(), 1u) << "his background line shows";
    EXPECT_EQ(control.GetCharacterTexts()[0]->GetTextObject().GetObjectId().GetObjectId(),
              hello.GetObjectId().GetObjectId());
    EXPECT_TRUE(control.GetCharacterTexts()[0]->IsActive());
    EXPECT_TRUE(TGAction::GetRunningActions().empty()) << "the action is over";
    TGAction::DeleteAllRunningActions();
  }
}

}  // namespace
