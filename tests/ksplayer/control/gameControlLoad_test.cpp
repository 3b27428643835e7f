// The game control's loading and start: game files of every kind, the set-up
// of a loaded game (characters, cursors, fonts, key bindings, language,
// definition scripts, the start action), the games that cannot start, and
// replacing the running game by another game file.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include <sys/wait.h>

#include "baselib/composedfileManager.h"
#include "datastruct/datagrp.h"
#include "datastruct/kestrovaneobject.h"
#include "kscommon/fontManager.h"
#include "kscommon/scripting/kesLua.h"
#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/animations/animationGame.h"
#include "ksplayer/animations/animationObject.h"
#include "ksplayer/characters/characterGame.h"
#include "ksplayer/control/cursorControl.h"
#include "ksplayer/control/gameScripting.h"
#include "ksplayer/scenes/sceneEvth.h"
#include "ksplayer/demo/demoGameFile.h"
#include "kstables/character.h"
#include "kstables/tableIds.h"
#include "kstables/text.h"
#include "testGame.h"
#include "testsupport/failing_allocation.h"
#include "testsupport/fatal_line_exit.h"
#include "testsupport/log_capture.h"
#include "testsupport/recording_scripts.h"

namespace {

namespace fs = std::filesystem;
using namespace xmlname;

class GameControlLoad : public ::testing::Test {
 protected:
  ~GameControlLoad() override {
    TGAction::DeleteAllRunningActions();
    TComposedFileManager::CloseAll();
  }
  TTestGame game;
  TGameControlRun run;
};

TEST_F(GameControlLoad, ASmallGameIsSetUpForPlay) {
  TObjectHandle cursor = game.project.Cursor("Arrow");
  game.project.Animation(cursor, CursorActiveAnimation, "lit", game.project.Frames({"lit"}), 100, 1);
  game.project.Animation(cursor, CursorInactiveAnimation, "dim", game.project.Frames({"dim"}), 100, 1);
  TObjectHandle walk = game.project.game.CreateObject(eInterfaces, game.project.gameObject, GameInterfaces);
  TObjectHandle walkButton = game.project.game.CreateObject(eButtons, walk, InterfaceButtons);
  walkButton.AddLink(ButtonCursor, cursor, false);
  game.project.game.CreateObject(eFonts, game.project.gameObject, GameFontLinks);
  TObjectHandle quit = game.project.Action("Quit");
  quit.SetInt(ActionExecutionType, 'q', kWriteOnChange);
  game.project.gameObject.SetInt(GameScrollSpeed, 250, kWriteOnChange);
  TRecordingScripts scripts;
  TObjectHandle definition = game.project.game.CreateObject(eScripts, game.project.gameObject, GameScriptLinks);
  definition.SetName(TUtf8String("Setup"));
  definition.SetInt(ScriptType, 1, kWriteOnChange);
  definition.SetString(ScriptScript, "a = 1<br/>b = 2", kWriteOnChange);

  ASSERT_TRUE(run.Load(game.Write()));
  const TObjectHandle gameObject = run.GameObject();
  EXPECT_EQ(gameObject.GetLink(GameCurrentCharacter).GetName().CStr(), std::string("Hero"));
  EXPECT_EQ(gameObject.GetLink(GameScrollCharacter).GetName().CStr(), std::string("Hero"));
  EXPECT_EQ(gameObject.GetLink(GameCurrentScene).GetName().CStr(), std::string("Scene"));
  EXPECT_TRUE(gameObject.GetBool(GameScrollCenterCharacter));
  ASSERT_EQ(run.control->GetKeyActions().size(), 1u);
  EXPECT_EQ(run.control->GetKeyActions()[0].keyCode, 'q');
  EXPECT_EQ(run.control->GetFontManager()->GetFontCount(), 1);
  ASSERT_EQ(run.control->GetCursorControl()->GetEntries().size(), 1u);
  EXPECT_EQ(run.control->GetCursorControl()->GetEntries()[0]->commandIds,
            std::vector<int>{walkButton.GetObjectId().GetObjectId()});
  EXPECT_EQ(scripts.calls, std::vector<std::string>{"run a = 1\nb = 2"});
  EXPECT_FLOAT_EQ(run.control->GetScrollSpeed(), 0.25f) << "pixels per millisecond";
  EXPECT_EQ(run.control->GetGamePath(), game.project.Dir() / "game.kpf");
  EXPECT_EQ(fs::current_path(), game.project.Dir());
}

TEST_F(GameControlLoad, GamesThatCannotStartSayWhy) {
  // The loader itself refuses scenes without a first character; a game
  // without scenes reaches the set-up, which needs a character to start with.
  struct TCase {
    const char* what;
    bool keepScene;
    bool keepHero;
    std::vector<const char*> errors;
  };
  const std::vector<TCase> cases = {
      {"no scene, no character", false, false,
       {"There must be at least one character for a valid game.", "Failed to initialize game."}},
      {"no scene, no first character", false, true,
       {"An active character must be defined for a valid game.", "Failed to initialize game."}},
      {"a scene without a first character", true, true,
       {"The game must have one character activated as first character in the game settings",
        "Error loading game data from file"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TTestGame spoilt;
    spoilt.project.gameObject.ClearLink(GameFirstCharacter, false);
    if (!c.keepHero) spoilt.project.game.DeleteObject(spoilt.hero);
    if (!c.keepScene) spoilt.project.game.DeleteObject(spoilt.project.scene);
    TGameControlRun fresh;
    TLogCapture log;
    EXPECT_FALSE(fresh.Load(spoilt.Write()));
    for (const char* error : c.errors) EXPECT_TRUE(log.HasError(error)) << error;
  }
}

TEST_F(GameControlLoad, MissingAndDamagedFilesDoNotLoad) {
  std::string path = (game.project.Dir() / "nothing.kpf").string(), password;
  EXPECT_FALSE(run.control->PreLoad(path, password, false));
  std::string empty;
  EXPECT_FALSE(run.control->PreLoad(empty, password, false));
  const fs::path damaged = game.project.Dir() / "damaged.kes";
  std::ofstream(damaged) << "KES3 but nothing after";
  path = damaged.string();
  EXPECT_FALSE(run.control->PreLoad(path, password, false));
}

TEST_F(GameControlLoad, ContainerExtensionsAreMatchedWithoutRegardToCase) {
  const fs::path capitals = game.project.Dir() / "DEMO.KES";
  fs::copy_file(kDemoGame, capitals);
  std::string path = capitals.string(), password;
  ASSERT_TRUE(run.control->PreLoad(path, password, false));
  const int entries = TComposedFileManager::GetMainContainer().GetEntryCount();
  char tail[32];
  std::snprintf(tail, sizeof tail, "#k#-01#%05d#", entries - 1);
  EXPECT_EQ(path, capitals.string() + tail) << "the project is the container's last entry";
  EXPECT_FALSE(password.empty());
  ASSERT_TRUE(run.control->LoadAndInitGame(path, password, "", false));
  EXPECT_EQ(run.GameObject().GetString(GameGameName), "The Garden Key");
}

TEST_F(GameControlLoad, TheLanguageIsChosenByNameElseTheFirst) {
  TObjectHandle english = game.project.gameObject.GetLink(GameStandardLanguage);
  english.SetName(TUtf8String("English"));
  TObjectHandle german = game.project.game.CreateObject(eLanguages, game.project.gameObject, GameLanguages);
  german.SetName(TUtf8String("Deutsch"));
  const fs::path file = game.Write();
  struct TCase {
    const char* asked;
    const char* chosen;
  };
  for (const TCase& c : {TCase{"Deutsch", "Deutsch"}, TCase{"", "English"}, TCase{"Klingon", "English"}}) {
    SCOPED_TRACE(c.asked);
    TGameControlRun fresh;
    std::string path = file.string(), password;
    ASSERT_TRUE(fresh.control->PreLoad(path, password, false));
    ASSERT_TRUE(fresh.control->LoadAndInitGame(path, password, c.asked, false));
    TObjectHandle chosen;
    ASSERT_TRUE(fresh.control->GetGameData()->FindObjectByName(c.chosen, eLanguages, &chosen));
    EXPECT_EQ(GetTextLanguageId(), chosen.GetObjectId().GetObjectId());
  }
}

TEST_F(GameControlLoad, TheStartActionRunsItsFirstStepAtOnce) {
  TObjectHandle start = game.project.Action("Start");
  TObjectHandle flag = game.project.game.CreateObject(eConditions, game.project.scene, SceneConditions);
  TObjectHandle part = game.project.game.CreateObject(eActionParts, start, ActionActionParts);
  part.SetInt(ActionPartCommand, eCmdSetCondition, kWriteOnChange);
  part.AddLink(ActionPartLink, flag, false);
  part.SetInt(ActionPartInt, 0, kWriteOnChange);  // 0 sets it
  game.project.gameObject.AddLink(GameStartAction, start, false);
  ASSERT_TRUE(run.Start(game.Write()));
  TObjectHandle loaded;
  ASSERT_TRUE(run.control->GetGameData()->GetObject(flag.GetObjectId(), &loaded, false));
  EXPECT_TRUE(loaded.GetBool(ConditionValue));
  EXPECT_EQ(run.sound->CallsStartingWith("stop all").size(), 1u) << "showing the scene silences the game";
}

// The game's loading screen: a picture of its own size, so its draws are
// told apart from everything else.
constexpr int kLoadingWidth = 96;
constexpr int kLoadingHeight = 64;

std::string GiveLoadingScreen(TTestGame& game, const std::string& name) {
  const std::string picture = game.project.Picture(name, kLoadingWidth, kLoadingHeight);
  TObjectHandle loading = game.project.gameObject.GetLink(GameLoading);
  loading.SetSprite(LoadingSprite, TSprite(fs::path(picture)), kWriteOnChange);
  return picture;
}

int LoadingScreenDraws(const TRecordingGraphics& graphics) {
  int draws = 0;
  for (const TRecordingGraphics::TDraw& draw : graphics.Sprites())
    draws += draw.dest.width == kLoadingWidth && draw.dest.height == kLoadingHeight;
  return draws;
}

// Whether the picture's texture is in the sprite cache with no picture
// holding it (the statistics list idle entries before the used ones).
bool IsCachedAndIdle(const TGraphicsInterface& renderer, const std::string& picture) {
  std::vector<std::string> lines;
  renderer.GetSpriteCacheStatistics(lines);
  bool inUsedSection = false;
  for (const std::string& line : lines) {
    if (line == "Sprites which are currently used:") inUsedSection = true;
    if (line.rfind(picture + "_", 0) == 0) return !inUsedSection;
  }
  return false;
}

// Nothing draws the loading screen after the load, and a cache clear (a
// replaced game) must find no picture of it holding a texture.
TEST_F(GameControlLoad, OnceTheGameIsLoadedTheLoadingScreenHoldsNoPicture) {
  const std::string picture = GiveLoadingScreen(game, "loading");
  std::string path = game.Write().string(), password;
  ASSERT_TRUE(run.control->PreLoad(path, password, true));
  ASSERT_TRUE(run.control->LoadAndInitGame(path, password, "", true));
  EXPECT_GT(LoadingScreenDraws(run.graphics), 0) << "the loading screen was shown";
  EXPECT_TRUE(IsCachedAndIdle(run.graphics, picture));
}

// Replacing the running game.
class GameControlReplace : public GameControlLoad {
 protected:
  void SetUp() override {
    game.project.gameObject.SetString(GameGameName, "First", kWriteOnChange);
    ASSERT_TRUE(run.Load(game.Write("first.kpf")));
    other.project.gameObject.SetString(GameGameName, "Second", kWriteOnChange);
    TObjectHandle quit = other.project.Action("Quit");
    quit.SetInt(ActionExecutionType, 'x', kWriteOnChange);
    second = other.Write("second.kpf");
  }
  std::string RunningName() const { return run.GameObject().GetString(GameGameName); }
  // The requests that a replacement of the counted run's game by the second
  // game makes where `where` answers true (null: everywhere); 0 where it is
  // not replaced.
  uint64_t CountedReplacement(TGameControlRun& counted, bool (*where)() = nullptr) {
    TLogCapture log;
    failingalloc::CountAllocations(where);
    const bool replaced = counted.control->ReplaceGame(second, true);
    const uint64_t allocations = failingalloc::AllocationsCounted();
    failingalloc::Disarm();
    CloseLua();
    return replaced ? allocations : 0;
  }

  TTestGame other;
  fs::path second;
};

TEST_F(GameControlReplace, AnAbsoluteNameOpensThatGame) {
  const TKestrovane* before = run.control->GetGameData();
  ASSERT_TRUE(run.control->ReplaceGame(second, false));
  EXPECT_EQ(RunningName(), "Second");
  EXPECT_NE(run.control->GetGameData(), before);
  EXPECT_EQ(run.control->GetGamePath(), second);
  ASSERT_EQ(run.control->GetKeyActions().size(), 1u);
  EXPECT_EQ(run.control->GetKeyActions()[0].keyCode, 'x');
  // The new game's field reactions are on.
  run.GameObject().SetInt(GameScrollSpeed, 500, kWriteNotify);
  EXPECT_FLOAT_EQ(run.control->GetScrollSpeed(), 0.5f);
}

TEST_F(GameControlReplace, AGameThatDoesNotLoadLeavesTheRunningGameAsItWas) {
  TLogCapture log;
  EXPECT_FALSE(run.control->ReplaceGame(game.project.Dir() / "missing.kpf", true));
  EXPECT_TRUE(log.HasError("game file does not exists"));

  const fs::path damaged = game.project.Dir() / "damaged.kpf";
  std::ofstream(damaged) << "<KestrovaneAdventure><broken";
  const TKestrovane* before = run.control->GetGameData();
  EXPECT_FALSE(run.control->ReplaceGame(damaged, true));
  EXPECT_TRUE(log.HasError("The game cannot be replaced by"));
  EXPECT_EQ(run.control->GetGameData(), before);
  EXPECT_EQ(RunningName(), "First");
  EXPECT_EQ(run.control->GetGamePath(), game.project.Dir() / "first.kpf");

  // A game that loads but cannot start is refused the same way.
  TTestGame heroless;
  heroless.project.gameObject.ClearLink(GameFirstCharacter, false);
  heroless.project.game.DeleteObject(heroless.project.scene);
  EXPECT_FALSE(run.control->ReplaceGame(heroless.Write(), true));
  EXPECT_TRUE(log.HasError("An active character must be defined for a valid game."));
  EXPECT_EQ(RunningName(), "First");
}

// A script's request waits for the next frame: the script runs inside the
// frame that the replacement would tear down.
int ReplaceFromScript(lua_State* L) {
  const bool accepted = GetGameControl()->ReplaceGame(lua_tostring(L, 1), false);
  lua_pushboolean(L, accepted);
  return 1;
}

TEST_F(GameControlReplace, AReplacementAskedForDuringAFrameHappensAtTheNextFrame) {
  InitLua(*run.control->GetGameData(), "");
  lua_register(GetLuaState(), "replaceWith", &ReplaceFromScript);
  ASSERT_TRUE(LuaDoString("function onFrame() accepted = replaceWith('" + second.string() + "') end"));
  run.control->AddMainLoopHandler("onFrame");
  run.Frame(20);
  EXPECT_EQ(RunningName(), "First") << "not inside the frame that asked";
  ASSERT_TRUE(LuaDoString("assert(accepted == true)"));
  run.Frame(20);
  EXPECT_EQ(RunningName(), "Second");
  CloseLua();
}

// Also outside a frame: closing the script state under the running script
// would pull the ground from under it. The replacing game's state comes with
// the player's commands again, and no hook naming an old game's function.
TEST_F(GameControlReplace, AScriptsReplacementWaitsUntilNoScriptRunsAndTheNewStateHasTheCommands) {
  OpenScriptState(*run.control->GetGameData());
  ASSERT_TRUE(LuaDoString("registerHookFunction('getCharacterAnimationIndex', 'pick')"));
  ASSERT_EQ(TGCharacter::GetAnimationIndexHook(), "pick");
  ASSERT_TRUE(LuaDoString("answers = select('#', ReplaceGame('" + second.string() + "'))"));
  EXPECT_EQ(RunningName(), "First");
  ASSERT_TRUE(LuaDoString("assert(answers == 0)"));
  run.Frame(20);
  EXPECT_EQ(RunningName(), "Second");
  EXPECT_EQ(GetScriptProject(), run.control->GetGameData());
  EXPECT_TRUE(LuaDoString("assert(type(ReplaceGame) == 'function' and type(getObject) == 'function')"));
  EXPECT_EQ(TGCharacter::GetAnimationIndexHook(), "");
  CloseScriptState();
}

// The loading screen shown again by a second replacement draws from
// textures of its own: the first one's went with the sprite cache.
TEST_F(GameControlReplace, AGameReplacedTwiceShowsItsLoadingScreenEachTime) {
  GiveLoadingScreen(other, "second_loading");
  second = other.Write("second.kpf");
  for (int replacement = 1; replacement <= 2; ++replacement) {
    SCOPED_TRACE(replacement);
    run.graphics.Clear();
    ASSERT_TRUE(run.control->ReplaceGame(second, true));
    EXPECT_EQ(RunningName(), "Second");
    EXPECT_GT(LoadingScreenDraws(run.graphics), 0);
  }
}

// A script's replacement is checked inside the asking frame, which shows
// and plays nothing of the new game. At the switch the new game is set up
// behind its loading screen, its music playing until the set-up is done.
TEST_F(GameControlReplace, TheNewGamesLoadingScreenAndMusicComeAtTheSwitchNotInTheAskingFrame) {
  GiveLoadingScreen(other, "second_loading");
  other.project.gameObject.GetLink(GameLoading).SetPath(LoadingMusic, "loading.ogg", kWriteOnChange);
  second = other.Write("second.kpf");
  OpenScriptState(*run.control->GetGameData());
  run.graphics.Clear();
  run.sound->Clear();
  const int frames = run.graphics.frameCount;
  const int presents = run.graphics.presentCount;
  ASSERT_TRUE(LuaDoString("ReplaceGame('" + second.string() + "')"));
  EXPECT_EQ(RunningName(), "First");
  EXPECT_TRUE(run.graphics.draws.empty());
  EXPECT_EQ(run.graphics.frameCount, frames);
  EXPECT_EQ(run.graphics.presentCount, presents);
  EXPECT_TRUE(run.sound->calls.empty()) << run.sound->calls.front();

  run.Frame(20);
  EXPECT_EQ(RunningName(), "Second");
  EXPECT_GT(LoadingScreenDraws(run.graphics), 0);
  EXPECT_EQ(run.graphics.presentCount, presents + 1);
  const std::vector<std::string> music = run.sound->CallsStartingWith("play loading.ogg");
  ASSERT_EQ(music.size(), 1u);
  const auto played = std::find(run.sound->calls.begin(), run.sound->calls.end(), music.front());
  const auto stopped = std::find(run.sound->calls.begin(), run.sound->calls.end(), "stop loading.ogg");
  EXPECT_LT(played, stopped) << "the music stops once the new game is set up";
  CloseScriptState();
}

int ReplaceFromScriptChecked(lua_State* L) {
  lua_pushboolean(L, GetGameControl()->ReplaceGame(lua_tostring(L, 1), false));
  return 1;
}

// A script asks for games inside a frame: the answer says whether the game
// loaded, and what loaded then is what takes over at the next frame.
TEST_F(GameControlReplace, TheAnswerSaysWhetherTheGameLoadedAndTheLoadedGameTakesOverAtTheNextFrame) {
  InitLua(*run.control->GetGameData(), "");
  lua_register(GetLuaState(), "replaceWith", &ReplaceFromScriptChecked);
  const fs::path damaged = game.project.Dir() / "damaged.kpf";
  std::ofstream(damaged) << "<KestrovaneAdventure><broken";
  TTestGame heroless;
  heroless.project.gameObject.ClearLink(GameFirstCharacter, false);
  heroless.project.game.DeleteObject(heroless.project.scene);
  const fs::path cannotStart = heroless.Write("heroless.kpf");
  ASSERT_TRUE(LuaDoString("function onFrame() answers = {replaceWith('" + damaged.string() + "'), replaceWith('" +
                          cannotStart.string() + "'), replaceWith('" + second.string() + "')} end"));
  run.control->AddMainLoopHandler("onFrame");
  run.Frame(20);
  ASSERT_TRUE(LuaDoString("assert(answers[1] == false and answers[2] == false and answers[3] == true)"));
  EXPECT_EQ(RunningName(), "First");

  other.project.gameObject.SetString(GameGameName, "Changed since", kWriteOnChange);
  other.Write("second.kpf");
  run.Frame(20);
  EXPECT_EQ(RunningName(), "Second");
  CloseLua();
}

// Loading the new game opens its files; the running game plays on with its
// own until the switch.
TEST_F(GameControlReplace, UntilTheSwitchTheRunningGameKeepsItsFilesAndDirectory) {
  InitLua(*run.control->GetGameData(), "");
  lua_register(GetLuaState(), "replaceWith", &ReplaceFromScriptChecked);
  const fs::path packed = other.project.Dir() / "packed.kes";
  fs::copy_file(kDemoGame, packed);
  ASSERT_TRUE(LuaDoString("function onFrame() answer = replaceWith('" + packed.string() + "') end"));
  run.control->AddMainLoopHandler("onFrame");
  run.Frame(20);
  ASSERT_TRUE(LuaDoString("assert(answer == true)"));
  EXPECT_EQ(RunningName(), "First");
  EXPECT_FALSE(IsPackedGameFile()) << "the running editor project reads plain files";
  EXPECT_EQ(fs::current_path(), game.project.Dir());

  run.Frame(20);
  EXPECT_EQ(RunningName(), "The Garden Key");
  EXPECT_EQ(run.control->GetGamePath(), packed);
  EXPECT_TRUE(IsPackedGameFile());
  EXPECT_EQ(fs::current_path(), other.project.Dir());
  CloseLua();
}

// What the running game set for the whole player goes with it: the game
// that replaces it starts as a game that starts does, without the quake,
// speech language or hold time the first one left.
TEST_F(GameControlReplace, TheNewGameStartsWithNothingTheRunningGameSetForThePlayer) {
  const TKeptHoldTime keptHoldTime;
  run.control->RegisterGameHandler();
  run.GameObject().SetInt(GameQuakeForce, 8, kWriteOnChange);
  run.GameObject().SetBool(GameQuake, true, kWriteNotifyOnChange);
  run.GameObject().AddLink(
      GameSpeechLanguage, run.control->GetGameData()->CreateObject(eLanguages, run.GameObject(), GameLanguages), true);
  run.GameObject().SetInt(GameHoldTime, 1500, kWriteNotifyOnChange);
  ASSERT_TRUE(run.control->IsQuakeActive());
  ASSERT_NE(GetSpeechLanguageId(), -1);
  ASSERT_EQ(ShellState().holdTime, 1500);

  ASSERT_TRUE(run.control->ReplaceGame(second, true));
  ASSERT_EQ(RunningName(), "Second");
  EXPECT_FALSE(run.control->IsQuakeActive());
  EXPECT_EQ(GetSpeechLanguageId(), -1) << "speech follows the text language";
  EXPECT_EQ(ShellState().holdTime, run.GameObject().GetInt(GameHoldTime));
  CloseLua();
}

// Memory that runs out anywhere in a replacement leaves the running game as
// it was, the refusal said once, until the running game is torn down; from
// there on the new game, set up halfway, cannot play and the old one is
// gone: the player says so in its fatal line and ends. Never does
// std::bad_alloc pass. (It passed, with the running game's files, directory
// and loading screen left to the new game's when it came from the new
// game's load.)
using GameControlReplaceDeathTest = GameControlReplace;

TEST_F(GameControlReplaceDeathTest, MemoryRunningOutRefusesTheReplacementOrEndsThePlayer) {
  GTEST_FLAG_SET(death_test_style, "fast");
  constexpr int kPlaysOn = 4;
  constexpr int kPlaysWrong = 5;
  uint64_t allocations = 0;
  {
    TGameControlRun counted;
    ASSERT_TRUE(counted.Load(game.project.Dir() / "first.kpf"));
    allocations = CountedReplacement(counted);
  }
  ASSERT_GT(allocations, 0u);
  // The running game's directory, as the counted replacement left it.
  fs::current_path(game.project.Dir());
  // What is wrong with the game after an answer (empty where nothing is).
  auto wrong = [this](bool replaced, const TLogCapture& log) -> std::string {
    const bool first = RunningName() == "First";
    if (first == replaced) return replaced ? "the first game plays on" : "the second game plays";
    const fs::path& directory = replaced ? other.project.Dir() : game.project.Dir();
    if (fs::current_path() != directory) return "the directory is " + fs::current_path().string();
    if (replaced) return {};
    if (run.control->GetGamePath() != game.project.Dir() / "first.kpf") return "another game file plays";
    if (log.Count(LOG_ERROR) != 1) return std::to_string(log.Count(LOG_ERROR)) + " error lines";
    if (!log.HasError("The game cannot be replaced by")) return "the refusal is not said";
    return {};
  };
  for (uint64_t depth = 1; depth <= allocations; depth += allocations / 40 + 1) {
    SCOPED_TRACE("at allocation " + std::to_string(depth) + " of " + std::to_string(allocations));
    TLogCapture log;
    EXPECT_EXIT(
        {
          EndTheFatalLineWithItsCode();
          std::string found;
          failingalloc::FailAllocationNumber(depth);
          try {
            const bool replaced = run.control->ReplaceGame(second, true);
            failingalloc::Disarm();
            found = wrong(replaced, log);
          } catch (const std::bad_alloc&) {
            found = "std::bad_alloc passed";
          }
          std::fprintf(stderr, "%s\n", found.empty() ? "The game plays on." : found.c_str());
          std::_Exit(found.empty() ? kPlaysOn : kPlaysWrong);
        },
        [](int status) {
          return WIFEXITED(status) && (WEXITSTATUS(status) == kEndedByTheFatalLine || WEXITSTATUS(status) == kPlaysOn);
        },
        "The player ends: .*memory ran out|The game plays on\\.");
  }
  CloseLua();
}

// The teardown of a game that shows something lets it go in destructors:
// the hero's line clears its links as it goes, an animation cancels its
// frames' preloads and tells the objects that show it, a character told
// that its talk animation went starts its standing one, and the scene lets
// go of the objects it keeps for the next scene. Memory that runs out at
// any allocation of the teardown ends the player in its fatal line too: a
// std::bad_alloc out of a destructor ends it in std::terminate instead.
// (The game of the test above shows nothing, and missed them.)
class GameControlReplaceShowingDeathTest : public GameControlReplace {
 protected:
  void SetUp() override {
    line = game.project.Text("Wait for me.");
    const TObjectHandle fountain = game.project.Object(game.project.scene, "Fountain", {200, 300});
    splash = game.project.Animation(fountain, ObjectAnimations, "Splash", game.project.Frames({"s1", "s2", "s3"}));
    // The hero stands and talks in frames of his own, as a game's hero does.
    TObjectHandle outfit = game.hero.GetLink(CharacterCurrentOutfit);
    TObjectList standing;
    outfit.GetLinks(OutfitStandingAnimations, 0, standing);
    const TVSprite stand = game.project.Frames({"stand"});
    for (TObjectHandle& animation : standing) animation.SetVSprite(AnimationSprites, stand, kWriteOnChange);
    const TVSprite talk = game.project.Frames({"talk1", "talk2"});
    for (int direction : {270, 90, 180, 0}) {
      TObjectHandle talking = game.project.game.CreateObject(eAnimations, outfit, OutfitTalkAnimations);
      talking.SetInt(AnimationDirection, direction, kWriteOnChange);
      talking.SetVSprite(AnimationSprites, talk, kWriteOnChange);
    }
    GameControlReplace::SetUp();
  }

  struct TShown {
    const char* what;
    bool line;
    bool animation;
    bool kept;
  };
  // The first game started anew in its scene, showing what the row says
  // (empty where it does).
  std::string StartShowing(TGameControlRun& running, const TShown& shown) const {
    if (!running.Start(game.project.Dir() / "first.kpf")) return "the first game does not start";
    TKestrovane& project = *running.control->GetGameData();
    if (shown.animation) {
      // As an action part starts it.
      TObjectHandle inGame;
      project.GetObject(splash.GetObjectId(), &inGame, false);
      StartAnimationObject(inGame, false);
      running.Frame(150);
      if (!TGAnimation::IsAnimationRunning(inGame)) return "the animation does not run";
    }
    // As the part that keeps the scene's objects for the next scene does.
    if (shown.kept) running.control->GetScene()->KeepObjects(1, 1);
    if (shown.line) {
      TObjectHandle inGame;
      project.GetObject(line.GetObjectId(), &inGame, false);
      TGCharacter* hero = running.control->GetCurrentCharacter();
      running.control->ShowText(inGame, hero, 0, {}, {});
      if (!running.control->GetCurrentText()) return "the hero's line is not shown";
      if (hero->GetHandle().GetInt(CharacterAnimState) != eTalkAnim) return "the hero does not talk";
    }
    return {};
  }

  // Answers true from the moment the switch takes the control's handler off
  // the running game's object to the moment the control's project is the
  // new one (the new game's load, before, runs in its directory too): it
  // tests pointers and a count, and allocates nothing.
  static bool InTheTeardown() {
    return watched_->GetGameData() == running_ && runningGameData_->GetEventHandlerCount() < handlers_;
  }
  static void WatchTheTeardown(TGameControlRun& running) {
    watched_ = running.control.get();
    running_ = watched_->GetGameData();
    runningGameData_ = running.GameObject().Get()->GetDataGroup();
    handlers_ = runningGameData_->GetEventHandlerCount();
  }

  TObjectHandle line;
  TObjectHandle splash;

 private:
  static inline THGameControl* watched_ = nullptr;
  static inline TKestrovane* running_ = nullptr;
  static inline const TDataGroup* runningGameData_ = nullptr;
  static inline size_t handlers_ = 0;
};

TEST_F(GameControlReplaceShowingDeathTest, MemoryRunningOutInTheTeardownEndsThePlayerInItsFatalLine) {
  GTEST_FLAG_SET(death_test_style, "fast");
  constexpr int kNotEnded = kEndedByTheFatalLine + 1;
  const TShown rows[] = {{"the hero's line", true, false, false},
                         {"an object's animation", false, true, false},
                         {"the scene's objects kept", false, false, true},
                         {"all of them", true, true, true}};
  for (const TShown& shown : rows) {
    SCOPED_TRACE(shown.what);
    uint64_t allocations = 0;
    {
      TGameControlRun counted;
      ASSERT_EQ(StartShowing(counted, shown), "");
      WatchTheTeardown(counted);
      allocations = CountedReplacement(counted, InTheTeardown);
    }
    ASSERT_GT(allocations, 0u);
    TGameControlRun running;
    ASSERT_EQ(StartShowing(running, shown), "");
    for (uint64_t number = 1; number <= allocations; ++number) {
      SCOPED_TRACE("at allocation " + std::to_string(number) + " of " + std::to_string(allocations));
      TLogCapture log;
      EXPECT_EXIT(
          {
            EndTheFatalLineWithItsCode();
            WatchTheTeardown(running);
            failingalloc::FailAllocationNumber(number, nullptr, InTheTeardown);
            const bool replaced = running.control->ReplaceGame(second, true);
            failingalloc::Disarm();
            std::fprintf(stderr, "The replacement answered %s, memory %s.\n", replaced ? "true" : "false",
                         failingalloc::HasFailed() ? "ran out" : "did not run out");
            std::_Exit(kNotEnded);
          },
          ::testing::ExitedWithCode(kEndedByTheFatalLine), "The player ends: .*memory ran out");
    }
    CloseLua();
  }
}

}  // namespace
