// The game control in the real player under Xvfb, driven by a scripted
// session (KSPLAYER_INPUT_FEED, on the manual clock of KSPLAYER_FRAME_MS):
// games that cannot start, a game file named in capitals, a key bound to
// quitting, a key the window system has no code for, Escape ending a
// cut-scene, a wide scene scrolling with the pointer at its edge, a docked
// interface taking its room from the scene, a dialog line chosen with a
// click, a shown text standing for its time, clicks right after a faded
// scene change and while a line shows, a game saved in one run coming back
// in the next through the start-up's "-s", a damaged savegame leaving the
// game as it was, FIFOs where files are read (the game file, the savegame of
// "-s", the target of ReplaceGame) failing as files that cannot be opened
// instead of blocking the run, a savegame of "-s" whose field table is
// damaged starting the game afresh, and the demo played by mouse from the
// study to the end of its story.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "baselib/composedfile.h"
#include "baselib/composedfileManager.h"
#include "baselib/containerPasswords.h"
#include "baselib/xmlStringWriter.h"
#include "datastruct/table.h"
#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/demo/demoGameFile.h"
#include "ksplayer/dialogSavegameLoads.h"
#include "ksplayer/playerRun.h"
#include "ksplayer/pngRead.h"
#include "kstables/game.h"
#include "ksplayer/scripting/handlerListLimit.h"
#include "testGame.h"
#include "testsupport/action_builder.h"
#include "testsupport/gl_test_window.h"
#include "testsupport/log_repeat_count.h"
#include "testsupport/raw_container.h"
#include "testsupport/sanitized.h"
#include "testsupport/savegame_check.h"
#include "testsupport/savegame_file.h"

namespace {

namespace fs = std::filesystem;
using namespace xmlname;
using ::testing::HasSubstr;

constexpr int kFailed = 255;
constexpr int kFrameMs = 20;

bool HasDisplay() { return std::getenv("DISPLAY") != nullptr; }

class GameControlProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HasDisplay()) GTEST_SKIP() << "the player needs a display; the program tests run under xvfb-run";
    player.Setenv("KSPLAYER_FRAME_MS", std::to_string(kFrameMs));
  }
  // Plays the game with the session's commands; answers the exit status.
  int Play(const fs::path& gameFile, const std::string& session, std::chrono::seconds timeout = std::chrono::seconds(60),
           const std::vector<std::string>& options = {}) {
    const fs::path feed = scratch.Path() / "session.txt";
    std::ofstream(feed) << session;
    player.Setenv("KSPLAYER_INPUT_FEED", feed.string());
    std::vector<std::string> arguments = {"-w", "-lf", log.string()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back(gameFile.string());
    player.Start(arguments);
    return player.Wait(timeout);
  }
  // The bookmark a run saved becomes the menu savegame of that number (what
  // "-s" loads); no bookmark of that number is left.
  ::testing::AssertionResult BookmarkAsMenuSavegame(int number) {
    const std::string bookmark = "bookmark0" + std::to_string(number) + ".dat";
    for (const auto& entry : fs::recursive_directory_iterator(scratch.Path()))
      if (entry.path().filename() == bookmark) {
        fs::rename(entry.path(), entry.path().parent_path() / ("savegame0" + std::to_string(number) + ".dat"));
        return ::testing::AssertionSuccess();
      }
    return ::testing::AssertionFailure() << "no " << bookmark << " was saved";
  }
  std::string Log() const { return ReadText(log); }
  // Every savegame the runs wrote loads into the game file's project, as
  // the next run's load would check it; one taken during a dialog is loaded
  // by the player twice, fresh and after a choice (dialogSavegameLoads.h),
  // which a test that takes one says how to do.
  ::testing::AssertionResult SavegamesLoad(const fs::path& gameFile) {
    return SavegamesLoad(gameFile, player, scratch.Path(), nullptr);
  }
  ::testing::AssertionResult SavegamesLoad(const fs::path& gameFile, TPlayerRun& run, const fs::path& root,
                                           const TDialogSavegameLoads* dialogLoads) {
    const TLoadGameFile loadGameFile = gameFile == kDemoGame ? TLoadGameFile(LoadDemoGame) : GameFileLoader(gameFile);
    TKestrovaneGame project;
    const bool loaded = loadGameFile(project);
    ::testing::AssertionResult result = ::testing::AssertionFailure() << "no savegame directory";
    if (!loaded) {
      result = ::testing::AssertionFailure() << gameFile << " does not load";
    } else {
      // Every directory counts: the first that fails fails the whole.
      for (const auto& entry : fs::recursive_directory_iterator(root / "home")) {
        if (!entry.is_directory() || entry.path().filename() != "Savegames") continue;
        result = EverySavegameLoadsInto(project, entry.path(), loadGameFile);
        if (!result) break;
      }
    }
    if (result) result = DialogSavegamesPlayOnTheSame(run, root, gameFile, loadGameFile, dialogLoads, dialogLoaded);
    TComposedFileManager::CloseAll();
    return result;
  }

  TScratchDir scratch;
  TPlayerRun player{scratch.Path()};
  fs::path log = scratch.Path() / "run.log";
  TTestGame game;
  TActionBuilder build{game.project};
  // What the dialog savegames' two loads logged.
  std::vector<TDialogSavegameLoaded> dialogLoaded;
};

// A savegame whose XML state repeats an element under a root whose name
// ends in a quote, stored in chunks as older players stored their states.
bool WriteQuotedRootXmlSavegame(const std::string& element, int count, const fs::path& file) {
  TMemoryBuffer state;
  state.AppendString("<SaveGame\" version=\"171\">");
  for (int i = 0; i < count; ++i) state.AppendString(element);
  return WriteSavegameContainer(state, "kst_savedata1.xml", file, kEntryChunked);
}

TEST_F(GameControlProgram, GamesWithoutACharacterToStartWithEndWith255) {
  struct TCase {
    const char* what;
    bool keepScene;
    bool keepHero;
    const char* message;
  };
  const std::vector<TCase> cases = {
      {"no character", false, false, "Error: There must be at least one character for a valid game."},
      {"no first character", false, true, "Error: An active character must be defined for a valid game."},
      {"a scene but no first character", true, true,
       "Error: The game must have one character activated as first character in the game settings"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TTestGame spoilt;
    spoilt.project.gameObject.ClearLink(GameFirstCharacter, false);
    if (!c.keepHero) spoilt.project.game.DeleteObject(spoilt.hero);
    if (!c.keepScene) spoilt.project.game.DeleteObject(spoilt.project.scene);
    TPlayerRun run{scratch.Path() / c.what};
    const fs::path runLog = scratch.Path() / (std::string(c.what) + ".log");
    EXPECT_EQ(run.Run({"-w", "-lf", runLog.string(), spoilt.Write().string()}), kFailed);
    const std::string text = ReadText(runLog);
    EXPECT_THAT(text, HasSubstr(c.message));
    EXPECT_THAT(text, HasSubstr("Error: Init failed, could not load game"));
    EXPECT_THAT(run.Stderr(), HasSubstr("Init failed"));
  }
}

TEST_F(GameControlProgram, AGameFileNamedInCapitalsOpens) {
  const fs::path capitals = scratch.Path() / "GARDEN.KES";
  fs::copy_file(kDemoGame, capitals);
  const fs::path shot = scratch.Path() / "first.png";
  // Escape ends the intro movie.
  EXPECT_EQ(Play(capitals, "1 key Escape\n20 capture " + shot.string() + "\n21 quit\n"), 0) << player.Stderr();
  EXPECT_TRUE(fs::exists(shot));
  EXPECT_THAT(Log(), ::testing::Not(HasSubstr("Error: ")));
}

// Counts the lines of the text that hold the piece.
int CountOf(const std::string& text, const std::string& piece) {
  int count = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
  return count;
}

TEST_F(GameControlProgram, AKeyBoundToQuittingEndsTheRunWithExitStatus0) {
  // Pressing q says so; releasing it quits. Typing "q" is no key press.
  TObjectHandle press = build.Action("Press", {{eCmdExecuteLuaString, {}, {}, 0, 0, 0, "print('pressed q')"}});
  press.SetInt(ActionExecutionType, 'q', kWriteOnChange);
  TObjectHandle quit = build.Action("Quit", {{eCmdQuitGame}});
  quit.SetInt(ActionExecutionType, 10000 + 'q', kWriteOnChange);
  EXPECT_EQ(Play(game.Write(), "5 text q\n10 key q\n"), 0) << player.Stderr();
  EXPECT_EQ(CountOf(Log(), "pressed q"), 1);
  EXPECT_THAT(Log(), ::testing::Not(HasSubstr("Error: ")));
}

TEST_F(GameControlProgram, AKeyTheWindowSystemHasNoCodeForStartsNoAction) {
  // A game action of execution type 0 (the right click) is bound to the key
  // code 0 too, which is the code of a key the window system does not know.
  TObjectHandle rightClick =
      build.Action("Right click", {{eCmdExecuteLuaString, {}, {}, 0, 0, 0, "print('type 0 ran')"}});
  rightClick.SetInt(ActionExecutionType, 0, kWriteOnChange);
  TObjectHandle quit = build.Action("Quit", {{eCmdQuitGame}});
  quit.SetInt(ActionExecutionType, 10000 + 'q', kWriteOnChange);
  player.Setenv("KSPLAYER_INPUT", "keycode:0\nq\n");
  EXPECT_EQ(Play(game.Write(), "100 quit\n"), 0) << player.Stderr();
  EXPECT_EQ(CountOf(Log(), "type 0 ran"), 0);
  EXPECT_THAT(Log(), ::testing::Not(HasSubstr("Scripted input")));
}

TEST_F(GameControlProgram, EscapeEndsACutscene) {
  // Ten minutes of cut-scene, then the game quits.
  TObjectHandle intro = build.Action("Intro", {{eCmdCutscene, {}, {}, 0},
                                               {eCmdPause, {}, {}, 600000},
                                               {eCmdCutscene, {}, {}, 1},
                                               {eCmdQuitGame}});
  game.project.gameObject.AddLink(GameStartAction, intro, false);
  EXPECT_EQ(Play(game.Write(), "20 key Escape\n"), 0) << player.Stderr();
}

// The scene is twice as wide as the game: 64-pixel columns of their own
// colour.
std::string WideBackground(TTestProject& project) {
  const std::string path = (project.Dir() / "wide.png").string();
  TPictureIO picture;
  picture.SetSize(1280, 480);
  picture.SetAlpha();
  if (!picture.InitMemory(true)) return path;
  for (int y = 0; y < 480; ++y) {
    uint8_t* row = picture.GetRow(y);
    for (int x = 0; x < 1280; ++x)
      row = picture.WritePixel(row, static_cast<uint8_t>(x / 64 * 12), 80, static_cast<uint8_t>(255 - x / 64 * 12), 255);
  }
  picture.SaveToFile(path, false);
  return path;
}

TEST_F(GameControlProgram, AWideSceneScrollsWithThePointerAtItsEdge) {
  TObjectHandle scene = game.project.scene;
  scene.SetSprite(SceneSprite, TSprite(fs::path(WideBackground(game.project))), kWriteOnChange);
  scene.SetBool(SceneScrollOnEdges, true, kWriteOnChange);
  game.project.gameObject.SetInt(GameScrollSpeed, 300, kWriteOnChange);
  game.project.gameObject.SetInt(GameCursorHorizontalScrollDistance, 20, kWriteOnChange);
  const fs::path before = scratch.Path() / "before.png";
  const fs::path after = scratch.Path() / "after.png";
  // The pointer rests in the middle, then at the right edge for a second.
  EXPECT_EQ(Play(game.Write(), "3 move 320 240\n5 capture " + before.string() + "\n6 move 635 240\n" +
                                   "56 capture " + after.string() + "\n57 quit\n"),
            0)
      << player.Stderr();
  TScreenshot first, second;
  ASSERT_TRUE(ReadPng(before.string(), first));
  ASSERT_TRUE(ReadPng(after.string(), second));
  // 300 pixels a second for 50 frames of 20 ms: about 300 pixels further
  // right, so the left edge shows the column 300 / 64 = 4 or 5 of the picture.
  const uint32_t left = second.At(2, 100);
  const int column = static_cast<int>(left & 0xFF) / 12;
  EXPECT_EQ(static_cast<int>(first.At(2, 100) & 0xFF) / 12, 0);
  EXPECT_GE(column, 4);
  EXPECT_LE(column, 5);
}

TEST_F(GameControlProgram, AnInterfaceDockedAtTheLeftMovesTheSceneRightOfIt) {
  game.project.scene.SetSprite(SceneSprite, TSprite(fs::path(WideBackground(game.project))), kWriteOnChange);
  // A bar of two 64-pixel columns, without blue, down the left edge.
  TObjectHandle bar = game.project.Interface("Bar");
  TSprite picture(fs::path(game.project.Picture("bar", 128, 480, 0x0000F0)));
  picture.SetPosition({0, 0}, -1);
  bar.SetSprite(InterfaceSprite, picture, kWriteOnChange);
  bar.SetInt(InterfaceDisplacement, 2, kWriteOnChange);
  bar.SetBool(InterfaceVisible, true, kWriteOnChange);
  game.hero.AddLink(CharacterInterfaces, bar, false);
  const fs::path shot = scratch.Path() / "docked.png";
  EXPECT_EQ(Play(game.Write(), "3 move 320 20\n5 capture " + shot.string() + "\n6 quit\n"), 0) << player.Stderr();
  TScreenshot frame;
  ASSERT_TRUE(ReadPng(shot.string(), frame));
  auto blue = [&frame](int x, int y) { return static_cast<int>((frame.At(x, y) >> 16) & 0xFF); };
  auto column = [&frame](int x, int y) { return static_cast<int>(frame.At(x, y) & 0xFF) / 12; };
  for (int x : {2, 60, 125}) EXPECT_EQ(blue(x, 300), 0) << "the bar at " << x;
  // The scene's first column starts where the bar ends, its third at 256.
  EXPECT_EQ(column(130, 300), 0);
  EXPECT_EQ(column(190, 300), 0);
  EXPECT_EQ(column(260, 300), 2);
  EXPECT_EQ(column(636, 300), 7) << "the scene's view is 512 wide";
}

TEST_F(GameControlProgram, AClickOnADialogLineChoosesIt) {
  // The start action opens the dialog; its one line, "AB" in light 8 x 20
  // cells, stands at (10, 100). The line's own action says so.
  TTestProject& project = game.project;
  const TObjectHandle dialog = game.HeroDialog(game.hero, {"AB"});
  TObjectList parts;
  dialog.GetLinksSorted(DialogDialogParts, parts);
  TObjectHandle part = parts.at(0);
  part.SetBool(DialogPartUseAltText, true, kWriteOnChange);  // none: the hero says nothing
  part.SetBool(DialogPartRemove, true, kWriteOnChange);      // once said, the dialog has nothing left
  build.Part(project.game.CreateObject(eActions, part, DialogPartAction),
             {eCmdExecuteLuaString, {}, {}, 0, 0, 0, "print('chose AB')"});
  project.gameObject.AddLink(GameStartAction, build.Action("Talk", {{eCmdStartDialog, dialog}}), false);
  const fs::path during = scratch.Path() / "during.png";
  const fs::path after = scratch.Path() / "after.png";
  EXPECT_EQ(Play(game.Write(), "3 move 14 110\n5 capture " + during.string() +
                                   "\n6 press left\n8 release left\n12 capture " + after.string() + "\n13 quit\n"),
            0)
      << player.Stderr();
  TScreenshot shown, gone;
  ASSERT_TRUE(ReadPng(during.string(), shown));
  ASSERT_TRUE(ReadPng(after.string(), gone));
  const uint32_t background = gone.At(200, 110);
  EXPECT_NE(shown.At(21, 110), background) << "the line's B";
  EXPECT_EQ(gone.At(21, 110), background) << "the dialog is over";
  EXPECT_EQ(CountOf(Log(), "chose AB"), 1);
}

TEST_F(GameControlProgram, AShownTextStandsForItsTimeOrUntilAClickAndTheActionGoesOnAfterIt) {
  // "Hello" at the default speed stands 650 ms: 33 frames of 20 ms. Its
  // glyphs are light cells of 8 x 10 pixels, left-aligned at (200, 200).
  TObjectHandle font = game.project.BitmapFont("Speech", "Helo", 8, 10);
  game.project.gameObject.SetInt(GameSpeakerTextAlignment, 0, kWriteOnChange);
  TObjectHandle hello = game.project.Text("Hello");
  TObjectHandle show = build.Action("Show", {{eCmdDisplayText, hello, font, 200, 200, 0},
                                             {eCmdExecuteLuaString, {}, {}, 0, 0, 0, "print('text over')"},
                                             {eCmdPause, {}, {}, 600000}});
  game.project.gameObject.AddLink(GameStartAction, show, false);
  const fs::path gameFile = game.Write();

  struct TCase {
    const char* name;
    std::string input;
    int goneAt;  // the frame captured once the text is over
  };
  const std::vector<TCase> cases = {
      {"its time", "", 50},
      {"a click", "8 move 320 240\n9 press left\n10 release left\n", 12},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    log = scratch.Path() / (std::to_string(c.goneAt) + ".log");
    const fs::path during = scratch.Path() / "during.png";
    const fs::path after = scratch.Path() / "after.png";
    const std::string goneAt = std::to_string(c.goneAt);
    EXPECT_EQ(Play(gameFile, "5 capture " + during.string() + "\n" + c.input + goneAt + " capture " + after.string() +
                                 "\n" + std::to_string(c.goneAt + 1) + " quit\n"),
              0)
        << player.Stderr();
    TScreenshot shown, gone;
    ASSERT_TRUE(ReadPng(during.string(), shown));
    ASSERT_TRUE(ReadPng(after.string(), gone));
    const uint32_t background = shown.At(150, 204);
    for (int x : {203, 215, 235}) {
      SCOPED_TRACE(x);
      EXPECT_NE(shown.At(x, 204), background);
      EXPECT_EQ(gone.At(x, 204), background) << "the text is gone";
    }
    for (const TPoint& outside : {TPoint{245, 204}, TPoint{215, 195}, TPoint{215, 212}})
      EXPECT_EQ(shown.At(outside.x, outside.y), background)
          << "outside the glyphs at " << outside.x << "," << outside.y;
    EXPECT_EQ(CountOf(Log(), "text over"), 1);
  }
}

// A script for the start action: counts the frames and says, with the
// frame's number, when a text starts or stops.
const char* const kFrameWatch =
    "frame = 0\n"
    "function tick() frame = frame + 1 end\n"
    "registerEventHandler('mainLoop', 'tick')\n"
    "function started() print('frame ' .. frame .. ' text started') end\n"
    "function stopped() print('frame ' .. frame .. ' text stopped') end\n"
    "registerEventHandler('textStarted', 'started')\n"
    "registerEventHandler('textStopped', 'stopped')\n";

// The frame numbers of the log's "frame N <what>" lines, in order.
std::vector<int> FramesOf(const std::string& log, const std::string& what) {
  std::vector<int> frames;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find(": frame ");
    if (at == std::string::npos || line.find(" " + what, at) == std::string::npos) continue;
    frames.push_back(std::stoi(line.substr(at + 8)));
  }
  return frames;
}

TEST_F(GameControlProgram, OnlyTheClickOfThePassRightAfterAFadedSceneChangeIsIgnored) {
  // The start action changes to the garden with a 400 ms fade before the
  // first frame; the game's left-click action says when a click reaches it.
  TObjectHandle garden = game.project.Scene("Garden");
  TObjectHandle gate = game.project.Object(garden, "Gate", {300, 400});
  game.project.gameObject.SetInt(GameFadeEffect, eFadeIn, kWriteOnChange);
  game.project.gameObject.SetInt(GameFadeDelay, 400, kWriteOnChange);
  TObjectHandle start = build.Action("Start", {{eCmdChangeScene, gate, {}, 1, -1}});
  game.project.gameObject.AddLink(GameStartAction, start, false);
  TObjectHandle arrive = game.project.OwnAction(garden, SceneActions, "Arrive", 31);
  build.Part(arrive, {eCmdExecuteLuaString, {}, {}, 0, 0, 0, "print('in the garden')"});
  TObjectHandle click = game.project.OwnAction(game.project.gameObject, GameLeftClickAction, "Click", 0);
  build.Part(click, {eCmdExecuteLuaString, {}, {}, 0, 0, 0, "print('the click reached the game')"});
  const fs::path gameFile = game.Write();

  // The first pass takes the ignore request whether a click is pending or
  // not: a click made during the fade is pending then, a later one is not.
  struct TCase {
    const char* name;
    std::string clicks;
    int reached;
  };
  const std::vector<TCase> cases = {
      {"a click in the first frame", "1 press left\n1 release left\n", 0},
      {"a click in a later frame", "2 press left\n3 release left\n", 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Play(gameFile, "1 move 320 240\n" + c.clicks + "10 quit\n"), 0) << player.Stderr();
    EXPECT_EQ(CountOf(Log(), "in the garden"), 1);
    EXPECT_EQ(CountOf(Log(), "the click reached the game"), c.reached);
  }
}

TEST_F(GameControlProgram, AClickEndsTheLineTheGameWaitsForNotALineSaidInTheBackground) {
  // Clicking the painting makes the hero say a line of 11 characters
  // (1430 ms, 72 frames) and then puts him elsewhere in the scene. A second
  // click comes while the line shows.
  TObjectHandle painting = game.project.Object(game.project.scene, "Painting", {300, 100});
  painting.SetVPoint(ObjectPolygon, {{300, 100}, {500, 100}, {500, 200}, {300, 200}}, kWriteOnChange);
  game.hero.AddLink(CharacterFont, game.project.BitmapFont("Speech", "Helo", 8, 10), false);
  TObjectHandle line = game.project.Text("Hello Hello");
  TObjectHandle start = build.Action("Start", {{eCmdExecuteLuaString, {}, {}, 0, 0, 0, kFrameWatch}});
  game.project.gameObject.AddLink(GameStartAction, start, false);
  TObjectHandle look = game.project.OwnAction(painting, ObjectActions, "Look", 7);
  build.Part(look, {eCmdExecuteLuaString, {}, {}, 0, 0, 0, "print('frame ' .. frame .. ' look')"});
  build.Part(look, {eCmdSayText, line, game.hero, 0});
  build.Part(look, {eCmdPlaceCharacterAtPosition, game.hero, {}, 400, 420});
  const fs::path waited = game.Write("waited.kpf");
  TObjectList parts;
  look.GetLinksSorted(ActionActionParts, parts);
  parts.at(1).SetInt(ActionPartInt, 1, kWriteOnChange);
  const fs::path background = game.Write("background.kpf");

  // The line the game waits for hides the cursor, and a click skips it; a
  // line in the background leaves the cursor to the game, and the click
  // goes to the painting again while the line stands its time.
  struct TCase {
    const char* name;
    fs::path gameFile;
    int looks;
    int lineEndsAt;
  };
  const std::vector<TCase> cases = {
      {"a line the action waits for", waited, 1, 30},
      {"a line in the background", background, 2, 4 + 72},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Play(c.gameFile, "3 move 350 150\n4 press left\n5 release left\n30 press left\n31 release left\n"
                               "120 quit\n"),
              0)
        << player.Stderr();
    EXPECT_EQ(FramesOf(Log(), "look").size(), static_cast<size_t>(c.looks));
    EXPECT_EQ(FramesOf(Log(), "text started"), (std::vector<int>{4}));
    EXPECT_EQ(FramesOf(Log(), "text stopped"), (std::vector<int>{c.lineEndsAt}));
  }
}

TEST_F(GameControlProgram, TheDemoStartsWithItsIntroMovie) {
  // A q pressed while the intro plays is the movie's, not the game's: the
  // movie goes on to its end, each of its pictures shown or, late, dropped,
  // and the game quits only on the q after it.
  constexpr int kIntroPictures = 4 * 25;  // four seconds at 25 a second
  ASSERT_EQ(Play(kDemoGame, "5 key q\n160 key q\n"), 0) << player.Stderr();
  const std::string text = Log();
  const size_t ended = text.find("The movie ended: ");
  ASSERT_NE(ended, std::string::npos) << "no movie played";
  EXPECT_EQ(text.find("The movie ended: ", ended + 1), std::string::npos) << "more than one movie played";
  int shown = -1, dropped = -1;
  ASSERT_EQ(std::sscanf(text.c_str() + ended, "The movie ended: %d pictures shown, %d dropped", &shown, &dropped), 2);
  EXPECT_GT(shown, 0);
  EXPECT_EQ(shown + dropped, kIntroPictures);
  EXPECT_THAT(text, ::testing::Not(HasSubstr("Error: ")));
}

// The columns of the floor band (y 180 to the scene's bottom) where the
// frame differs from the study's picture: where the hero stands. The
// crystal hangs above the band and the cursor waits in the top corner.
struct TSpan {
  int left = -1;
  int right = -1;
  int Centre() const { return (left + right) / 2; }
};
// A smaller bottom leaves out the cursor's action text near the floor's
// lower edge.
TSpan HeroColumns(const TScreenshot& frame, const TScreenshot& study, int bottom = 300) {
  TSpan span;
  for (int x = 0; x < study.width; ++x)
    for (int y = 180; y < bottom; ++y) {
      const uint32_t a = frame.At(x, y), b = study.At(x, y);
      int difference = 0;
      for (int shift : {0, 8, 16}) difference += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
      if (difference <= 24) continue;
      if (span.left < 0) span.left = x;
      span.right = x;
      break;
    }
  return span;
}

TEST_F(GameControlProgram, TheDemoPlaysFromItsIntroToQuitting) {
  // Escape ends the intro; the start action walks the hero from the middle
  // of the study to the window, where he speaks; a click ends his line (the
  // cursor is hidden while he speaks), another on the middle of the floor
  // sends him back there; the bar's Save button saves the game, and he says
  // so until a click ends his line; Q quits. The music of the study plays into the null output. The
  // savegame loads.
  const fs::path atWindow = scratch.Path() / "window.png";
  const fs::path inMiddle = scratch.Path() / "middle.png";
  const std::string session = "1 key Escape\n"
                              "5 move 630 5\n"
                              "130 capture " + atWindow.string() + "\n"
                              "140 move 320 270\n141 press left\n142 release left\n"
                              "144 press left\n145 release left\n146 move 630 5\n"
                              "240 capture " + inMiddle.string() + "\n"
                              "245 move 316 317\n246 press left\n247 release left\n"
                              "255 move 630 5\n260 press left\n261 release left\n"
                              "265 key q\n";
  // Mesa's software renderer draws the study in tens of milliseconds a
  // frame, far more while the other tests run beside it.
  ASSERT_EQ(Play(kDemoGame, session, std::chrono::seconds(240)), 0) << player.Stderr();
  TScreenshot study, first, second;
  ASSERT_TRUE(ReadPng((fs::path(DEMO_DIR) / "pictures" / "study.png").string(), study));
  ASSERT_TRUE(ReadPng(atWindow.string(), first));
  ASSERT_TRUE(ReadPng(inMiddle.string(), second));
  // The window's spot is x 114, the click x 320.
  EXPECT_NEAR(HeroColumns(first, study).Centre(), 114, 20);
  EXPECT_NEAR(HeroColumns(second, study).Centre(), 320, 20);
  EXPECT_THAT(Log(), ::testing::Not(HasSubstr("Error: ")));
  EXPECT_TRUE(SavegamesLoad(kDemoGame));
}

// The first run's start action moves the hero, sets script globals,
// registers a frame handler (the game's definition script defines it),
// saves into a bookmark and quits. Started with "-s 1" on that savegame as
// menu savegame 1, the second run does not start the game afresh: the
// restored handler runs and finds the globals and the hero as they were
// saved.
TEST_F(GameControlProgram, AGameSavedByAnActionComesBackWithTheStartUpsSavegameNumber) {
  constexpr int kDefinitionScript = 1;
  build.Script("Definitions",
               "function tick()\n"
               "  frames = frames + 1\n"
               "  if frames ~= 5 then return end\n"
               "  local at = getObject('Characters[Hero]'):getPoint(VCharacterPosition)\n"
               "  print('restored visits ' .. visits .. ' hero at ' .. at.x .. ',' .. at.y)\n"
               "end\n")
      .SetInt(ScriptType, kDefinitionScript, kWriteOnChange);
  const std::string script =
      "visits = 3\n"
      "frames = 0\n"
      "registerEventHandler('mainLoop', 'tick')\n"
      "getObject('Characters[Hero]'):setValue(VCharacterPosition, {x = 250, y = 410})\n"
      "print('first run')\n";
  const TObjectHandle start = build.Action(
      "Start", {{eCmdExecuteLuaString, {}, {}, 0, 0, 0, script}, {eCmdLoadSaveAutosave, {}, {}, 1, 1, 0}, {eCmdQuitGame}});
  game.project.gameObject.AddLink(GameStartAction, start, false);
  const fs::path gameFile = game.Write();
  ASSERT_EQ(Play(gameFile, "100 quit\n"), 0) << player.Stderr();
  EXPECT_THAT(Log(), ::testing::Not(HasSubstr("restored visits")));
  EXPECT_TRUE(SavegamesLoad(gameFile));
  ASSERT_TRUE(BookmarkAsMenuSavegame(1));

  log = scratch.Path() / "second.log";
  ASSERT_EQ(Play(gameFile, "20 quit\n", std::chrono::seconds(60), {"-s", "1"}), 0) << player.Stderr();
  EXPECT_EQ(CountOf(Log(), "first run"), 0) << "the start action ran again";
  EXPECT_EQ(CountOf(Log(), "restored visits 3 hero at 250,410"), 1) << Log();
  EXPECT_THAT(Log(), ::testing::Not(HasSubstr("Error: ")));

  // A savegame number with no savegame starts the game from its beginning.
  log = scratch.Path() / "third.log";
  ASSERT_EQ(Play(gameFile, "100 quit\n", std::chrono::seconds(60), {"-s", "7"}), 0) << player.Stderr();
  EXPECT_THAT(Log(), HasSubstr("savegame07.dat' could not be loaded: the game starts from its beginning."));
  EXPECT_EQ(CountOf(Log(), "first run"), 1);
}

// Opening a FIFO for reading waits for a writer that never comes. The runs'
// deadline is a hang guard only: a player that hangs is killed (-1).
fs::path MakeFifo(const fs::path& path) {
  fs::create_directories(path.parent_path());
  EXPECT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
  return path;
}

TEST_F(GameControlProgram, AFifoAsTheGameFileEndsTheStartLikeAFileThatCannotBeOpened) {
  const fs::path fifo = MakeFifo(scratch.Path() / "game.kes");
  EXPECT_EQ(Play(fifo, "20 quit\n"), kFailed) << player.Stderr();
  EXPECT_THAT(Log(), HasSubstr("Error: Failed to initialize the composed file '" + fifo.string() + "'."));
  EXPECT_THAT(Log(), HasSubstr("Error: Loading game from file '" + fifo.string() + "' failed!"));
  EXPECT_THAT(player.Stderr(), HasSubstr("Init failed"));
}

TEST_F(GameControlProgram, AFifoAsTheSavegameOfTheStartUpsNumberStartsTheGameFromItsBeginning) {
  game.project.gameObject.SetString(GameCompanyName, "Fifo Company", kWriteOnChange);
  game.project.gameObject.SetString(GameGameName, "Fifo Game", kWriteOnChange);
  const TObjectHandle start = build.Action("Start", {{eCmdExecuteLuaString, {}, {}, 0, 0, 0, "print('first run')"}});
  game.project.gameObject.AddLink(GameStartAction, start, false);
  MakeFifo(scratch.Path() / "home" / "data" / "Fifo Company" / "Fifo Game" / "Savegames" / "savegame01.dat");
  EXPECT_EQ(Play(game.Write(), "20 quit\n", std::chrono::seconds(60), {"-s", "1"}), 0) << player.Stderr();
  EXPECT_THAT(Log(), HasSubstr("savegame01.dat' could not be loaded: the game starts from its beginning."));
  EXPECT_EQ(CountOf(Log(), "first run"), 1);
}

// A menu savegame whose state's field table is damaged starts the game from
// its beginning, saying why, once. A field named twice: read on, the saved
// scene went into the current character's place and the game "loaded" into
// nothing. Two fields that trade places: read on, each took the other's
// value without a line. A root of no children: read on, the header came
// from the nodes as version 17, every version step ran on the game, and the
// hero and the props vanished. The shown scene an any link, which the
// game never sets there: read on, the game loaded with no scene to show,
// without a word. An XML state, as older players wrote, under a root whose
// name ends in a quote, which a scan before the parse took for the start
// of an attribute's value and so saw no tag after it, starts the game from
// its beginning too: nested 300,000 deep (2 KB stored), it took the
// player's whole stack and the player died; of 4 MiB of empty elements,
// its tree took 14 times its text.
TEST_F(GameControlProgram, ADamagedSavegameOfTheStartUpsNumberStartsTheGameFromItsBeginning) {
  game.project.gameObject.SetString(GameCompanyName, "Tests", kWriteOnChange);
  game.project.gameObject.SetString(GameGameName, "Damaged Fields", kWriteOnChange);
  const TObjectHandle start = build.Action("Start", {{eCmdExecuteLuaString, {}, {}, 0, 0, 0, "print('first run')"}});
  game.project.gameObject.AddLink(GameStartAction, start, false);
  const fs::path savegame =
      scratch.Path() / "home" / "data" / "Tests" / "Damaged Fields" / "Savegames" / "savegame01.dat";
  fs::create_directories(savegame.parent_path());
  struct TDamage {
    const char* what;
    bool (*write)(TKestrovane& project, const fs::path& file);
    const char* message;
  };
  const std::vector<TDamage> damages = {
      {"a field named twice",
       [](TKestrovane& project, const fs::path& file) {
         return WriteSavegameWithRenamedNode(project, Game, GameCurrentScene, GameCurrentCharacter, file);
       },
       "Field GameCurrentCharacter (id: 468) is named twice in the schema of Game (id: 116)"},
      {"two fields that trade places",
       [](TKestrovane& project, const fs::path& file) {
         return WriteSavegameWithSwappedNodes(project, Game, GameFadeDelay, GameScrollSpeed, file);
       },
       "GameScrollSpeed (id: 246) stands where the savegame writer puts GameFadeDelay (id: 234) in the schema of "
       "Game (id: 116)"},
      {"a root of no children",
       [](TKestrovane& project, const fs::path& file) {
         return WriteDamagedSavegame(
             project, [](TMemoryBuffer& state) { return SetStateRootChildCount(state, 0); }, file);
       },
       "The schema tree names no header value projectType (id: 53)"},
      {"the shown scene an any link",
       [](TKestrovane& project, const fs::path& file) {
         const TObjectId scene = project.GetGameObject().GetLink(GameCurrentScene).GetObjectId();
         return WriteDamagedSavegame(
             project,
             [scene](TMemoryBuffer& state) {
               return ReplaceStateLink(state, {scene.GetObjectId(), scene.GetTableId()}, {-1, -1, true, false});
             },
             file);
       },
       "Field GameCurrentScene (id: 469) holds an any link, which the savegame writer never writes; its holder is "
       "the game object"},
      {"an XML state nested 300,000 deep under a root whose name ends in a quote",
       [](TKestrovane&, const fs::path& file) { return WriteQuotedRootXmlSavegame("<Game>", 300000, file); },
       "File is corrupt. Error: elements nested too deeply"},
      {"an XML state of 4 MiB of empty elements under a root whose name ends in a quote",
       [](TKestrovane&, const fs::path& file) { return WriteQuotedRootXmlSavegame("<Game/>", 600000, file); },
       "The XML stream's tree would take more than the"},
  };
  for (const TDamage& damage : damages) {
    SCOPED_TRACE(damage.what);
    ASSERT_TRUE(damage.write(game.project.game, savegame));
    log = scratch.Path() / (std::string(damage.what) + ".log");
    EXPECT_EQ(Play(game.Write(), "20 quit\n", std::chrono::seconds(60), {"-s", "1"}), 0) << player.Stderr();
    EXPECT_EQ(CountOf(Log(), damage.message), 1) << Log();
    EXPECT_EQ(CountOf(Log(), "The game state of the savegame '" + savegame.string() + "' cannot be loaded."), 1);
    EXPECT_THAT(Log(), HasSubstr("savegame01.dat' could not be loaded: the game starts from its beginning."));
    EXPECT_EQ(CountOf(Log(), "first run"), 1);
  }
}

// A menu savegame of the start-up's number whose mainLoop list names one
// handler 3,000 times and another once: each is called once a frame (read
// as listed, every frame called the first 3,000 times), and the globals the
// savegame does not hold keep the values the run's definition script gave
// them. One whose list names more handlers than a game can register loads
// without that list, said in one line, and no frame calls any of them
// (read as listed, each name no function answers got a line of its own).
TEST_F(GameControlProgram, ASavegamesHandlerListComesBackEachNameOnceAndWithinTheLimit) {
  constexpr int kDefinitionScript = 1;
  game.project.gameObject.SetString(GameCompanyName, "Tests", kWriteOnChange);
  game.project.gameObject.SetString(GameGameName, "Handler Lists", kWriteOnChange);
  build.Script("Definitions",
               "calls = 0\n"
               "frames = 0\n"
               "function tick() calls = calls + 1 end\n"
               "function report()\n"
               "  frames = frames + 1\n"
               "  if frames == 3 then print('tick ran ' .. calls .. ' times in 3 frames') end\n"
               "end\n")
      .SetInt(ScriptType, kDefinitionScript, kWriteOnChange);
  const TObjectHandle start = build.Action("Start", {{eCmdExecuteLuaString, {}, {}, 0, 0, 0, "print('first run')"}});
  game.project.gameObject.AddLink(GameStartAction, start, false);
  const fs::path savegame =
      scratch.Path() / "home" / "data" / "Tests" / "Handler Lists" / "Savegames" / "savegame01.dat";
  fs::create_directories(savegame.parent_path());
  const auto writeSavegame = [&](const std::string& mainLoop) {
    game.project.gameObject.SetString(GameRegisteredEventHandlers, "mainLoop:" + mainLoop, kWriteOnChange);
    const bool written = WriteDamagedSavegame(game.project.game, [](TMemoryBuffer&) { return true; }, savegame);
    game.project.gameObject.SetString(GameRegisteredEventHandlers, "", kWriteOnChange);
    return written;
  };

  std::string copies;
  for (int i = 0; i < 3000; ++i) copies += "tick,";
  ASSERT_TRUE(writeSavegame(copies + "report"));
  log = scratch.Path() / "copies.log";
  ASSERT_EQ(Play(game.Write(), "20 quit\n", std::chrono::seconds(60), {"-s", "1"}), 0) << player.Stderr();
  EXPECT_EQ(CountOf(Log(), "first run"), 0) << Log();
  EXPECT_EQ(CountOf(Log(), "tick ran 3 times in 3 frames"), 1) << Log();

  std::string many;
  for (size_t i = 0; i <= kHandlerListLimit; ++i) many += "missing" + std::to_string(i) + ",";
  ASSERT_TRUE(writeSavegame(many + "report"));
  log = scratch.Path() / "many.log";
  ASSERT_EQ(Play(game.Write(), "20 quit\n", std::chrono::seconds(60), {"-s", "1"}), 0) << player.Stderr();
  EXPECT_EQ(CountOf(Log(), "first run"), 0) << Log();
  EXPECT_EQ(CountOf(Log(), "The savegame '" + savegame.string() +
                               "' is loaded without its mainLoop handlers: it lists more than the 1000 a game can "
                               "register."),
            1)
      << Log();
  EXPECT_EQ(CountOf(Log(), "missing"), 0) << Log();
  EXPECT_EQ(CountOf(Log(), "tick ran"), 0) << Log();
}

TEST_F(GameControlProgram, AFifoAsTheTargetOfReplaceGameFailsAndTheRunningGameGoesOn) {
  const fs::path fifo = MakeFifo(scratch.Path() / "other.kes");
  const std::string script =
      "frames = 0\n"
      "function tick()\n"
      "  frames = frames + 1\n"
      "  if frames == 3 then ReplaceGame('" + fifo.string() + "') end\n"
      "  if frames == 10 then print('still the first game') end\n"
      "end\n"
      "registerEventHandler('mainLoop', 'tick')\n";
  const TObjectHandle start = build.Action("Start", {{eCmdExecuteLuaString, {}, {}, 0, 0, 0, script}});
  game.project.gameObject.AddLink(GameStartAction, start, false);
  EXPECT_EQ(Play(game.Write(), "30 quit\n"), 0) << player.Stderr();
  // Said once, in the refusal's line, with the reason the container gave.
  EXPECT_THAT(Log(), HasSubstr("Error: The game cannot be replaced by '" + fifo.string() +
                               "' (Failed to initialize the composed file '" + fifo.string() + "'.)"));
  EXPECT_EQ(CountOf(Log(), "Failed to initialize the composed file"), 1);
  EXPECT_THAT(Log(), HasSubstr("still the first game"));
}

// An action part loads a bookmark whose state is damaged while a line
// stands on screen: the load fails, and the game goes on as it was: the line
// stays and ends at its own time (not shown anew by its action), the other
// actions run on and the scripts' globals are as they were.
TEST_F(GameControlProgram, ADamagedSavegameLeavesTheLineOnScreenAndTheGameAsItWas) {
  game.project.gameObject.SetString(GameCompanyName, "Tests", kWriteOnChange);
  game.project.gameObject.SetString(GameGameName, "Damaged Savegame", kWriteOnChange);
  // "Hello" stands 650 ms, until frame 34; its glyphs are light cells of
  // 8 x 10 pixels, left-aligned at (200, 200).
  TObjectHandle font = game.project.BitmapFont("Speech", "Helo", 8, 10);
  game.project.gameObject.SetInt(GameSpeakerTextAlignment, 0, kWriteOnChange);
  TObjectHandle show = build.Action("Show", {{eCmdDisplayText, game.project.Text("Hello"), font, 200, 200, 0}});
  TObjectHandle report = build.Action(
      "Report", {{eCmdPause, {}, {}, 400}, {eCmdExecuteLuaString, {}, {}, 0, 0, 0, "print('visits ' .. visits)"}});
  // The load at frame 10, from slot 1.
  TObjectHandle start = build.Action("Start", {{eCmdExecuteLuaString, {}, {}, 0, 0, 0, "visits = 4"},
                                               {eCmdStartStopAction, show},
                                               {eCmdStartStopAction, report},
                                               {eCmdPause, {}, {}, 200},
                                               {eCmdLoadSaveAutosave, {}, {}, 0, 1}});
  game.project.gameObject.AddLink(GameStartAction, start, false);
  const fs::path gameFile = game.Write();
  const fs::path savegames = scratch.Path() / "home" / "data" / "Tests" / "Damaged Savegame" / "Savegames";
  fs::create_directories(savegames);
  ASSERT_TRUE(WriteCutShortSavegame(game.project.game, savegames / "bookmark01.dat"));

  const fs::path before = scratch.Path() / "before.png";
  const fs::path after = scratch.Path() / "after.png";
  const fs::path over = scratch.Path() / "over.png";
  ASSERT_EQ(Play(gameFile, "5 capture " + before.string() + "\n25 capture " + after.string() + "\n40 capture " +
                               over.string() + "\n41 quit\n"),
            0)
      << player.Stderr();
  EXPECT_THAT(Log(), HasSubstr("bookmark01.dat' cannot be loaded."));
  EXPECT_EQ(CountOf(Log(), "visits 4"), 1) << Log();
  TScreenshot shown, still, gone;
  ASSERT_TRUE(ReadPng(before.string(), shown));
  ASSERT_TRUE(ReadPng(after.string(), still));
  ASSERT_TRUE(ReadPng(over.string(), gone));
  const uint32_t background = shown.At(150, 204);
  for (int x : {203, 215, 235}) {
    SCOPED_TRACE(x);
    EXPECT_NE(shown.At(x, 204), background);
    EXPECT_EQ(still.At(x, 204), shown.At(x, 204)) << "the line stays";
    EXPECT_EQ(gone.At(x, 204), background) << "the line is over at its time";
  }
}

// A part that runs the Lua (the dialog savegame tests log "trace: " lines).
TPartSpec Trace(const std::string& lua) { return TPartSpec{eCmdExecuteLuaString, {}, {}, 0, 0, 0, lua}; }

// The keys of the dialog savegame tests, which act while a dialog waits for
// a choice too: s saves into bookmark 1, l logs "trace: load" and loads it
// (dialogSavegameLoads.h), t logs a tick.
void BindSaveAndLoadKeys(TTestProject& project, TActionBuilder& make) {
  project.gameObject.SetBool(GameExecuteActionsDuringDialog, true, kWriteOnChange);
  make.Action("Save", {{eCmdLoadSaveAutosave, {}, {}, 1, 1, 0}}).SetInt(ActionExecutionType, 's', kWriteOnChange);
  make.Action("Load", {Trace("print('trace: load')"), {eCmdLoadSaveAutosave, {}, {}, 0, 1}})
      .SetInt(ActionExecutionType, 'l', kWriteOnChange);
  make.Action("Tick", {Trace("print('trace: tick')")}).SetInt(ActionExecutionType, 't', kWriteOnChange);
}

// Plays the session in the run, logging into the file of that name under
// the root; answers the exit status.
int PlaySession(TPlayerRun& run, const fs::path& root, const fs::path& gameFile, const std::string& session,
                const std::vector<std::string>& options = {}, const std::string& name = "saving") {
  std::ofstream(root / (name + ".txt")) << session;
  run.Setenv("KSPLAYER_INPUT_FEED", (root / (name + ".txt")).string());
  std::vector<std::string> arguments = {"-w", "-lf", (root / (name + ".log")).string()};
  arguments.insert(arguments.end(), options.begin(), options.end());
  arguments.push_back(gameFile.string());
  return run.Run(arguments);
}

// A dialog of two lines, each with its line, its answer and an alternative
// text, as the editor makes them (the alternative left without words). The
// first line's action is Lua A (counting in a script global), a pause of
// 4 s, Lua B and Lua C; the second's a line of its own, the same pause and
// its end. Keys: s saves into bookmark 1 and l loads it; m runs the road's
// script; t logs a tick. The saving run chooses the first line and saves
// halfway through its pause. Loaded in a fresh run and in one that chose
// the second line first, the game goes on where it was saved, the same in
// both: the rest of the pause (a tick a second after the load falls in it),
// then B and C once, and nothing of the second line. The copy of the action
// a load makes again has the parts that the choice made, in the same
// places, whatever language the run was in or what a text said then.
TEST_F(GameControlProgram, ASaveDuringADialogLinesActionGoesOnAloneAndTheSameInAFreshRunAndAfterAChoice) {
  struct TRoad {
    const char* name;
    std::vector<std::string> loadingOptions;  // of both loading runs
    bool answerHasWords;
    const char* script;  // run by the key m in the saving run, before the choice
  };
  const std::vector<TRoad> roads = {
      {"the loading runs started in a language the first line's texts are not in", {"-l", "Deutsch"}, true, ""},
      {"a script cleared the answer", {}, true, "getObject('DialogParts[First]'):setTextStr(VDialogPartAnswerText, '')"},
      {"a script filled an empty answer", {}, false, "getObject('DialogParts[First]'):setTextStr(VDialogPartAnswerText, 'BA')"},
      {"a script had the line say its alternative text", {}, true,
       "getObject('DialogParts[First]'):setValue(VDialogPartUseAltText, true)"},
  };
  for (const TRoad& road : roads) {
    SCOPED_TRACE(road.name);
    TTestGame played;
    TTestProject& project = played.project;
    TActionBuilder make{project};
    TObjectHandle german = project.game.CreateObject(eLanguages, project.gameObject, GameLanguages);
    german.SetName(TUtf8String("Deutsch"));
    const TObjectHandle dialog = played.HeroDialog(played.hero, {"AB", "BA"});
    TObjectList parts;
    dialog.GetLinksSorted(DialogDialogParts, parts);
    parts.at(0).SetName(TUtf8String("First"));
    // The second line speaks both languages, so that a run in either can choose it.
    TVText bothLanguages;
    parts.at(1).GetLink(DialogPartText).GetVText(TextTextLanguages, bothLanguages);
    bothLanguages.push_back(bothLanguages.at(0));
    bothLanguages.back().language = german.GetObjectId().GetObjectId();
    parts.at(1).GetLink(DialogPartText).SetVText(TextTextLanguages, bothLanguages, kWriteOnChange);
    for (TObjectHandle& part : parts) {
      part.AddLink(DialogPartAnswerText, project.Text(part == parts.at(0) && !road.answerHasWords ? "" : "BA"), false);
      part.AddLink(DialogPartAltText, project.Text(""), false);
    }
    const TObjectHandle first = project.game.CreateObject(eActions, parts.at(0), DialogPartAction);
    make.Part(first, Trace("counter = (counter or 0) + 1 print('trace: A ' .. counter)"));
    make.Part(first, {eCmdPause, {}, {}, 4000});
    make.Part(first, Trace("print('trace: B ' .. counter)"));
    make.Part(first, Trace("print('trace: C ' .. counter)"));
    const TObjectHandle second = project.game.CreateObject(eActions, parts.at(1), DialogPartAction);
    make.Part(second, Trace("print('trace: second line')"));
    make.Part(second, {eCmdPause, {}, {}, 4000});
    make.Part(second, Trace("print('trace: second line ends')"));
    project.gameObject.AddLink(GameStartAction, make.Action("Talk", {{eCmdStartDialog, dialog}}), false);
    BindSaveAndLoadKeys(project, make);
    make.Action("Road", {Trace(road.script)}).SetInt(ActionExecutionType, 'm', kWriteOnChange);
    const fs::path gameFile = played.Write();

    const fs::path root = scratch.Path() / road.name;
    TPlayerRun run{root};
    run.Setenv("KSPLAYER_FRAME_MS", std::to_string(kFrameMs));
    // The first line at (14, 110), the second at (14, 135).
    ASSERT_EQ(PlaySession(run, root, gameFile, "20 key m\n25 move 14 110\n27 press left\n29 release left\n130 key s\n140 quit\n"), 0)
        << run.Stderr();
    TDialogSavegameLoads loads;
    loads.options = road.loadingOptions;
    loads.choice = "25 move 14 135\n27 press left\n29 release left\n";
    loads.after = "50 key t\n300 quit\n";
    dialogLoaded.clear();
    EXPECT_TRUE(SavegamesLoad(gameFile, run, root, &loads));
    ASSERT_EQ(dialogLoaded.size(), 1u);
    EXPECT_EQ(dialogLoaded[0].fresh, std::vector<std::string>({"trace: load", "trace: tick", "trace: B 1", "trace: C 1"}));
  }
}

// The dialog's lines are laid out in the text language when the dialog is
// set, and a load sets it again: the lines shown after the load are in the
// language the state names, whatever language the loading run was in. The
// line reads "AB" in English and "ABABAB" in Deutsch (light 8-pixel cells
// from x 10, at y 100). A run switched to Deutsch by a script saves while
// the dialog waits, and a run started in English loads it; a run in English
// saves, and one started with "-l Deutsch" loads it.
TEST_F(GameControlProgram, TheLinesOfADialogLoadedWhileItWaitsAreInTheStatesLanguage) {
  struct TRoad {
    const char* name;  // of the runs' directory too: the session's capture takes a path without blanks
    std::string savingSession;
    std::vector<std::string> loadingOptions;
    bool deutschShown;
  };
  const std::vector<TRoad> roads = {
      {"state-Deutsch-loaded-in-English", "20 key g\n30 key s\n40 quit\n", {}, true},
      {"state-English-loaded-in-Deutsch", "30 key s\n40 quit\n", {"-l", "Deutsch"}, false},
  };
  for (const TRoad& road : roads) {
    SCOPED_TRACE(road.name);
    TTestGame played;
    TTestProject& project = played.project;
    TActionBuilder make{project};
    TObjectList languages;
    project.gameObject.GetLinks(GameLanguages, 0, languages);
    languages.at(0).SetName(TUtf8String("English"));
    TObjectHandle german = project.game.CreateObject(eLanguages, project.gameObject, GameLanguages);
    german.SetName(TUtf8String("Deutsch"));
    const TObjectHandle dialog = played.HeroDialog(played.hero, {"AB"});
    TObjectList lines;
    dialog.GetLinksSorted(DialogDialogParts, lines);
    TObjectHandle text = lines.at(0).GetLink(DialogPartText);
    TVText both;
    text.GetVText(TextTextLanguages, both);
    both.push_back(both.at(0));
    both.back().text = TUtf8String("ABABAB");
    both.back().language = german.GetObjectId().GetObjectId();
    text.SetVText(TextTextLanguages, both, kWriteOnChange);
    make.Part(project.game.CreateObject(eActions, lines.at(0), DialogPartAction), Trace("print('trace: chosen')"));
    project.gameObject.AddLink(GameStartAction, make.Action("Talk", {{eCmdStartDialog, dialog}}), false);
    BindSaveAndLoadKeys(project, make);
    make.Action("German", {Trace("game:setValue(VGameStandardLanguage, getObject('Languages[Deutsch]'))")})
        .SetInt(ActionExecutionType, 'g', kWriteOnChange);
    const fs::path gameFile = played.Write();

    const fs::path root = scratch.Path() / road.name;
    TPlayerRun run{root};
    run.Setenv("KSPLAYER_FRAME_MS", std::to_string(kFrameMs));
    ASSERT_EQ(PlaySession(run, root, gameFile, road.savingSession), 0) << run.Stderr();
    const fs::path before = root / "before.png", after = root / "after.png";
    ASSERT_EQ(PlaySession(run, root, gameFile,
                          "25 capture " + before.string() + "\n30 key l\n45 capture " + after.string() + "\n50 quit\n",
                          road.loadingOptions, "loading"),
              0)
        << run.Stderr();
    TScreenshot shownBefore, shownAfter;
    ASSERT_TRUE(ReadPng(before.string(), shownBefore));
    ASSERT_TRUE(ReadPng(after.string(), shownAfter));
    const uint32_t background = shownAfter.At(200, 110);
    EXPECT_NE(shownAfter.At(14, 110), background) << "the line is shown";
    // The fifth letter stands only in the Deutsch line.
    EXPECT_EQ(shownBefore.At(46, 110) != background, !road.deutschShown) << "the loading run's language";
    EXPECT_EQ(shownAfter.At(46, 110) != background, road.deutschShown) << "the state's language";
    TDialogSavegameLoads loads;
    loads.options = road.loadingOptions;
    loads.choice = "25 move 14 110\n27 press left\n29 release left\n";
    EXPECT_TRUE(SavegamesLoad(gameFile, run, root, &loads));
  }
}

// The first line of a dialog starts a second dialog and waits on; the line
// chosen there replaces its action in the game's slot, and the game is saved
// while both wait. The first line's copy is then held by no field, and the
// savegame holds no actions: its load cannot make it again, so that line's
// action does not go on, and the load says so. A run that chose its own
// line of the first dialog before the load made a copy that took the id of
// the saved one: it is not the state's, and its parts never run after the
// load. Fresh or after that choice, the load goes on the same: the second
// dialog's line ends, and nothing else runs.
TEST_F(GameControlProgram, ALineReplacedWhileItWaitsDoesNotGoOnAfterALoadWhateverTheRunChoseBefore) {
  TTestProject& project = game.project;
  const TObjectHandle first = game.HeroDialog(game.hero, {"AB", "BA"});
  const TObjectHandle second = game.HeroDialog(game.hero, {"AB"});
  TObjectList lines, secondLines;
  first.GetLinksSorted(DialogDialogParts, lines);
  second.GetLinksSorted(DialogDialogParts, secondLines);
  const TObjectHandle replaced = project.game.CreateObject(eActions, lines.at(0), DialogPartAction);
  build.Part(replaced, {eCmdStartDialog, second});
  build.Part(replaced, {eCmdPause, {}, {}, 8000});
  build.Part(replaced, Trace("print('trace: the first line ends')"));
  const TObjectHandle own = project.game.CreateObject(eActions, lines.at(1), DialogPartAction);
  build.Part(own, {eCmdPause, {}, {}, 8000});
  build.Part(own, Trace("print('trace: the loading run line ends')"));
  const TObjectHandle replacing = project.game.CreateObject(eActions, secondLines.at(0), DialogPartAction);
  build.Part(replacing, {eCmdPause, {}, {}, 8000});
  build.Part(replacing, Trace("print('trace: the second dialog line ends')"));
  project.gameObject.AddLink(GameStartAction, build.Action("Talk", {{eCmdStartDialog, first}}), false);
  BindSaveAndLoadKeys(project, build);
  const fs::path gameFile = game.Write();

  // Each dialog's first line at (14, 110), the second at (14, 135).
  ASSERT_EQ(PlaySession(player, scratch.Path(), gameFile,
                        "25 move 14 110\n27 press left\n29 release left\n"
                        "100 move 14 110\n102 press left\n104 release left\n"
                        "200 key s\n210 quit\n"),
            0)
      << player.Stderr();
  TDialogSavegameLoads loads;
  loads.choice = "25 move 14 135\n27 press left\n29 release left\n";
  loads.after = "500 quit\n";
  EXPECT_TRUE(SavegamesLoad(gameFile, player, scratch.Path(), &loads));
  ASSERT_EQ(dialogLoaded.size(), 1u);
  EXPECT_THAT(dialogLoaded[0].fresh,
              ::testing::ElementsAre("trace: load", HasSubstr("is not held by the savegame, nor made again by its load"),
                                     "trace: the second dialog line ends"));
}

// A savegame made by hand, whose dialog waits for a choice, names in a
// field of the dialog's action a parent link to the id that the game's next
// copy of a line's action takes: GameDialogAction as the writer writes a
// copy that the state does not hold (with no line named to make it again),
// or GameCurrentDialogAction, which takes a line only. Started with "-s",
// the load says what it made of the value; then a line is chosen, and its
// copy takes that id: its parts run. (Kept and given up at the choice, the
// link deleted the new copy's parts as if the field had owned it, and the
// line did nothing.)
TEST_F(GameControlProgram, ASavegamesParentLinkToTheIdOfTheNextDialogCopyLeavesTheChosenLineItsParts) {
  TTestProject& project = game.project;
  project.gameObject.SetString(GameCompanyName, "Tests", kWriteOnChange);
  project.gameObject.SetString(GameGameName, "Next Copy", kWriteOnChange);
  const TObjectHandle dialog = game.HeroDialog(game.hero, {"AB"});
  TObjectList lines;
  dialog.GetLinksSorted(DialogDialogParts, lines);
  TObjectHandle line = lines.at(0);
  line.SetBool(DialogPartUseAltText, true, kWriteOnChange);  // none: the hero says nothing
  const TObjectHandle action = project.game.CreateObject(eActions, line, DialogPartAction);
  build.Part(action, Trace("print('trace: the line runs in copy ' .. game:getLink(VGameDialogAction):getId().id)"));
  build.Part(action, Trace("print('trace: the line ends')"));
  project.gameObject.AddLink(GameStartAction,
                             build.Action("Talk", {Trace("print('first run')"), {eCmdStartDialog, dialog}}), false);
  const fs::path gameFile = game.Write();
  const fs::path savegame = scratch.Path() / "home" / "data" / "Tests" / "Next Copy" / "Savegames" / "savegame01.dat";
  fs::create_directories(savegame.parent_path());

  struct TRoad {
    const char* field;
    int fieldId;
    std::string (*said)(int copy);
  };
  const std::vector<TRoad> roads = {
      {"GameDialogAction", GameDialogAction,
       [](int copy) {
         return "The savegame's dialog action " + std::to_string(copy) +
                " names no dialog line to make it again from: it is not made again.";
       }},
      {"GameCurrentDialogAction", GameCurrentDialogAction,
       [](int copy) {
         return "the value of GameCurrentDialogAction (id: 482) in the game object that an older player wrote (a "
                "parent link to object " +
                std::to_string(copy) + " of table Actions (id: 7)) is not used and is dropped.";
       }},
  };
  for (const TRoad& road : roads) {
    SCOPED_TRACE(road.field);
    // The game as a run of it holds it with the dialog waiting: the hero in
    // the scene, and the copy that the run's next choice makes.
    TKestrovaneGame saved;
    ASSERT_TRUE(GameFileLoader(gameFile)(saved));
    TObjectHandle root = saved.GetGameObject();
    TObjectHandle hero, scene, savedLine, savedDialog;
    ASSERT_TRUE(saved.GetObject(game.hero.GetObjectId(), &hero, false));
    ASSERT_TRUE(saved.GetObject(project.scene.GetObjectId(), &scene, false));
    ASSERT_TRUE(saved.GetObject(line.GetObjectId(), &savedLine, false));
    ASSERT_TRUE(saved.GetObject(dialog.GetObjectId(), &savedDialog, false));
    root.AddLink(GameCurrentScene, scene, false);
    root.AddLink(GameCurrentCharacter, hero, false);
    hero.AddLink(CharacterScene, scene, false);
    root.AddLink(GameDialog, savedDialog, false);
    TObjectHandle copy = saved.CreateObject(eActions, root, GameDialogAction);
    const int copyId = copy.GetObjectId().GetObjectId();
    // The writer writes GameDialogAction's link to the copy as it is; the
    // line in GameCurrentDialogAction becomes the parent link.
    std::function<bool(TMemoryBuffer&)> changeLink = [](TMemoryBuffer&) { return true; };
    if (road.fieldId == GameCurrentDialogAction) {
      copy.Delete();
      root.AddLink(GameCurrentDialogAction, savedLine, false);
      const TStateLink named{line.GetObjectId().GetObjectId(), eDialogParts};
      changeLink = [named, copyId](TMemoryBuffer& state) {
        return ReplaceStateLink(state, named, {copyId, eActions, false, true});
      };
    }
    ASSERT_TRUE(WriteDamagedSavegame(saved, changeLink, savegame));

    log = scratch.Path() / (std::string(road.field) + ".log");
    // The line at (14, 110).
    EXPECT_EQ(Play(gameFile, "25 move 14 110\n27 press left\n29 release left\n60 quit\n", std::chrono::seconds(60),
                   {"-s", "1"}),
              0)
        << player.Stderr();
    const std::string said = Log();
    EXPECT_EQ(CountOf(said, "first run"), 0) << "the savegame was not loaded: " << said;
    EXPECT_EQ(CountOf(said, road.said(copyId)), 1) << said;
    EXPECT_EQ(CountOf(said, "trace: the line runs in copy " + std::to_string(copyId)), 1) << said;
    EXPECT_EQ(CountOf(said, "trace: the line ends"), 1) << said;
  }
}

// The demo saved with its command bar's Save button while the hero stands
// at the window comes back there when started with "-s", instead of starting
// in the middle of the study.
TEST_F(GameControlProgram, TheDemoSavedAtTheWindowComesBackThereWithTheStartUpsSavegameNumber) {
  // Escape ends the intro; the hero walks to the window and speaks; a click
  // ends his line, another on Save saves.
  const fs::path saved = scratch.Path() / "saved.png";
  const std::string saving = "1 key Escape\n"
                             "5 move 630 5\n"
                             "130 move 300 317\n131 press left\n132 release left\n"
                             "134 press left\n135 release left\n"
                             "150 capture " + saved.string() + "\n"
                             "160 quit\n";
  ASSERT_EQ(Play(kDemoGame, saving, std::chrono::seconds(240)), 0) << player.Stderr();
  EXPECT_TRUE(SavegamesLoad(kDemoGame));
  ASSERT_TRUE(BookmarkAsMenuSavegame(1));
  TScreenshot study, shot;
  ASSERT_TRUE(ReadPng((fs::path(DEMO_DIR) / "pictures" / "study.png").string(), study));
  ASSERT_TRUE(ReadPng(saved.string(), shot));
  EXPECT_NEAR(HeroColumns(shot, study).Centre(), 114, 20) << "saved at the window";

  log = scratch.Path() / "second.log";
  const fs::path restored = scratch.Path() / "restored.png";
  ASSERT_EQ(Play(kDemoGame, "3 move 630 5\n10 capture " + restored.string() + "\n11 quit\n", std::chrono::seconds(240),
                 {"-nv", "-s", "1"}),
            0)
      << player.Stderr();
  ASSERT_TRUE(ReadPng(restored.string(), shot));
  // Above the action text of the cursor on the floor ("Walk to" at y 280).
  EXPECT_NEAR(HeroColumns(shot, study, 275).Centre(), 114, 20);
  EXPECT_THAT(Log(), ::testing::Not(HasSubstr("Error: ")));
}

// The share of pixels in the rectangle that pass the test.
template <typename TTest>
double ShareOf(const TScreenshot& shot, TRect area, TTest test) {
  int passed = 0;
  for (int y = area.y; y < area.y + area.height; ++y)
    for (int x = area.x; x < area.x + area.width; ++x) passed += test(shot.At(x, y), x, y) ? 1 : 0;
  return static_cast<double>(passed) / (area.width * area.height);
}
bool IsBrass(uint32_t p) { return Red(p) > 170 && Green(p) > 130 && Green(p) < 210 && Blue(p) < 110; }

TEST_F(GameControlProgram, TheGardenKeyPlaysFromTheStudyToItsEnd) {
  // The whole story by mouse, on 40 ms frames: the hero takes the key from
  // the desk (Take, then the key), uses it on the door (Use, the key in the
  // bar's first slot, the door), goes through the door (Use, the door), walks
  // towards the gardener, talks to him (Talk to, the gardener), says "Lovely
  // roses!" and then "Goodbye." in the dialog, and the farewell ends the game.
  // A click while someone speaks ends the line (the cursor is hidden then).
  // With the key in the bar the hero saves the game (the bar's Save), which
  // he says; the rest of the story comes that much later. The savegame
  // loads. The editor project of the demo has the debug console, which
  // traces the actions the clicks start into the log.
  player.Setenv("KSPLAYER_FRAME_MS", "40");
  std::string session = "2 key Tab\n3 text SET TRACE ACTION ON\n4 key Return\n5 key Tab\n6 move 630 5\n";
  int later = 0;  // frames that the saves took
  const auto frameAt = [&later](int frame) { return std::to_string(frame + later); };
  const auto click = [&session, &frameAt](int frame, int x, int y) {
    session += frameAt(frame) + " move " + std::to_string(x) + " " + std::to_string(y) + "\n" + frameAt(frame + 1) +
               " press left\n" + frameAt(frame + 2) + " release left\n";
  };
  const auto skipLine = [&session, &frameAt](int frame) {
    session += frameAt(frame) + " press left\n" + frameAt(frame + 1) + " release left\n";
  };
  const auto capture = [&session, &frameAt, this](int frame, const std::string& name) {
    const fs::path file = scratch.Path() / (name + ".png");
    session += frameAt(frame) + " capture " + file.string() + "\n";
    return file;
  };
  const TPoint save{316, 317};
  const auto saveGame = [&](int frame) {
    click(frame, save.x, save.y);
    skipLine(frame + 6);  // "Saved. I can go on from here later."
    session += frameAt(frame + 8) + " move 630 5\n";
    later += 10;
  };
  const TPoint take{220, 317}, use{48, 344}, talk{134, 344}, firstSlot{488, 330};
  const TPoint keyOnDesk{444, 162}, door{575, 140}, gardener{470, 215}, aside{400, 150};
  skipLine(62);  // "Such a fine day ..." at the window
  click(70, take.x, take.y);
  click(75, keyOnDesk.x, keyOnDesk.y);
  skipLine(152);  // "Got it!"
  const fs::path keyTaken = capture(155, "keyTaken");
  saveGame(156);
  click(160, use.x, use.y);
  click(165, firstSlot.x, firstSlot.y);
  click(170, door.x, door.y);
  skipLine(217);  // "Click! The door is unlocked."
  const fs::path unlocked = capture(220, "unlocked");
  click(225, use.x, use.y);
  click(230, door.x, door.y);
  const fs::path garden = capture(250, "garden");
  click(255, 620, 260);  // walking to the right, the view follows
  click(360, talk.x, talk.y);
  click(365, gardener.x, gardener.y);
  const fs::path dialog = capture(398, "dialog");
  click(400, 60, 314);  // "Lovely roses!"
  session += frameAt(403) + " move " + std::to_string(aside.x) + " " + std::to_string(aside.y) + "\n";
  skipLine(406);
  skipLine(410);  // the gardener's answer
  const fs::path fewerLines = capture(414, "fewerLines");
  click(416, 40, 335);  // "Goodbye.", now the second line
  session += frameAt(419) + " move " + std::to_string(aside.x) + " " + std::to_string(aside.y) + "\n";
  skipLine(422);
  skipLine(426);  // "Mind the tulips ..."
  const fs::path lastLine = capture(428, "lastLine");
  skipLine(430);
  // Only if the game failed to end by itself.
  const fs::path tooLate = capture(520, "tooLate");
  session += frameAt(521) + " quit\n";

  const fs::path editorProject = fs::path(DEMO_DIR) / "demoEditor.kpf";
  player.Setenv("KSPLAYER_INPUT_FEED", (scratch.Path() / "session.txt").string());
  std::ofstream(scratch.Path() / "session.txt") << session;
  player.Start({"-w", "-nv", "-lf", log.string(), editorProject.string()});
  // Mesa draws a frame in 35 to 80 ms, far more on a busy machine.
  ASSERT_EQ(player.Wait(std::chrono::seconds(300)), 0) << player.Stderr();
  EXPECT_FALSE(fs::exists(tooLate)) << "the game did not end after the farewell";
  EXPECT_TRUE(SavegamesLoad(editorProject));

  // The order of the story in the log, and nothing went wrong.
  const std::string text = Log();
  size_t at = 0;
  for (const char* action : {"Take the key", "Unlock the door", "Open the door", "Talk to the gardener", "The end"}) {
    const size_t found = text.find(std::string("Action added: \"") + action + "\"", at);
    EXPECT_NE(found, std::string::npos) << action;
    if (found != std::string::npos) at = found;
  }
  EXPECT_THAT(text, ::testing::Not(HasSubstr("Error: ")));

  TScreenshot shot;
  // The key left the desk for the bar's first slot, and left the slot when
  // it unlocked the door.
  ASSERT_TRUE(ReadPng(keyTaken.string(), shot));
  const auto brass = [](uint32_t p, int, int) { return IsBrass(p); };
  EXPECT_GT(ShareOf(shot, {470, 316, 36, 28}, brass), 0.05);
  EXPECT_LT(ShareOf(shot, {424, 152, 40, 20}, brass), 0.01);
  ASSERT_TRUE(ReadPng(unlocked.string(), shot));
  EXPECT_LT(ShareOf(shot, {470, 316, 36, 28}, brass), 0.01);
  // The garden's sky where the study has its wall.
  ASSERT_TRUE(ReadPng(garden.string(), shot));
  const uint32_t sky = shot.At(320, 20);
  EXPECT_GT(Blue(sky), Red(sky) + 60) << std::hex << sky;
  // The dialog's panel over the command bar; once "Lovely roses!" was said
  // it is no longer offered: two lines, then one less.
  TScreenshot panel;
  ASSERT_TRUE(ReadPng((fs::path(DEMO_DIR) / "pictures" / "dialog_panel.png").string(), panel));
  const auto onPanel = [&panel](const TScreenshot& frame) {
    return ShareOf(frame, {300, 302, 300, 56}, [&](uint32_t p, int x, int y) { return IsNearColour(p, panel.At(x, y - 300), 12); });
  };
  // Three lines do not fit: the arrow that scrolls down is shown; two do.
  const auto downArrow = [](const TScreenshot& frame) {
    return ShareOf(frame, {618, 334, 16, 20}, [](uint32_t p, int, int) { return IsNearColour(p, 0x7896AA, 20); });
  };
  ASSERT_TRUE(ReadPng(dialog.string(), shot));
  EXPECT_GT(onPanel(shot), 0.95);
  EXPECT_GT(downArrow(shot), 0.05);
  ASSERT_TRUE(ReadPng(fewerLines.string(), shot));
  EXPECT_GT(onPanel(shot), 0.95);
  EXPECT_LT(downArrow(shot), 0.01);
  // The hero's last line over the two of them.
  ASSERT_TRUE(ReadPng(lastLine.string(), shot));
  EXPECT_GT(ShareOf(shot, {230, 120, 360, 50}, [](uint32_t p, int, int) {
              return Red(p) > 200 && Green(p) > 200 && Blue(p) < 170;
            }),
            0.03);
}

// The lines of the text.
int LinesOf(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// A game file: a container of the game-data password whose only entry, the
// project stream, holds the text in chunks.
bool WriteGameFileOfStream(const std::string& text, const fs::path& file) {
  TMemoryBuffer stream;
  stream.AppendString(text);
  TComposedFile container;
  container.Reset(-1, kKindMain, true);
  std::string name;
  return container.AddBuffer(stream, "game.kpf", name, kEntryChunked) &&
         container.WriteToDisk(file, TContainerPasswords::GameData());
}

// A game file whose project stream, a root and then blanks, inflates to
// 1 GiB from 1 MB: its chunks, each a piece of 2 MiB, are built by hand.
bool WriteGameFileInflatingTo1GiB(const fs::path& file) {
  std::string piece(kChunkPiece, ' ');
  TMemoryBuffer blanks;
  blanks.AppendString(piece);
  if (!blanks.Compress()) return false;
  const std::vector<uint8_t> blankChunk =
      ChunkBytes(kChunkPiece, blanks.GetSize(), std::vector<uint8_t>(blanks.GetData(), blanks.GetData() + blanks.GetSize()), false);
  piece.replace(0, 29, "<KestrovaneAdventure version=");
  TMemoryBuffer first;
  first.AppendString(piece);
  if (!first.Compress()) return false;
  std::vector<uint8_t> data =
      ChunkBytes(kChunkPiece, first.GetSize(), std::vector<uint8_t>(first.GetData(), first.GetData() + first.GetSize()), false);
  constexpr uint32_t kChunks = 512;
  for (uint32_t i = 1; i < kChunks; ++i) AppendBytes(data, blankChunk.data(), blankChunk.size());
  const std::vector<uint8_t> bytes =
      RawContainer(1, {{0, static_cast<uint32_t>(data.size()), kChunks * kChunkPiece, kEntryChunked}}, data,
                   TContainerPasswords::GameData());
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// The address space a player is started with where a test asks what it
// does when memory runs out.
constexpr rlim_t kShortOfMemory = rlim_t{1536} << 20;

// Whatever a game file holds, its load says each kind of fault a few times
// and then how often more: a game file of 64 MiB of unknown empty elements
// (66 KB stored) wrote 207 MB of log in 10 s, a line per element and walk,
// and a game file whose newer editor added elements by the hundred
// thousand wrote a line for each of them twice.
TEST_F(GameControlProgram, AGameFileOfCountlessUnknownElementsWritesABoundedLogAndEnds) {
  const fs::path wide = scratch.Path() / "wide.kes";
  std::string text = "<KestrovaneAdventure version=\"171\">";
  text.reserve(64u << 20);
  while (text.size() < (64u << 20)) text += "<a/>";
  text += "</KestrovaneAdventure>";
  ASSERT_TRUE(WriteGameFileOfStream(text, wide));
  text = {};
  EXPECT_EQ(Play(wide, "20 quit\n"), kFailed) << player.Stderr();
  EXPECT_EQ(CountOf(Log(), "The XML stream's tree would take more than the"), 1) << Log();
  EXPECT_LT(LinesOf(Log()), 60);

  log = scratch.Path() / "newer.log";
  game.project.gameObject.SetString(GameCompanyName, "Tests", kWriteOnChange);
  game.project.gameObject.SetString(GameGameName, "Newer Editor", kWriteOnChange);
  const TObjectHandle start = build.Action("Start", {{eCmdExecuteLuaString, {}, {}, 0, 0, 0, "print('first run')"}});
  game.project.gameObject.AddLink(GameStartAction, start, false);
  const fs::path newer = game.Write();
  std::string project = ReadText(newer);
  std::string added;
  for (int i = 0; i < 300000; ++i) added += "<ElementOfANewerEditor/>";
  project.insert(project.rfind("</KestrovaneAdventure>"), added);
  std::ofstream(newer, std::ios::trunc) << project;
  EXPECT_EQ(Play(newer, "20 quit\n"), 0) << player.Stderr();
  const std::vector<TRepeatCount> counts = RepeatCountsIn(Log());
  ASSERT_EQ(counts.size(), 1u) << Log();
  EXPECT_EQ(counts[0].count, 299980u);
  EXPECT_THAT(counts[0].kind, HasSubstr("Found unknown tag: ElementOfANewerEditor."));
  EXPECT_EQ(CountOf(Log(), "Found unknown tag: ElementOfANewerEditor."), 20 + 1) << "and the count names it" << Log();
  EXPECT_EQ(CountOf(Log(), "first run"), 1);
  EXPECT_LT(LinesOf(Log()), 100);
}

// A game file's load that runs out of memory ends the start-up as any game
// file that cannot be loaded does, with one line, a message box and 255:
// its project stream, inflating to 1 GiB in a player of 1.5 GB of address
// space, ended the player where its text grew (exit 134).
TEST_F(GameControlProgram, AGameFileWhoseLoadRunsOutOfMemoryEndsTheStartWith255) {
  if (kSanitized) GTEST_SKIP() << "a sanitizer's shadow memory takes the address space the test limits";
  const fs::path inflating = scratch.Path() / "inflating.kes";
  ASSERT_TRUE(WriteGameFileInflatingTo1GiB(inflating));
  player.LimitAddressSpace(kShortOfMemory);
  EXPECT_EQ(Play(inflating, "20 quit\n", std::chrono::seconds(120)), kFailed) << player.Stderr();
  EXPECT_EQ(CountOf(Log(), "Its load ran out of memory"), 1) << Log();
  EXPECT_LT(LinesOf(Log()), 60);
}

// A savegame whose state makes more objects than the player has memory
// for is refused with one line before the running game changes, and the
// game starts from its beginning: a savegame of 2 million active texts
// ended the player (exit 134) where the load made them, in a player of
// 1.5 GB of address space, and an XML state of 3.2 million took 1.55 GB.
TEST_F(GameControlProgram, ASavegameOfMillionsOfObjectsIsRefusedAndTheGameStartsFromItsBeginning) {
  if (kSanitized) GTEST_SKIP() << "a sanitizer's shadow memory takes the address space the test limits";
  game.project.gameObject.SetString(GameCompanyName, "Tests", kWriteOnChange);
  game.project.gameObject.SetString(GameGameName, "Many Texts", kWriteOnChange);
  const TObjectHandle start = build.Action("Start", {{eCmdExecuteLuaString, {}, {}, 0, 0, 0, "print('first run')"}});
  game.project.gameObject.AddLink(GameStartAction, start, false);
  const fs::path gameFile = game.Write();
  const fs::path savegame = scratch.Path() / "home" / "data" / "Tests" / "Many Texts" / "Savegames" / "savegame01.dat";
  fs::create_directories(savegame.parent_path());
  struct TState {
    const char* what;
    std::function<bool()> write;
  };
  const std::vector<TState> states = {
      {"2 million active texts",
       [&] {
         TKestrovaneGame& project = game.project.game;
         TTable* texts = nullptr;
         if (!project.GetTable(eActiveTexts, &texts)) return false;
         // Made by id, as the state's load makes them.
         for (int id = 1; id <= 2000000; ++id) texts->CreateObjectWithId(id, id);
         TXMLStringWriter writer;
         const bool saved = project.SaveToWriter(writer);
         project.ClearTable(eActiveTexts);
         return saved && WriteSavegameContainer(writer.GetBuffer(), "kst_savedata1.xml", savegame, kEntryChunked);
       }},
      {"an XML state of 3.2 million active texts",
       [&] {
         TMemoryBuffer state;
         state.AppendString("<SaveGame version=\"171\"><ActiveTexts tableId=\"" + std::to_string(eActiveTexts) + "\">");
         for (int i = 1; i <= 3200000; ++i) state.AppendString("<ActiveText id=\"" + std::to_string(i) + "\"/>");
         state.AppendString("</ActiveTexts></SaveGame>");
         return WriteSavegameContainer(state, "kst_savedata1.xml", savegame, kEntryChunked);
       }},
  };
  player.LimitAddressSpace(kShortOfMemory);
  for (const TState& state : states) {
    SCOPED_TRACE(state.what);
    ASSERT_TRUE(state.write());
    log = scratch.Path() / (std::string(state.what) + ".log");
    EXPECT_EQ(Play(gameFile, "20 quit\n", std::chrono::seconds(120), {"-s", "1"}), 0) << player.Stderr();
    EXPECT_EQ(CountOf(Log(), "The game state of the savegame '" + savegame.string() + "' cannot be loaded."), 1)
        << Log();
    EXPECT_THAT(Log(), HasSubstr("savegame01.dat' could not be loaded: the game starts from its beginning."));
    EXPECT_EQ(CountOf(Log(), "first run"), 1);
    EXPECT_LT(LinesOf(Log()), 60);
  }
}

}  // namespace
