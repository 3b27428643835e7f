// A savegame's load refused by the player's road after its judge passed
// (memory running out at any point of the load) leaves the running game
// playing as it was: its shown line, its running action, the project the
// load would have changed and the save written after it; and the next
// save loads.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <new>
#include <string>

#include "baselib/xmlStringWriter.h"
#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/characters/characterGame.h"
#include "ksplayer/savegames/savegameDirectory.h"
#include "ksplayer/texts/textEvth.h"
#include "kstables/character.h"
#include "kstables/kestrovaneGame.h"
#include "testGame.h"
#include "testsupport/action_builder.h"
#include "testsupport/failing_allocation.h"
#include "testsupport/log_capture.h"
#include "testsupport/project_dump.h"
#include "testsupport/savegame_file.h"
#include "testsupport/scratch_dir.h"

namespace {

using namespace xmlname;

std::string StateOf(TKestrovane& project) {
  TXMLStringWriter writer;
  if (!project.SaveToWriter(writer)) return {};
  const TMemoryBuffer& bytes = writer.GetBuffer();
  return std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize());
}

class GameControlSavegameRefused : public ::testing::Test {
 protected:
  ~GameControlSavegameRefused() override {
    TGAction::DeleteAllRunningActions();
    InitSavegameDirectory(std::filesystem::path());
  }
  // The game running: a line shown and an action in its pause, which then
  // sets a value.
  void Play(TGameControlRun& run) {
    ASSERT_TRUE(run.Start(file));
    THGameControl& control = *run.control;
    control.ShowText(Loaded(run, line), control.GetCurrentCharacter(), 0, {}, {});
    TGAction::AddRunningAction(Loaded(run, waiting));
    run.Frame(20);
  }
  static TObjectHandle Loaded(TGameControlRun& run, const TObjectHandle& made) {
    TObjectHandle loaded;
    run.control->GetGameData()->GetObject(made.GetObjectId(), &loaded, false);
    return loaded;
  }

  TTestGame game;
  TScratchDir savegames;
  std::filesystem::path file;
  TObjectHandle line, done, waiting;
};

TEST_F(GameControlSavegameRefused, TheGamePlaysOnAsItWasWhereverTheLoadIsRefused) {
  game.project.gameObject.SetInt(GameFadeEffect, 0, kWriteOnChange);
  line = game.project.Text("The gate is locked, as it always was.");
  TActionBuilder build(game.project);
  done = build.Value("Done", 0);
  waiting = build.Action("Wait", {{eCmdPause, {}, {}, 1000}, {eCmdSetValue, done, {}, 0, 1}});
  file = game.Write();
  InitSavegameDirectory(savegames.Path());
  // The savegame: the game as it starts, another line shown.
  const std::filesystem::path savegame = savegames / "savegame01.dat";
  {
    TGameControlRun saving;
    ASSERT_TRUE(saving.Start(file));
    saving.control->ShowText(Loaded(saving, line), nullptr, 0, {}, {});
    saving.control->PrepareSave();
    TXMLStringWriter writer;
    ASSERT_TRUE(saving.control->GetGameData()->SaveToWriter(writer));
    ASSERT_TRUE(WriteSavegameContainer(writer.GetBuffer(), "kst_savedata1.xml", savegame));
  }
  uint64_t allocations = 0;
  {
    TGameControlRun counted;
    Play(counted);
    TLogCapture log;
    failingalloc::CountAllocations();
    ASSERT_TRUE(counted.control->LoadSavegameFile(savegame, ""));
    allocations = failingalloc::AllocationsCounted();
  }
  // Refused at every depth of the load, then at another: each leaves the
  // game as it was. Memory may run out outside the load too, where the
  // road reads the file or rebuilds a game loaded, and no load is refused.
  int refusals = 0;
  for (uint64_t depth = 1; depth < allocations; depth += allocations / 100 + 1) {
    SCOPED_TRACE("memory runs out at allocation " + std::to_string(depth) + " of " + std::to_string(allocations));
    TGameControlRun run;
    Play(run);
    THGameControl& control = *run.control;
    TKestrovane& project = *control.GetGameData();
    const THText* shown = control.GetCurrentText();
    ASSERT_NE(shown, nullptr);
    bool everyLoadRefused = true;
    for (uint64_t at : {depth, depth / 2 + 1}) {
      control.PrepareSave();
      const std::string before = DumpProject(project);
      const std::string saved = StateOf(project);
      bool refused = false;
      {
        TLogCapture log;
        failingalloc::FailAllocationNumber(at);
        try {
          refused = !control.LoadSavegameFile(savegame, "");
        } catch (const std::bad_alloc&) {
        }
        failingalloc::Disarm();
      }
      everyLoadRefused = everyLoadRefused && refused;
      if (!refused) break;
      ++refusals;
      EXPECT_FALSE(control.IsLoadingSavegame());
      EXPECT_EQ(control.GetCurrentText(), shown);
      EXPECT_TRUE(control.IsTextActive(Loaded(run, line)));
      control.PrepareSave();
      EXPECT_TRUE(DumpProject(project) == before) << "the project changed";
      EXPECT_TRUE(StateOf(project) == saved) << "the save written after the refusal is another";
    }
    if (HasFailure()) break;
    if (!everyLoadRefused) continue;
    // The running action runs on to its end, and the game saves and loads.
    run.Frame(1100);
    run.Frame(20);
    EXPECT_EQ(Loaded(run, done).GetInt(ValueInt), 1);
    TLogCapture log;
    ASSERT_TRUE(control.SaveSavegameSlot(2));
    EXPECT_TRUE(control.LoadSavegameSlot(2));
  }
  ASSERT_GT(refusals, 10);
}

// The lines shown when a load is taken go without touching the game it
// loaded: a speaker who talks in the running game and in the savegame
// talks after the load as in a run that only started and loaded it.
TEST_F(GameControlSavegameRefused, TheLinesALoadReplacesLeaveTheLoadedGameAlone) {
  game.project.gameObject.SetInt(GameFadeEffect, 0, kWriteOnChange);
  line = game.project.Text("The gate is locked, as it always was.");
  // The hero talks in every direction.
  TObjectHandle outfit = game.hero.GetLink(CharacterCurrentOutfit);
  for (int direction : {270, 90, 180, 0}) {
    TObjectHandle talk = game.project.game.CreateObject(eAnimations, outfit, OutfitTalkAnimations);
    talk.SetInt(AnimationDirection, direction, kWriteOnChange);
    talk.SetVSprite(AnimationSprites, game.project.Frames({"talk0", "talk1"}, 20, 40), kWriteOnChange);
    talk.SetInt(AnimationPause, 90, kWriteOnChange);
  }
  game.project.game.ValidateBeforeSave(false);
  file = game.Write();
  InitSavegameDirectory(savegames.Path());
  const std::filesystem::path savegame = savegames / "savegame01.dat";
  {
    TGameControlRun saving;
    ASSERT_TRUE(saving.Start(file));
    saving.control->ShowText(Loaded(saving, line), saving.control->GetCurrentCharacter(), 0, {}, {});
    saving.Frame(20);
    ASSERT_EQ(saving.control->GetCurrentCharacter()->GetHandle().GetInt(CharacterAnimState), eTalkAnim);
    saving.control->PrepareSave();
    TXMLStringWriter writer;
    ASSERT_TRUE(saving.control->GetGameData()->SaveToWriter(writer));
    ASSERT_TRUE(WriteSavegameContainer(writer.GetBuffer(), "kst_savedata1.xml", savegame));
  }
  auto heroAfterTheLoad = [&](bool talking) {
    TGameControlRun run;
    if (!run.Start(file)) return std::string("the game does not start");
    if (talking) {
      run.control->ShowText(Loaded(run, line), run.control->GetCurrentCharacter(), 0, {}, {});
      run.Frame(20);
    }
    if (!run.control->LoadSavegameFile(savegame, "")) return std::string("the savegame does not load");
    std::string hero;
    project_dump_detail::DumpObject(*run.control->GetCurrentCharacter()->GetHandle().Get(), hero);
    return hero;
  };
  EXPECT_EQ(heroAfterTheLoad(true), heroAfterTheLoad(false));
}

}  // namespace
