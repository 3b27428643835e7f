// A savegame's load refused by the player's road after its judge passed
// (memory running out at any point of the load) leaves the running game
// playing as it was: its shown line, its running action, the project the
// load would have changed and the save written after it; and the next
// save loads. A savegame of another game file refused after the switch to
// that game leaves it playing from its start, by every road into the load.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "baselib/xmlStringWriter.h"
#include "kscommon/scripting/kesLua.h"
#include "datastruct/loadBudget.h"
#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/characters/characterGame.h"
#include "ksplayer/control/gameScripting.h"
#include "ksplayer/main/staticSetup.h"
#include "ksplayer/savegames/savegameDirectory.h"
#include "ksplayer/savegames/savegameManaged.h"
#include "ksplayer/scenes/sceneEvth.h"
#include "ksplayer/texts/textEvth.h"
#include "kstables/character.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"
#include "kstables/text.h"
#include "testGame.h"
#include "testsupport/action_builder.h"
#include "testsupport/failing_allocation.h"
#include "testsupport/fatal_line_exit.h"
#include "testsupport/log_capture.h"
#include "testsupport/project_dump.h"
#include "testsupport/savegame_file.h"
#include "testsupport/scratch_dir.h"

namespace {

using namespace xmlname;

// A save's title tells the minute of the wall clock: a fixed one keeps two
// saves of one game alike where a slow run crosses a minute between them.
void PrepareSaveWithFixedTitle(THGameControl& control) {
  control.PrepareSave();
  control.GetGameData()->GetGameObject().SetString(GameSaveGameName, "saved", kWriteOnChange);
}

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
  // The game of a line and an action in its pause, and its savegame: the
  // game as it starts, another line shown.
  std::filesystem::path MakeGameAndSavegame() {
    game.project.gameObject.SetInt(GameFadeEffect, 0, kWriteOnChange);
    line = game.project.Text("The gate is locked, as it always was.");
    TActionBuilder build(game.project);
    done = build.Value("Done", 0);
    waiting = build.Action("Wait", {{eCmdPause, {}, {}, 1000}, {eCmdSetValue, done, {}, 0, 1}});
    file = game.Write();
    InitSavegameDirectory(savegames.Path());
    const std::filesystem::path savegame = savegames / "savegame01.dat";
    TGameControlRun saving;
    if (!saving.Start(file)) return {};
    saving.control->ShowText(Loaded(saving, line), nullptr, 0, {}, {});
    saving.control->PrepareSave();
    TXMLStringWriter writer;
    if (!saving.control->GetGameData()->SaveToWriter(writer) ||
        !WriteSavegameContainer(writer.GetBuffer(), "kst_savedata1.xml", savegame))
      return {};
    return savegame;
  }

  // The game control whose load is watched, and the text it showed before:
  // the load is taken when that text goes, the load still running. From
  // there on the game cannot be put back as it was.
  static inline THGameControl* watched_ = nullptr;
  static inline const THText* shownBefore_ = nullptr;
  static void Watch(TGameControlRun& run) {
    watched_ = run.control.get();
    shownBefore_ = watched_->GetCurrentText();
  }
  static void StopWatching() { watched_ = nullptr; }
  static bool AfterTheTake() {
    return watched_ && watched_->IsLoadingSavegame() && watched_->GetCurrentText() != shownBefore_;
  }
  static bool BeforeTheTake() { return !AfterTheTake(); }
  // How many requests a load of the savegame into the game playing makes
  // where `where` answers true; 0 where it does not load.
  uint64_t CountedLoad(const std::filesystem::path& savegame, bool (*where)()) {
    TGameControlRun counted;
    Play(counted);
    TLogCapture log;
    Watch(counted);
    failingalloc::CountAllocations(where);
    const bool loaded = counted.control->LoadSavegameFile(savegame, "");
    const uint64_t allocations = failingalloc::AllocationsCounted();
    failingalloc::Disarm();
    StopWatching();
    return loaded ? allocations : 0;
  }

  TTestGame game;
  TScratchDir savegames;
  std::filesystem::path file;
  TObjectHandle line, done, waiting;
};

TEST_F(GameControlSavegameRefused, TheGamePlaysOnAsItWasWhereverTheLoadIsRefused) {
  const std::filesystem::path savegame = MakeGameAndSavegame();
  ASSERT_FALSE(savegame.empty());
  const uint64_t allocations = CountedLoad(savegame, BeforeTheTake);
  // Refused at every depth of the load before it is taken, then at another,
  // also where the road reads the file: each leaves the game as it was.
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
      PrepareSaveWithFixedTitle(control);
      const std::string before = DumpProject(project);
      const std::string saved = StateOf(project);
      bool refused = false;
      {
        TLogCapture log;
        Watch(run);
        failingalloc::FailAllocationNumber(at, nullptr, BeforeTheTake);
        refused = !control.LoadSavegameFile(savegame, "");
        failingalloc::Disarm();
        StopWatching();
      }
      everyLoadRefused = everyLoadRefused && refused;
      if (!refused) break;
      ++refusals;
      EXPECT_FALSE(control.IsLoadingSavegame());
      EXPECT_EQ(control.GetCurrentText(), shown);
      EXPECT_TRUE(control.IsTextActive(Loaded(run, line)));
      PrepareSaveWithFixedTitle(control);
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

// The exit of a death test's child whose load came back to a game that
// plays on, and of one whose game is wrong (said on standard error).
constexpr int kPlaysOn = 4;
constexpr int kPlaysWrong = 5;
bool EndedFatallyOrPlaysOn(int status) {
  return WIFEXITED(status) && (WEXITSTATUS(status) == kEndedByTheFatalLine || WEXITSTATUS(status) == kPlaysOn);
}

using GameControlSavegameRefusedDeathTest = GameControlSavegameRefused;

// Memory that runs out once the load was taken, while the game is rebuilt
// from the state, leaves a game restored halfway, which cannot be put back:
// the player says so in its fatal line and ends, never playing on. Only a
// request that answers none leaves its caller a way on without the memory
// (a stable sort of a table's objects then sorts in place), and the load
// comes back, taken whole: the game is as a load with memory leaves it.
TEST_F(GameControlSavegameRefusedDeathTest, MemoryRunningOutInTheRebuildEndsInTheFatalLine) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const std::filesystem::path savegame = MakeGameAndSavegame();
  ASSERT_FALSE(savegame.empty());
  const uint64_t allocations = CountedLoad(savegame, AfterTheTake);
  ASSERT_GT(allocations, 0u);
  std::string loadedState;
  {
    TGameControlRun clean;
    Play(clean);
    ASSERT_TRUE(clean.control->LoadSavegameFile(savegame, ""));
    loadedState = StateOf(*clean.control->GetGameData());
  }
  for (uint64_t depth = 1; depth <= allocations; depth += allocations / 10 + 1) {
    SCOPED_TRACE("at allocation " + std::to_string(depth) + " of " + std::to_string(allocations));
    TGameControlRun run;
    Play(run);
    EXPECT_EXIT(
        {
          EndTheFatalLineWithItsCode();
          Watch(run);
          failingalloc::FailAllocationNumber(depth, nullptr, AfterTheTake);
          bool loaded = false;
          try {
            loaded = run.control->LoadSavegameFile(savegame, "");
          } catch (const std::bad_alloc&) {
            std::fprintf(stderr, "std::bad_alloc passed the load's border\n");
          }
          if (failingalloc::FailedRequestAnswersNull()) {
            failingalloc::Disarm();
            const bool whole = loaded && StateOf(*run.control->GetGameData()) == loadedState;
            std::fprintf(stderr, whole ? "The game plays on.\n" : "The load came back, but not taken whole.\n");
            std::_Exit(whole ? kPlaysOn : kPlaysWrong);
          }
        },
        EndedFatallyOrPlaysOn,
        "The player ends: The savegame '.*savegame01\\.dat' was taken, but memory ran out while the game was "
        "rebuilt from it\\.|The game plays on\\.");
  }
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

// What is wrong with the error lines of a refused load (empty where
// nothing is): a refusal is said in one line, which names the savegame by
// its file (the start-up's says there too that the game starts from its
// beginning).
std::string OneLineNaming(const TLogCapture& log, const std::filesystem::path& savegame) {
  if (log.Count(LOG_ERROR) != 1) return std::to_string(log.Count(LOG_ERROR)) + " error lines";
  for (const TLogRecord& record : log.Records())
    if (record.level == LOG_ERROR && record.text.find(savegame.string()) == std::string::npos)
      return "the error names no savegame: " + record.text;
  return {};
}

// The second game file, beside the first, whose savegame the first game
// loads: its start scene counts its entries and its start action its runs,
// and the savegame was written when both counts stood at 5. Memory runs
// out, or the load's budget is spent, at each depth of the walks of the
// state (its read, its judges, its load), by each road into the load;
// where that refuses the load after the switch to the second game, the
// second game plays from its start: its start scene entered and its start
// action run, once each, said in one error line naming the savegame. (It
// stood in the second game without a scene, and only the start-up's road
// started it, saying the refusal twice.)
class SavegameOfAnotherGameRefused : public ::testing::Test {
 protected:
  // The execution type of a scene's action that runs as the scene is entered.
  static constexpr int kOnEnteringScene = 31;
  static constexpr int kBookmark = 3;
  static constexpr int kMenuSavegame = 1;
  static constexpr int kSavedCount = 5;

  ~SavegameOfAnotherGameRefused() override {
    TGAction::DeleteAllRunningActions();
    InitSavegameDirectory(std::filesystem::path());
  }
  void SetUp() override {
    InitSavegameDirectory(savegames.Path());
    TTestProject& one = first.project;
    one.gameObject.SetInt(GameFadeEffect, 0, kWriteOnChange);
    menu = one.Scene("Menu");
    menu.SetBool(SceneIsMenu, true, kWriteOnChange);
    menu.SetVRect(SceneSavegameAreas, {{0, 0, 64, 48}}, kWriteOnChange);
    loadBookmark = TActionBuilder(one).Action("Load", {{eCmdLoadSaveAutosave, {}, {}, 0, kBookmark}});
    firstFile = first.Write();

    TTestProject& two = second.project;
    two.gameObject.SetInt(GameFadeEffect, 0, kWriteOnChange);
    TActionBuilder build(two);
    entered = build.Value("Entered", 0);
    started = build.Value("Started", 0);
    build.Part(two.OwnAction(two.scene, SceneActions, "Count the entry", kOnEnteringScene),
               {eCmdSetValue, entered, {}, 1, 1});
    two.gameObject.AddLink(GameStartAction, build.Action("Count the start", {{eCmdSetValue, started, {}, 1, 1}}),
                           false);
    spoken = two.Text("Welcome back.", "welcome.ogg");
    secondFile = firstFile.parent_path() / "second.kpf";
    ASSERT_TRUE(two.game.Save(secondFile, nullptr));

    TGameControlRun saving;
    ASSERT_TRUE(saving.Start(secondFile));
    ASSERT_EQ(Count(saving, entered), 1);
    ASSERT_EQ(Count(saving, started), 1);
    InGame(saving, entered).SetInt(ValueInt, kSavedCount, kWriteOnChange);
    InGame(saving, started).SetInt(ValueInt, kSavedCount, kWriteOnChange);
    ASSERT_TRUE(saving.control->SaveSavegameSlot(kBookmark));
    std::filesystem::copy_file(TMSavegame(true, kBookmark, 0, 0).GetFileName(), MenuSavegameFile());
  }

  static std::filesystem::path MenuSavegameFile() { return TMSavegame(false, kMenuSavegame, 0, 0).GetFileName(); }
  static TObjectHandle InGame(TGameControlRun& run, const TObjectHandle& made) {
    TObjectHandle found;
    run.control->GetGameData()->GetObject(made.GetObjectId(), &found, false);
    return found;
  }
  static int Count(TGameControlRun& run, const TObjectHandle& value) { return InGame(run, value).GetInt(ValueInt); }

  // A road into the load: what the first game does before it (false when
  // it fails), and the step that loads.
  struct TRoad {
    const char* what;
    std::function<bool(TGameControlRun&)> prepare;
    std::function<void(TGameControlRun&)> load;
    std::filesystem::path savegame;
  };
  std::vector<TRoad> Roads() {
    return {
        {"the menu's selected savegame",
         [this](TGameControlRun& run) {
           if (!run.Start(firstFile)) return false;
           run.GameObject().AddLink(GameCurrentScene, InGame(run, menu), true);
           run.Frame(20);
           run.control->OnMouseMove({10, 10});
           run.control->GetScene()->SelectSavegameAt({10, 10});
           return run.control->GetScene()->IsInMenu();
         },
         [](TGameControlRun& run) { run.control->LoadSavegameSlot(-1); }, MenuSavegameFile()},
        // The action part asks inside a frame and reads the state there;
        // the load waits for the next frame.
        {"an action part's bookmark, its load waiting for its frame",
         [this](TGameControlRun& run) {
           if (!run.Start(firstFile)) return false;
           TGAction::AddRunningAction(InGame(run, loadBookmark));
           run.Frame(20);
           return true;
         },
         [](TGameControlRun& run) { run.Frame(20); }, TMSavegame(true, kBookmark, 0, 0).GetFileName()},
        {"the start-up's menu savegame", [this](TGameControlRun& run) { return run.Load(firstFile); },
         [](TGameControlRun& run) { run.control->StartGame(kMenuSavegame); }, MenuSavegameFile()},
    };
  }

  // The requests of a state's walks: those made while a load's budget runs.
  static bool InsideAWalk() { return TLoadBudget::Running() != nullptr; }

  // The game control whose load the requests below are counted in, and the
  // project it played before the load; the switch gives it another.
  static inline THGameControl* watched_ = nullptr;
  static inline const TKestrovane* firstProject_ = nullptr;
  static void Watch(TGameControlRun& run) {
    watched_ = run.control.get();
    firstProject_ = watched_->GetGameData();
  }
  static void StopWatching() { watched_ = nullptr; }
  static bool AfterTheSwitch() { return watched_ && watched_->GetGameData() != firstProject_; }
  static bool InsideAWalkAfterTheSwitch() { return InsideAWalk() && AfterTheSwitch(); }
  // The load's own requests outside the walks of the state (whose borders
  // TheGameSwitchedToPlaysFromItsStartByEveryRoad tries): the checks, the
  // set-up and the rebuild around them.
  static bool OutsideTheWalks() { return watched_ && watched_->IsLoadingSavegame() && !InsideAWalk(); }
  static bool OutsideTheWalksBeforeTheSwitch() { return OutsideTheWalks() && !AfterTheSwitch(); }
  static bool OutsideTheWalksAfterTheSwitch() { return OutsideTheWalks() && AfterTheSwitch(); }

  // The road's load with the request of that number where `where` answers
  // true failing (by the raise, else as memory that runs out); true when
  // std::bad_alloc came out of it.
  bool LoadFailing(const TRoad& road, TGameControlRun& run, uint64_t failing, void (*raise)(), bool (*where)()) {
    bool escaped = false;
    Watch(run);
    failingalloc::FailAllocationNumber(failing, raise, where);
    try {
      road.load(run);
    } catch (const std::bad_alloc&) {
      escaped = true;
    }
    failingalloc::Disarm();
    StopWatching();
    return escaped;
  }
  // How many requests the road's load makes where `where` answers true.
  uint64_t CountedLoad(const TRoad& road, bool (*where)()) {
    TGameControlRun counted;
    if (!road.prepare(counted)) return 0;
    TLogCapture log;
    Watch(counted);
    failingalloc::CountAllocations(where);
    road.load(counted);
    const uint64_t allocations = failingalloc::AllocationsCounted();
    failingalloc::Disarm();
    StopWatching();
    return allocations;
  }

  // The road's load with the request of that number inside the walks
  // failing (by the raise, else as memory that runs out). Where that
  // refuses the load after the switch, the second game plays from its
  // start, the refusal said once; the game goes on and the savegame then
  // loads. False where it refuses the load before the switch or passes
  // unseen.
  bool RefusedAfterTheSwitch(const TRoad& road, uint64_t failing, void (*raise)()) {
    TGameControlRun run;
    if (!road.prepare(run)) {
      ADD_FAILURE() << "the first game does not get to the load";
      return false;
    }
    THGameControl& control = *run.control;
    TLogCapture log;
    failingalloc::FailAllocationNumber(failing, raise, InsideAWalk);
    try {
      road.load(run);
    } catch (const std::bad_alloc& escaped) {
      ADD_FAILURE() << "the load's border let " << escaped.what() << " pass";
    }
    failingalloc::Disarm();
    if (control.GetGamePath() != secondFile || Count(run, started) == kSavedCount) return false;
    EXPECT_FALSE(control.IsLoadingSavegame());
    EXPECT_EQ(run.GameObject().GetLink(GameCurrentScene), InGame(run, second.project.scene));
    EXPECT_EQ(Count(run, entered), 1) << "the start scene is entered once";
    EXPECT_EQ(Count(run, started), 1) << "the start action runs once";
    EXPECT_EQ(log.Count(LOG_ERROR), 1u);
    for (const TLogRecord& record : log.Records())
      if (record.level == LOG_ERROR) {
        EXPECT_NE(record.text.find(road.savegame.string()), std::string::npos) << "names no savegame: " << record.text;
        EXPECT_NE(record.text.find("'second.kpf' plays from its start"), std::string::npos) << record.text;
      }
    run.Frame(20);
    TLogCapture again;
    EXPECT_TRUE(control.LoadSavegameFile(road.savegame, "second.kpf"));
    EXPECT_EQ(Count(run, started), kSavedCount);
    return true;
  }

  TTestGame first, second;
  TScratchDir savegames;
  std::filesystem::path firstFile, secondFile;
  TObjectHandle menu, loadBookmark, entered, started, spoken;
};

void RaiseOverBudget() { throw TLoadOverBudget(); }

TEST_F(SavegameOfAnotherGameRefused, TheGameSwitchedToPlaysFromItsStartByEveryRoad) {
  for (const TRoad& road : Roads()) {
    SCOPED_TRACE(road.what);
    uint64_t allocations = 0;
    {
      TGameControlRun counted;
      ASSERT_TRUE(road.prepare(counted));
      TLogCapture log;
      failingalloc::CountAllocations(InsideAWalk);
      road.load(counted);
      allocations = failingalloc::AllocationsCounted();
      failingalloc::Disarm();
      ASSERT_EQ(counted.control->GetGamePath(), secondFile);
      ASSERT_EQ(Count(counted, started), kSavedCount) << "the savegame loads";
    }
    // Memory runs out at each depth in turn; where that refuses the load
    // after the switch, the load's budget is spent there too.
    int refusals = 0;
    for (uint64_t depth = 1; depth <= allocations; depth += allocations / 150 + 1) {
      SCOPED_TRACE("at allocation " + std::to_string(depth) + " of " + std::to_string(allocations));
      if (!RefusedAfterTheSwitch(road, depth, nullptr)) continue;
      ++refusals;
      EXPECT_TRUE(RefusedAfterTheSwitch(road, depth, RaiseOverBudget)) << "the budget spent";
      if (HasFailure()) break;
    }
    EXPECT_GT(refusals, 5);
  }
}

// Memory running out in the load's own work outside the state's walks:
// before the switch (the look-up of the program directory, the empty
// project made for the other game file, its load) the load is refused as
// any other, the first game playing as it was and the refusal said once,
// naming the savegame; after it (the second game's script state, its
// set-up, its rebuild) the second game plays from its start, or, where the
// game left is gone and the new one is set up halfway (or the load was
// taken and the game is rebuilt halfway), the player says so in its fatal
// line and ends. Never does std::bad_alloc pass, nor does the load stay
// marked as running. (It let std::bad_alloc out of every road.)
using SavegameOfAnotherGameRefusedDeathTest = SavegameOfAnotherGameRefused;

TEST_F(SavegameOfAnotherGameRefusedDeathTest, MemoryRunningOutOutsideTheWalksLeavesAGameThatPlays) {
  GTEST_FLAG_SET(death_test_style, "fast");
  // What is wrong with the game after a load that came back (empty where
  // nothing is), from the log's lines and the directory before the load.
  using TCheck = std::function<std::string(const TRoad&, TGameControlRun&, const TLogCapture&,
                                           const std::filesystem::path&)>;
  struct TWindow {
    const char* what;
    bool (*where)();
    TCheck wrong;
  };
  const std::vector<TWindow> windows = {
      {"before the switch", OutsideTheWalksBeforeTheSwitch,
       [&](const TRoad& road, TGameControlRun& run, const TLogCapture& log,
           const std::filesystem::path& directory) -> std::string {
         if (run.control->GetGamePath() == secondFile && Count(run, started) == kSavedCount) return {};
         if (run.control->GetGamePath() != firstFile) return "another game plays: " + run.control->GetGamePath().string();
         if (std::filesystem::current_path() != directory) return "the directory changed";
         return OneLineNaming(log, road.savegame);
       }},
      {"after the switch", OutsideTheWalksAfterTheSwitch,
       [&](const TRoad& road, TGameControlRun& run, const TLogCapture& log,
           const std::filesystem::path&) -> std::string {
         if (run.control->GetGamePath() != secondFile) return "another game plays: " + run.control->GetGamePath().string();
         if (run.GameObject().GetLink(GameCurrentScene) != InGame(run, second.project.scene)) return "no scene";
         // Loaded, or refused after the switch: then from its start.
         if (Count(run, started) == kSavedCount) return {};
         if (Count(run, entered) != 1) return "the start scene is entered " + std::to_string(Count(run, entered)) + " times";
         if (Count(run, started) != 1) return "the start action runs " + std::to_string(Count(run, started)) + " times";
         return OneLineNaming(log, road.savegame);
       }},
  };
  for (const TWindow& window : windows)
    for (const TRoad& road : Roads()) {
      SCOPED_TRACE(std::string(window.what) + ", " + road.what);
      const uint64_t allocations = CountedLoad(road, window.where);
      ASSERT_GT(allocations, 0u);
      for (uint64_t depth = 1; depth <= allocations; depth += allocations / 25 + 1) {
        SCOPED_TRACE("at allocation " + std::to_string(depth) + " of " + std::to_string(allocations));
        TGameControlRun run;
        ASSERT_TRUE(road.prepare(run));
        const std::filesystem::path directory = std::filesystem::current_path();
        TLogCapture log;
        EXPECT_EXIT(
            {
              EndTheFatalLineWithItsCode();
              std::string wrong;
              if (LoadFailing(road, run, depth, nullptr, window.where))
                wrong = "std::bad_alloc passed the load's border";
              else if (run.control->IsLoadingSavegame())
                wrong = "the load is still marked as running";
              else
                wrong = window.wrong(road, run, log, directory);
              std::fprintf(stderr, "%s\n", wrong.empty() ? "The game plays on." : wrong.c_str());
              std::_Exit(wrong.empty() ? kPlaysOn : kPlaysWrong);
            },
            EndedFatallyOrPlaysOn, "The player ends: .*memory ran out|The game plays on\\.");
      }
    }
}

// Memory that runs out as the road names and reads the savegame, before the load's own border, refuses
// the load as any other refusal: nothing above the game control catches std::bad_alloc, and the one line
// names the savegame by its file (it named the menu's "slot -1", or "1 of the menu").
TEST_F(SavegameOfAnotherGameRefused, MemoryRunningOutWhereTheRoadReadsTheSavegameStaysInsideTheGameControl) {
  static constexpr auto kOutsideTheLoad = [] { return watched_ && !watched_->IsLoadingSavegame(); };
  std::vector<TRoad> roads = Roads();
  // The roads that read the savegame in the step that loads: the menu's and
  // the start-up's (the action part reads it in the frame that asks).
  for (const TRoad* road : {&roads[0], &roads[2]}) {
    SCOPED_TRACE(road->what);
    const uint64_t allocations = CountedLoad(*road, kOutsideTheLoad);
    ASSERT_GT(allocations, 0u);
    // Every request up to where the read's own border stands, then some.
    for (uint64_t depth = 1; depth <= allocations; depth += depth < 32 ? 1 : allocations / 50 + 1) {
      SCOPED_TRACE("at allocation " + std::to_string(depth) + " of " + std::to_string(allocations));
      TGameControlRun run;
      ASSERT_TRUE(road->prepare(run));
      TLogCapture log;
      EXPECT_FALSE(LoadFailing(*road, run, depth, nullptr, kOutsideTheLoad)) << "std::bad_alloc left the game control";
      const bool loaded = run.control->GetGamePath() == secondFile && Count(run, started) == kSavedCount;
      EXPECT_TRUE(loaded || run.control->GetGamePath() == firstFile) << run.control->GetGamePath();
      if (!loaded) EXPECT_EQ(OneLineNaming(log, road->savegame), "");
      if (HasFailure()) break;
    }
  }
}

// The line the game left showed is let go as that game is torn down, without calling its script's textStopped
// handler: an action of the game left that the handler started would run in the game switched to, on a freed
// project, once the load is refused after the switch.
TEST_F(SavegameOfAnotherGameRefusedDeathTest, TheGameSwitchedToRunsNoActionOfTheGameLeft) {
  GTEST_FLAG_SET(death_test_style, "fast");
  TActionBuilder(first.project).Action("Left behind", {{eCmdPause, {}, {}, 100000}});
  const TObjectHandle line = first.project.Text("Wait for me.");
  ASSERT_EQ(first.Write(), firstFile);
  for (const TRoad& road : Roads()) {
    SCOPED_TRACE(road.what);
    TGameControlRun run;
    ASSERT_TRUE(road.prepare(run));
    EXPECT_EXIT(
        {
          OpenScriptState(*run.control->GetGameData());
          std::string wrong;
          if (!LuaDoString("function onStop() startAction('Actions[Left behind]') end "
                           "registerEventHandler('textStopped', 'onStop')"))
            wrong = "the handler is not registered";
          run.control->ShowText(InGame(run, line), run.control->GetCurrentCharacter(), 0, {}, {});
          if (!run.control->GetCurrentText()) wrong = "no line is shown";
          TLogCapture log;
          if (LoadFailing(road, run, 1, RaiseOverBudget, InsideAWalkAfterTheSwitch)) wrong = "std::bad_alloc passed";
          if (run.control->GetGamePath() != secondFile || Count(run, started) != 1) wrong = "not refused after the switch";
          TObjectList running;
          TGAction::ListRunningActions(running);
          for (const TObjectHandle& active : running)
            if (active.GetOwner() != run.control->GetGameData() || active.GetObjectId().GetObjectId() < 0)
              wrong = "an action of the game left runs";
          std::fprintf(stderr, "%s\n", wrong.empty() ? "The game plays on." : wrong.c_str());
          std::_Exit(wrong.empty() ? kPlaysOn : kPlaysWrong);
        },
        ::testing::ExitedWithCode(kPlaysOn), "The game plays on\\.");
  }
}

// The player started in the language it was asked for, which is not the first game's standard one: refused after the
// switch, the second game starts in that language, as a start of it by that player does, not in its standard one.
TEST_F(SavegameOfAnotherGameRefused, TheGameSwitchedToStartsInTheLanguageThePlayerWasAskedFor) {
  const std::string asked = "Deutsch";
  TObjectHandle askedInTheSecond;
  for (TTestGame* game : {&first, &second}) {
    askedInTheSecond = game->project.game.CreateObject(eLanguages, game->project.gameObject, GameLanguages);
    askedInTheSecond.SetName(TUtf8String(asked));
  }
  ASSERT_EQ(first.Write(), firstFile);
  ASSERT_TRUE(second.project.game.Save(secondFile, nullptr));
  auto startIn = [&](TGameControlRun& run, const std::filesystem::path& file) {
    std::string path = file.string(), password;
    return run.control->PreLoad(path, password, false) &&
           run.control->LoadAndInitGame(path, password, asked, false);
  };
  int startedIn = -1;
  {
    TGameControlRun secondStarted;
    ASSERT_TRUE(startIn(secondStarted, secondFile));
    startedIn = GetTextLanguageId();
    ASSERT_EQ(startedIn, InGame(secondStarted, askedInTheSecond).GetObjectId().GetObjectId());
  }
  TGameControlRun run;
  ASSERT_TRUE(startIn(run, firstFile));
  ASSERT_EQ(GetTextLanguageId(), startedIn) << "the first game speaks the language asked for";
  run.control->RegisterGameHandler();
  TLogCapture log;
  const TRoad startUp{"the start-up's menu savegame", {},
                      [](TGameControlRun& started) { started.control->StartGame(kMenuSavegame); }};
  ASSERT_FALSE(LoadFailing(startUp, run, 1, RaiseOverBudget, InsideAWalkAfterTheSwitch));
  ASSERT_EQ(run.control->GetGamePath(), secondFile);
  ASSERT_EQ(Count(run, started), 1) << "refused after the switch";
  EXPECT_EQ(GetTextLanguageId(), startedIn);
}

// What the first game set for the whole player (its quake, its speech
// language, the mouse's hold time) outlives a load refused after the switch:
// the second game, playing from its start, shakes, finds no speech for its
// text and holds with the first game's hold time.
TEST_F(SavegameOfAnotherGameRefused, TheGameSwitchedToStartsWithNothingTheGameLeftSet) {
  struct TLeftOver {
    const char* what;
    std::function<void(TGameControlRun&)> setInTheFirstGame;
    // Empty where the second game is as at its start.
    std::function<std::string(TGameControlRun&)> differs;
  };
  const std::vector<TLeftOver> leftOvers = {
      {"a quake",
       [](TGameControlRun& run) {
         run.GameObject().SetInt(GameQuakeForce, 8, kWriteOnChange);
         run.GameObject().SetBool(GameQuake, true, kWriteNotifyOnChange);
       },
       [](TGameControlRun& run) { return run.control->IsQuakeActive() ? "the first game's quake shakes it" : ""; }},
      {"a speech language",
       [](TGameControlRun& run) {
         run.GameObject().AddLink(
             GameSpeechLanguage, run.control->GetGameData()->CreateObject(eLanguages, run.GameObject(), GameLanguages),
             true);
       },
       [this](TGameControlRun& run) {
         std::string text;
         std::filesystem::path speech;
         TTText(InGame(run, spoken)).GetTextAndSpeech(text, speech);
         return speech == "welcome.ogg" ? "" : "its text speaks '" + speech.string() + "'";
       }},
      {"a hold time",
       [](TGameControlRun& run) { run.GameObject().SetInt(GameHoldTime, 1500, kWriteNotifyOnChange); },
       [](TGameControlRun& run) {
         const int own = run.GameObject().GetInt(GameHoldTime);
         return ShellState().holdTime == own ? ""
                                             : "its hold time is " + std::to_string(ShellState().holdTime) +
                                                   ", not its own " + std::to_string(own);
       }},
  };
  const TKeptHoldTime keptHoldTime;
  for (const TLeftOver& leftOver : leftOvers)
    for (const TRoad& road : Roads()) {
      SCOPED_TRACE(std::string(leftOver.what) + ", " + road.what);
      TGameControlRun run;
      ASSERT_TRUE(road.prepare(run));
      leftOver.setInTheFirstGame(run);
      TLogCapture log;
      ASSERT_FALSE(LoadFailing(road, run, 1, RaiseOverBudget, InsideAWalkAfterTheSwitch));
      ASSERT_EQ(run.control->GetGamePath(), secondFile);
      ASSERT_EQ(Count(run, started), 1) << "refused after the switch";
      EXPECT_EQ(leftOver.differs(run), "");
    }
}

}  // namespace
