// The game control around a savegame: what it writes into the project
// before a save, and the rebuild after a state was loaded: the saved scene
// shown again, and the scripts' handlers and globals back in a fresh script
// state; a whole game saved into a slot of the savegame directory and loaded
// from it; which file a slot number and the start-up's savegame name.
#include <gtest/gtest.h>
#include <lua.hpp>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "baselib/composedfileManager.h"
#include "baselib/containerPasswords.h"
#include "baselib/xmlStringWriter.h"
#include "datastruct/datagrp.h"
#include "datastruct/kestrovaneobject.h"
#include "datastruct/table.h"
#include "kscommon/scripting/kesLua.h"
#include "kscommon/scripting/scriptServices.h"
#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/animations/animationGame.h"
#include "ksplayer/characters/characterGame.h"
#include "ksplayer/interfaces/dialogArea.h"
#include "ksplayer/savegames/savegameDirectory.h"
#include "ksplayer/savegames/savegameManaged.h"
#include "ksplayer/savegames/savegameState.h"
#include "ksplayer/scenes/sceneEvth.h"
#include "ksplayer/texts/textEvth.h"
#include "ksplayer/texts/textGame.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"
#include "kstables/text.h"
#include "testGame.h"
#include "testsupport/action_builder.h"
#include "testsupport/log_capture.h"
#include "testsupport/parent_tree_check.h"
#include "testsupport/project_file_links.h"
#include "testsupport/raw_container.h"
#include "testsupport/sanitized.h"
#include "testsupport/savegame_file.h"

namespace {

using namespace xmlname;

class GameControlSavegame : public ::testing::Test {
 protected:
  ~GameControlSavegame() override {
    CloseLua();
    TGAction::DeleteAllRunningActions();
    TGAnimation::SetStartedHandler({});
    TGText::SetStartedHandler({});
    TGText::SetStoppedHandler({});
    InitSavegameDirectory(std::filesystem::path());
    TComposedFileManager::CloseAll();
  }
  std::string Global(const char* name) {
    lua_State* L = GetLuaState();
    lua_getglobal(L, name);
    std::string value = lua_isstring(L, -1) ? lua_tostring(L, -1) : "nil";
    lua_pop(L, 1);
    return value;
  }
  // A savegame container as a save writes it; without state, one whose
  // only entry is something else.
  static bool WriteSavegameFile(TKestrovane& project, const std::filesystem::path& file, bool withState = true) {
    TXMLStringWriter writer;
    if (withState && !project.SaveToWriter(writer)) return false;
    if (!withState) writer.GetBuffer().AppendString("thumbnail");
    return WriteSavegameContainer(writer.GetBuffer(), withState ? "kst_savedata1.xml" : "kst_savepic1.webp", file);
  }
  // The menu savegame of that index in the savegame directory.
  static std::filesystem::path SavegameFile(size_t index) {
    return TMSavegame(false, static_cast<int>(index + 1), 0, 0).GetFileName();
  }
  // A script handler asks for the load of the savegame file inside a frame,
  // as an action or a script does: the load waits for the next frame.
  void AskForTheLoadInAFrame(const std::filesystem::path& savegame) {
    static THGameControl* control;
    static std::filesystem::path file;
    control = run.control.get();
    file = savegame;
    lua_register(GetLuaState(), "loadSavegame", [](lua_State*) {
      control->LoadSavegameFile(file, "");
      return 0;
    });
    run.control->AddMainLoopHandler("loadSavegame");
    run.Frame(20);
    run.control->RemoveMainLoopHandler("loadSavegame");
  }
  // The loaded game's object of one the test made.
  TObjectHandle Loaded(const TObjectHandle& made) {
    TObjectHandle loaded;
    run.control->GetGameData()->GetObject(made.GetObjectId(), &loaded, false);
    return loaded;
  }

  TTestGame game;
  TGameControlRun run;
  TScratchDir savegames;
};

TEST_F(GameControlSavegame, AStateSavedAndLoadedBringsBackSceneAndScripts) {
  TObjectHandle garden = game.project.Scene("Garden");
  ASSERT_TRUE(run.Start(game.Write()));
  TKestrovaneGame& project = static_cast<TKestrovaneGame&>(*run.control->GetGameData());
  InitLua(project, "");
  ASSERT_TRUE(LuaDoString("visits = 3; notes = {first = 'rose'}; function tick() visits = visits + 1 end", "=t"));
  run.control->AddMainLoopHandler("tick");
  run.control->AddMouseEventHandler("tick", {4, 2});
  TGAnimation::SetStartedHandler("tick");
  TGText::SetStoppedHandler("tick");
  TObjectHandle gameObject = run.GameObject();
  const TObjectHandle shown = gameObject.GetLink(GameCurrentScene);

  run.control->PrepareSave();
  EXPECT_EQ(gameObject.GetString(GameRegisteredEventHandlers),
            "mainLoop:tick;mouseEvent:tick|4|2;animationStarted:tick;animationStopped:;textStarted:;textStopped:tick");
  TScratchDir dir;
  ASSERT_TRUE(WriteSavegameState(project, dir / "state.kbin"));

  // The game goes on elsewhere; then the savegame is loaded into a fresh
  // script state, as after a start with a savegame.
  gameObject.AddLink(GameCurrentScene, garden, false);
  run.control->RemoveMainLoopHandler("tick");
  run.control->SetMouseEventHandlers({});
  TGText::SetStoppedHandler({});
  InitLua(project, "");
  ASSERT_TRUE(LuaDoString("function tick() visits = visits + 10 end", "=t"));
  ASSERT_TRUE(project.LoadSavegame(dir / "state.kbin", ""));
  run.control->RestoreGameState(dir / "state.kbin");

  EXPECT_EQ(gameObject.GetLink(GameCurrentScene), shown);
  EXPECT_EQ(run.control->GetMainLoopHandlers(), std::vector<std::string>{"tick"});
  ASSERT_EQ(run.control->GetMouseEventHandlers().size(), 1u);
  EXPECT_EQ(run.control->GetMouseEventHandlers()[0].codes, (std::vector<int>{4, 2}));
  EXPECT_EQ(TGText::GetStoppedHandler(), "tick");
  EXPECT_EQ(Global("visits"), "3");
  run.Frame(20);  // the restored mainLoop handler runs in the frame
  EXPECT_EQ(Global("visits"), "13");
  EXPECT_EQ(project.GetObjectCount(eScriptVariables), 0);
}

// The load of a savegame file: what must hold before anything changes, and
// a load asked for while a frame runs (as from a script handler or an
// action) waiting for the start of the next frame.
TEST_F(GameControlSavegame, SavegameFilesLoadWhenWholeAndBetweenFrames) {
  ASSERT_TRUE(run.Start(game.Write()));
  TKestrovaneGame& project = static_cast<TKestrovaneGame&>(*run.control->GetGameData());
  InitLua(project, "");
  ASSERT_TRUE(LuaDoString("saved = 'yes'", "=t"));
  run.control->PrepareSave();
  TScratchDir dir;
  ASSERT_TRUE(WriteSavegameFile(project, dir / "savegame01.dat"));
  ASSERT_TRUE(WriteSavegameFile(project, dir / "savegame02.dat", false));
  { std::ofstream(dir / "savegame03.dat") << "not a container"; }
  ASSERT_TRUE(LuaDoString("saved = 'no'", "=t"));

  struct TCase {
    const char* file;
    const char* storedGame;
    bool loads;
  };
  const std::vector<TCase> cases = {
      {"savegame03.dat", "", false},
      {"savegame02.dat", "", false},
      {"savegame01.dat", "../elsewhere.kpf", false},
      {"savegame01.dat", "missing.kes", false},
      {"savegame01.dat", "game.kpf", true},  // the running game's own file: no switch
      {"savegame01.dat", "", true},
  };
  for (const TCase& row : cases) {
    TLogCapture log;
    ASSERT_TRUE(LuaDoString("saved = 'no'", "=t"));
    EXPECT_EQ(run.control->LoadSavegameFile(dir / row.file, row.storedGame), row.loads) << row.file << row.storedGame;
    EXPECT_EQ(Global("saved"), row.loads ? "yes" : "no") << row.file << row.storedGame;
    EXPECT_EQ(run.control->GetGameData(), &project) << "the running game stays";
    EXPECT_FALSE(run.control->IsLoadingSavegame());
  }

  // Asked for inside a frame: nothing changes until the next frame starts.
  ASSERT_TRUE(LuaDoString("saved = 'no'", "=t"));
  AskForTheLoadInAFrame(dir / "savegame01.dat");
  EXPECT_EQ(Global("saved"), "no");
  run.Frame(20);
  EXPECT_EQ(Global("saved"), "yes");
}

// A savegame whose state does not load leaves the running game as it was:
// the line on screen, the shown scene, the project's running state and the
// scripts. Nothing changes before the state was read and found whole. The
// state is cut short or goes on past its last table, its schema tree names
// a field twice (read on, the saved scene went into the current
// character's place), two of its fields trade places (read on, each took
// the other's value), its root has no children (read on, the header came
// from the nodes as version 17 and every version step ran on the game), it
// says a version older than the version update takes, or one of its links
// points into another table than its field's (read on, the game read the
// fields of a scene or an animation on a character every frame, and warned
// of each). An XML state, as older players wrote, is held to the same
// version and to the same size, which its chunks' headers announce (read
// on, a few bytes asked for 2 MiB each, and the state loaded), its tree to
// what its text may take and its nesting to the stack the parse may take,
// also under a root whose name ends in a quote (a scan before the parse
// saw no tag past the quote: a state of empty elements built its whole
// tree, and one nested 300,000 deep, 2 KB stored, took the whole stack and
// the process). A state stored as one zlib stream is refused in words that
// fit an XML and a KBIN state alike (a KBIN state was said to be an XML
// stream). Each is said once, in one error line that names the file and
// the reason, on a load and on a menu's reading of the title alike (a
// header that understated the inflated size said it thrice, an XML state
// compressed whole not at all); damaged links are the load's to judge,
// against the game the state loads into.
TEST_F(GameControlSavegame, ASavegameThatDoesNotLoadLeavesTheGameAsItWas) {
  game.project.gameObject.SetInt(GameFadeEffect, 0, kWriteOnChange);
  const TObjectHandle garden = game.project.Scene("Garden");
  const TObjectHandle line = game.project.Text("The gate is locked, as it always was.");
  ASSERT_TRUE(run.Start(game.Write()));
  THGameControl& control = *run.control;
  TKestrovaneGame& project = static_cast<TKestrovaneGame&>(*control.GetGameData());
  InitLua(project, "");
  ASSERT_TRUE(LuaDoString("visits = 3", "=t"));
  control.PrepareSave();
  TScratchDir dir;
  InitSavegameDirectory(dir.Path());
  struct TDamage {
    const char* what;
    std::function<bool(const std::filesystem::path&)> write;
    std::string message;
    // Damage to the links, which the load judges against the game the state
    // loads into: a menu's reading of the title leaves them to it.
    bool inTheLinks = false;
  };
  auto damaged = [&project](auto damage) {
    return [&project, damage](const std::filesystem::path& file) { return WriteDamagedSavegame(project, damage, file); };
  };
  auto xml = [](const std::string& text, uint32_t flags = 0) {
    return [text, flags](const std::filesystem::path& file) {
      TMemoryBuffer state;
      state.AppendString(text);
      return WriteSavegameContainer(state, "kst_savedata1.xml", file, flags);
    };
  };
  const std::string xmlGame = "<Game GameFadeDelay=\"4321\" GameScrollSpeed=\"4322\"/>";
  const std::string xmlState = "<SaveGame version=\"171\">" + xmlGame + "</SaveGame>";
  // 129 chunks of 2 MiB of blanks, each zlib's 2 KiB of them: 258 MiB from a
  // file of 260 KiB.
  TMemoryBuffer blanks;
  blanks.AppendString(std::string(kChunkPiece, ' '));
  ASSERT_TRUE(blanks.Compress());
  const std::vector<uint8_t> packed(blanks.GetData(), blanks.GetData() + blanks.GetSize());
  std::vector<uint8_t> pastTheLimit;
  for (int i = 0; i < 129; ++i) {
    const std::vector<uint8_t> chunk = ChunkBytes(kChunkPiece, uint32_t(packed.size()), packed, i == 128);
    AppendBytes(pastTheLimit, chunk.data(), chunk.size());
  }
  // The game object again and again: a state that loads, were its tree paid.
  std::string emptyElements;
  for (int i = 0; i < 4096; ++i) emptyElements += "<Game/>";
  // A root whose name ends in a quote, which a scan before the parse took
  // for the start of an attribute's value and so saw no tag after it.
  const std::string quotedRoot = "<SaveGame\" version=\"171\">";
  std::string deepElements;
  for (int i = 0; i < 300000; ++i) deepElements += "<Game>";
  TMemoryBuffer kbinState;
  {
    TXMLStringWriter writer;
    ASSERT_TRUE(project.SaveToWriter(writer));
    kbinState.Append(writer.GetBuffer().GetData(), writer.GetBuffer().GetSize());
  }
  // Links that the writer never writes: the shown scene, and the animation
  // of the first animation playing, each become the hero.
  const TObjectId heroId = control.GetCurrentCharacter()->GetHandle().GetObjectId();
  const TStateLink toHero{heroId.GetObjectId(), heroId.GetTableId()};
  const TObjectId scene = run.GameObject().GetLink(GameCurrentScene).GetObjectId();
  TObjectList playing;
  ASSERT_TRUE(project.GetTableObjects(eActiveAnimations, &playing, false));
  ASSERT_FALSE(playing.empty());
  const TObjectId animation = playing.front().GetLink(AnimationSavedObject).GetObjectId();
  const std::string intoTheHero = " links to object " + std::to_string(heroId.GetObjectId()) +
                                  " of table Characters (id: 0), which is no table it links to";
  auto toTheHero = [&](const TObjectId& from) {
    const TStateLink link{from.GetObjectId(), from.GetTableId()};
    return damaged([link, toHero](TMemoryBuffer& state) { return ReplaceStateLink(state, link, toHero); });
  };
  // A script table whose one entry is another table.
  auto heldBy = [](int table, int entry) {
    return "<ScriptVariable id=\"" + std::to_string(table) +
           "\"><ScriptVariableItems><Link parentLink=\"T\" id=\"" + std::to_string(entry) +
           "\" tableId=\"34\" LinkAny=\"F\"/></ScriptVariableItems></ScriptVariable>";
  };
  const std::string kStoredWhole = "The stream is stored as one zlib stream, a form that neither an XML nor a KBIN "
                                   "stream takes.";
  const std::string kOverTheTreeBudget = "The XML stream's tree would take more than the";
  const std::vector<TDamage> damages = {
      {"cut short", [&](const std::filesystem::path& file) { return WriteCutShortSavegame(project, file); },
       "Unexpected end of data"},
      {"a field named twice",
       [&](const std::filesystem::path& file) {
         return WriteSavegameWithRenamedNode(project, Game, GameCurrentScene, GameCurrentCharacter, file);
       },
       "Field GameCurrentCharacter (id: 468) is named twice"},
      {"two fields that trade places",
       [&](const std::filesystem::path& file) {
         return WriteSavegameWithSwappedNodes(project, Game, GameFadeDelay, GameScrollSpeed, file);
       },
       "GameScrollSpeed (id: 246) stands where the savegame writer puts GameFadeDelay (id: 234)"},
      {"a root of no children", damaged([](TMemoryBuffer& state) { return SetStateRootChildCount(state, 0); }),
       "The schema tree names no header value projectType (id: 53)"},
      {"version 17", damaged([](TMemoryBuffer& state) { return SetStateVersion(state, 17); }),
       "only games in Version >= 99 are supported"},
      {"256 bytes past the last table", damaged([](TMemoryBuffer& state) { return AppendToState(state, 256); }),
       "256 bytes follow the last table"},
      {"a header that understates the inflated size",
       damaged([](TMemoryBuffer& state) { return CompressStateAnnouncing(state, (state.GetSize() - 16) / 2); }),
       "The binary stream does not inflate to the"},
      {"the shown scene a character", toTheHero(scene), "Field GameCurrentScene (id: 469)" + intoTheHero, true},
      {"a playing animation's animation a character", toTheHero(animation),
       "Field AnimationSavedObject (id: 626)" + intoTheHero, true},
      {"an XML state at version 98", xml("<SaveGame version=\"98\">" + xmlGame + "</SaveGame>"),
       "only games in Version >= 99 are supported"},
      {"an XML state whose chunks announce more than a state may hold",
       [&](const std::filesystem::path& file) { return WriteChunkedSavegameBytes(pastTheLimit, file); },
       "The XML stream announces 270532608 bytes, more than the 268435456 it may hold."},
      {"an XML state whose chunk runs past the entry",
       [](const std::filesystem::path& file) { return WriteChunkedSavegameBytes(ChunkBytes(100, 50, {1, 2}, false), file); },
       "chunk at byte 0 is truncated"},
      {"an XML state compressed whole",
       [&](const std::filesystem::path& file) {
         TMemoryBuffer state;
         state.AppendString(xmlState);
         return WriteWholeZlibSavegame(state, file);
       },
       kStoredWhole},
      {"a KBIN state compressed whole",
       [&](const std::filesystem::path& file) { return WriteWholeZlibSavegame(kbinState, file); }, kStoredWhole},
      {"an XML state of empty elements", xml("<SaveGame version=\"171\">" + emptyElements + "</SaveGame>"),
       kOverTheTreeBudget},
      {"an XML state of empty elements under a root whose name ends in a quote",
       xml(quotedRoot + emptyElements + "</SaveGame>"), kOverTheTreeBudget},
      {"an XML state nested 300,000 deep under a root whose name ends in a quote",
       xml(quotedRoot + deepElements, kEntryChunked), "File is corrupt. Error: elements nested too deeply"},
      {"an XML state that does not parse", xml("<SaveGame version=\"171\">" + xmlGame),
       "File is corrupt. Error: "},
      {"an XML state whose shown scene is a character",
       xml("<SaveGame version=\"171\"><Game><GameCurrentScene parentLink=\"F\" id=\"" +
           std::to_string(heroId.GetObjectId()) + "\" tableId=\"0\" LinkAny=\"F\"/></Game></SaveGame>"),
       "Field GameCurrentScene (id: 469)" + intoTheHero, true},
      {"an XML state whose script tables hold each other",
       xml("<SaveGame version=\"171\">" + xmlGame + "<ScriptVariables tableId=\"34\">" + heldBy(1, 2) +
           heldBy(2, 1) + "</ScriptVariables></SaveGame>"),
       "of table ScriptVariables (id: 34) would be its own ancestor", true},
      {"an XML state with an unknown element", xml("<SaveGame version=\"171\"><Bogus/>" + xmlGame + "</SaveGame>"),
       "Found unknown tag: Bogus."},
      {"no container",
       [](const std::filesystem::path& file) { return static_cast<bool>(std::ofstream(file) << "not a container"); },
       "is not a composed file"},
      {"a savegame whose first entry is no game state",
       [&](const std::filesystem::path& file) { return WriteSavegameFile(project, file, false); },
       "Failed to read buffer of project file. File is corrupt."},
      {"a savegame without entries",
       [](const std::filesystem::path& file) {
         WriteBytes(file, RawContainer(0, {}, {}, TContainerPasswords::Savegame()));
         return true;
       },
       "holds no game state"},
  };
  for (size_t i = 0; i < damages.size(); ++i) ASSERT_TRUE(damages[i].write(SavegameFile(i))) << damages[i].what;

  // The game goes on: another scene, a line on screen, other globals.
  run.GameObject().AddLink(GameCurrentScene, Loaded(garden), true);
  run.Frame(20);
  control.ShowText(Loaded(line), control.GetCurrentCharacter(), 0, {}, {});
  run.Frame(20);
  ASSERT_TRUE(LuaDoString("visits = 4", "=t"));
  const THText* shown = control.GetCurrentText();
  ASSERT_NE(shown, nullptr);
  const TObjectHandle running = shown->GetHandle();
  const int runningTexts = project.GetObjectCount(eActiveTexts);
  TGCharacter* hero = control.GetCurrentCharacter();
  const int fadeDelay = run.GameObject().GetInt(GameFadeDelay);
  const int scrollSpeed = run.GameObject().GetInt(GameScrollSpeed);
  ASSERT_NE(fadeDelay, scrollSpeed) << "values that show a swap";

  for (size_t i = 0; i < damages.size(); ++i) {
    const TDamage& damage = damages[i];
    SCOPED_TRACE(damage.what);
    const std::filesystem::path file = SavegameFile(i);
    const std::string said = "The game state of the savegame '" + file.string() + "' cannot be loaded. ";
    {
      TLogCapture log;
      EXPECT_FALSE(control.LoadSavegameFile(file, ""));
      EXPECT_EQ(log.Count(LOG_ERROR), 1u);
      EXPECT_TRUE(log.HasError(said)) << log.Records().front().text;
      EXPECT_TRUE(log.HasError(damage.message)) << log.Records().front().text;
    }
    {
      TLogCapture log;
      TMSavegame menu(false, static_cast<int>(i + 1), 0, 0);
      EXPECT_EQ(menu.ReadInfo(), damage.inTheLinks);
      if (damage.inTheLinks) {
        EXPECT_EQ(log.Count(LOG_ERROR), 0u);
      } else {
        EXPECT_EQ(menu.GetTitle(), "");
        EXPECT_EQ(log.Count(LOG_ERROR), 1u);
        EXPECT_TRUE(log.HasError(said)) << log.Records().front().text;
        EXPECT_TRUE(log.HasError(damage.message)) << log.Records().front().text;
      }
    }
    EXPECT_EQ(control.GetCurrentText(), shown);
    EXPECT_TRUE(control.IsTextActive(Loaded(line)));
    EXPECT_FALSE(running.IsNull()) << "the running text's object stays";
    EXPECT_EQ(project.GetObjectCount(eActiveTexts), runningTexts);
    EXPECT_EQ(run.GameObject().GetLink(GameCurrentScene), Loaded(garden));
    EXPECT_EQ(control.GetCurrentCharacter(), hero);
    EXPECT_EQ(run.GameObject().GetInt(GameFadeDelay), fadeDelay);
    EXPECT_EQ(run.GameObject().GetInt(GameScrollSpeed), scrollSpeed);
    EXPECT_EQ(Global("visits"), "4");
    EXPECT_FALSE(control.IsLoadingSavegame());
    run.Frame(20);
    EXPECT_EQ(control.GetCurrentText(), shown);
  }
}

// A savegame file whose XML state hides a link inside an item of the
// hero's items: the game control's load judges what the item holds too.
// Where that owns the game object or the hero himself, the load refuses the
// savegame in one line and leaves the parents a tree, so the game's action
// that clears the hero's items takes the items alone, not the game's scenes
// and characters with them.
TEST_F(GameControlSavegame, ALinkHiddenInsideAnItemIsJudgedBeforeTheLoad) {
  auto link = [](const std::string& id, int table, bool parent, const std::string& inside) {
    const std::string attributes = "parentLink=\"" + std::string(parent ? "T" : "F") + "\" id=\"" + id +
                                   "\" tableId=\"" + std::to_string(table) + "\" LinkAny=\"F\"";
    return inside.empty() ? "<Link " + attributes + "/>" : "<Link " + attributes + ">" + inside + "</Link>";
  };
  struct TCase {
    const char* what;
    int table;
    bool hero;  // the hero, else the game object
  };
  const std::vector<TCase> cases = {{"the game object", -1, false}, {"the hero itself", eCharacters, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TTestGame played;
    TActionBuilder build{played.project};
    const TObjectHandle clear = build.Action("Clear", {{eCmdClearItems, played.hero}});
    TGameControlRun playing;
    ASSERT_TRUE(playing.Start(played.Write()));
    const std::string heroId = std::to_string(played.hero.GetObjectId().GetObjectId());
    const std::string owned = link(c.hero ? heroId : "1", c.table, true, "");
    TMemoryBuffer state;
    state.AppendString("<SaveGame version=\"171\"><Game/><Characters tableId=\"0\"><Character id=\"" + heroId +
                       "\"><CharacterItems>" + link("-1", -1, false, owned) +
                       "</CharacterItems></Character></Characters></SaveGame>");
    TScratchDir dir;
    ASSERT_TRUE(WriteSavegameContainer(state, "kst_savedata1.xml", dir / "savegame01.dat"));
    TLogCapture log;
    EXPECT_FALSE(playing.control->LoadSavegameFile(dir / "savegame01.dat", ""));
    EXPECT_EQ(log.Count(LOG_ERROR), 1u);
    EXPECT_EQ(ParentTreeProblems(*playing.control->GetGameData()), "");
    playing.Frame(20);
    TObjectHandle loadedClear;
    ASSERT_TRUE(playing.control->GetGameData()->GetObject(clear.GetObjectId(), &loadedClear, false));
    TGAction::AddRunningAction(loadedClear);
    playing.Frame(20);
    playing.Frame(20);
    EXPECT_EQ(playing.control->GetGameData()->GetObjectCount(eScenes), 1);
    EXPECT_EQ(playing.control->GetGameData()->GetObjectCount(eCharacters), 1);
    TGAction::DeleteAllRunningActions();
  }
}

// The process's address space, limited to what it takes now and `more`
// bytes, while the limit lives.
class TAddressSpaceLimit {
 public:
  explicit TAddressSpaceLimit(rlim_t more) {
    getrlimit(RLIMIT_AS, &old_);
    rlim_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlimit limit{pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + more, old_.rlim_max};
    set_ = setrlimit(RLIMIT_AS, &limit) == 0;
  }
  ~TAddressSpaceLimit() { setrlimit(RLIMIT_AS, &old_); }
  TAddressSpaceLimit(const TAddressSpaceLimit&) = delete;
  TAddressSpaceLimit& operator=(const TAddressSpaceLimit&) = delete;
  bool IsSet() const { return set_; }

 private:
  rlimit old_{};
  bool set_ = false;
};

// A load whose state's objects take more memory than is free is refused
// before the running game changes: the line shown stays.
TEST_F(GameControlSavegame, ALoadRefusedForWantOfMemoryLeavesTheTextsShown) {
  if (kSanitized) GTEST_SKIP() << "a sanitizer's shadow memory takes the address space the test limits";
  game.project.gameObject.SetInt(GameFadeEffect, 0, kWriteOnChange);
  const TObjectHandle line = game.project.Text("The gate is locked, as it always was.");
  ASSERT_TRUE(run.Start(game.Write()));
  THGameControl& control = *run.control;
  TKestrovaneGame& project = static_cast<TKestrovaneGame&>(*control.GetGameData());
  control.PrepareSave();
  // A state of 400,000 active texts, made by id as the state's load makes
  // them: more memory for its objects than the limit below leaves.
  TTable* texts = nullptr;
  ASSERT_TRUE(project.GetTable(eActiveTexts, &texts));
  project.ClearTable(eActiveTexts);
  for (int id = 1; id <= 400000; ++id) texts->CreateObjectWithId(id, id);
  TScratchDir dir;
  const std::filesystem::path file = dir / "savegame01.dat";
  ASSERT_TRUE(WriteSavegameFile(project, file));
  project.ClearTable(eActiveTexts);

  control.ShowText(Loaded(line), control.GetCurrentCharacter(), 0, {}, {});
  run.Frame(20);
  const THText* shown = control.GetCurrentText();
  ASSERT_NE(shown, nullptr);
  {
    TLogCapture log;
    TAddressSpaceLimit limit(rlim_t{48} << 20);
    ASSERT_TRUE(limit.IsSet());
    EXPECT_FALSE(control.LoadSavegameFile(file, ""));
    EXPECT_EQ(log.Count(LOG_ERROR), 1u);
    EXPECT_TRUE(log.HasError("that the state's objects take are not free")) << log.Records().front().text;
  }
  EXPECT_EQ(control.GetCurrentText(), shown);
  EXPECT_TRUE(control.IsTextActive(Loaded(line)));
  run.Frame(20);
  EXPECT_EQ(control.GetCurrentText(), shown);
}

// A whole game through a slot of the savegame directory, as the action
// parts save and load: after the game went on elsewhere, the load brings
// back the shown scene and current character, the hero where he stood, his
// line with the time it had left, the running dialog, an action in the
// middle of its pause, and the scripts' globals and handlers.
TEST_F(GameControlSavegame, ASlotSavedAndLoadedBringsTheGameBackAsItWas) {
  game.project.gameObject.SetInt(GameFadeEffect, 0, kWriteOnChange);
  game.project.gameObject.SetInt(GameTextSpeed, 100, kWriteOnChange);
  const TObjectHandle garden = game.project.Scene("Garden");
  TObjectHandle gardener = game.project.Character("Gardener", garden);
  gardener.AddLink(CharacterStartObject, game.project.Object(garden, "Gate", {300, 420}), false);
  const TObjectHandle line = game.project.Text("The key must be somewhere in this garden, under a stone maybe.");
  const TObjectHandle talk = game.HeroDialog(game.hero, {"AB", "BA"});
  TActionBuilder build(game.project);
  const TObjectHandle done = build.Value("Done", 0);
  const TObjectHandle waiting = build.Action("Wait", {{eCmdPause, {}, {}, 1000}, {eCmdSetValue, done, {}, 0, 1}});
  ASSERT_TRUE(run.Start(game.Write()));
  THGameControl& control = *run.control;
  TKestrovaneGame& project = static_cast<TKestrovaneGame&>(*control.GetGameData());
  InitSavegameDirectory(savegames.Path());
  InitLua(project, "");
  ASSERT_TRUE(LuaDoString("visits = 3; ticks = 0; function tick() ticks = ticks + 1 end; function said() end", "=t"));
  control.AddMainLoopHandler("tick");
  TGText::SetStartedHandler("said");
  TObjectHandle hero = Loaded(game.hero);
  hero.SetPoint(CharacterPosition, {250, 410}, kWriteNotifyOnChange);
  control.ShowText(Loaded(line), control.GetCurrentCharacter(), 0, {}, {});
  control.StartDialog(Loaded(talk));
  TGAction::AddRunningAction(Loaded(waiting));
  run.Frame(20);  // the pause starts
  run.Frame(400);
  ASSERT_TRUE(control.SaveSavegameSlot(2));
  EXPECT_TRUE(std::filesystem::exists(savegames / "bookmark02.dat"));
  EXPECT_FALSE(control.SavegameExists(-3)) << "a bookmark is no menu savegame";
  const int textSpent = control.GetCurrentText()->GetHandle().GetInt(TextTimeElapsed);

  // The game goes on: the pause ends, the line is over, the gardener takes
  // over in his garden, the scripts change.
  run.Frame(700);
  EXPECT_EQ(Loaded(done).GetInt(ValueInt), 1);
  control.ClearTexts();
  control.EndDialog();
  hero.SetPoint(CharacterPosition, {500, 440}, kWriteNotifyOnChange);
  control.ChangeCharacter(Loaded(gardener), false, {});
  run.Frame(20);
  ASSERT_EQ(run.GameObject().GetLink(GameCurrentScene), Loaded(garden));
  ASSERT_TRUE(LuaDoString("visits = 99", "=t"));
  control.RemoveMainLoopHandler("tick");
  TGText::SetStartedHandler({});

  ASSERT_TRUE(control.LoadSavegameSlot(2));
  EXPECT_EQ(run.GameObject().GetLink(GameCurrentScene), Loaded(game.project.scene));
  EXPECT_EQ(control.GetScene()->GetLastPlayableScene(), Loaded(game.project.scene));
  ASSERT_NE(control.GetCurrentCharacter(), nullptr);
  EXPECT_EQ(control.GetCurrentCharacter()->GetHandle(), hero);
  EXPECT_EQ(control.GetCurrentCharacter()->GetPosition(), (TPoint{250, 410}));
  ASSERT_NE(control.GetCurrentText(), nullptr);
  EXPECT_TRUE(control.IsTextActive(Loaded(line)));
  EXPECT_EQ(control.GetCurrentText()->GetHandle().GetInt(TextTimeElapsed), textSpent);
  EXPECT_EQ(control.GetDialog(), Loaded(talk));
  EXPECT_EQ(control.GetDialogArea().GetLines().size(), 2u);
  EXPECT_EQ(Global("visits"), "3");
  EXPECT_EQ(control.GetMainLoopHandlers(), std::vector<std::string>{"tick"});
  EXPECT_EQ(TGText::GetStartedHandler(), "said");
  EXPECT_EQ(Loaded(done).GetInt(ValueInt), 0);
  // About 600 ms of the pause were left, not a whole second.
  run.Frame(500);
  EXPECT_EQ(Loaded(done).GetInt(ValueInt), 0);
  run.Frame(150);
  EXPECT_EQ(Loaded(done).GetInt(ValueInt), 1);
}

// The speech language and the mouse's hold time are the state's, as the
// game had them when it was saved: a load sets them for the player as a
// start sets them from the game (no speech language: speech follows the
// text language), whatever the game set after the save.
TEST_F(GameControlSavegame, ALoadSetsTheSavedSpeechLanguageAndHoldTime) {
  const TKeptHoldTime keptHoldTime;
  TObjectHandle languages[2];
  for (TObjectHandle& language : languages)
    language = game.project.game.CreateObject(eLanguages, game.project.gameObject, GameLanguages);
  ASSERT_TRUE(run.Start(game.Write()));
  InitSavegameDirectory(savegames.Path());
  TObjectHandle gameObject = run.GameObject();
  const int startHoldTime = gameObject.GetInt(GameHoldTime);
  auto set = [&](const TObjectHandle& speech, int holdTime) {
    gameObject.AddLink(GameSpeechLanguage, Loaded(speech), true);
    gameObject.SetInt(GameHoldTime, holdTime, kWriteNotifyOnChange);
  };
  ASSERT_TRUE(run.control->SaveSavegameSlot(1));
  set(languages[0], 1500);
  ASSERT_TRUE(run.control->SaveSavegameSlot(2));
  set(languages[1], 800);
  ASSERT_EQ(ShellState().holdTime, 800);

  struct TCase {
    int slot;
    int speechLanguage;
    int holdTime;
  };
  const std::vector<TCase> cases = {
      {2, Loaded(languages[0]).GetObjectId().GetObjectId(), 1500},
      {1, -1, startHoldTime},
  };
  for (const TCase& loaded : cases) {
    SCOPED_TRACE("slot " + std::to_string(loaded.slot));
    ASSERT_TRUE(run.control->LoadSavegameSlot(loaded.slot));
    EXPECT_EQ(GetSpeechLanguageId(), loaded.speechLanguage);
    EXPECT_EQ(ShellState().holdTime, loaded.holdTime);
  }
}

// A savegame names the file the game runs from, which the running game
// holds from its start, whatever the game object holds when it is saved:
// nothing, as a state of an older player left it (saved on, the savegame
// named no game file and loaded into whichever one ran), or another file,
// as a script set it (saved on, its load switched to that file).
TEST_F(GameControlSavegame, ASaveNamesTheFileInPlay) {
  ASSERT_TRUE(run.Start(game.Write("garden.kpf")));
  EXPECT_EQ(run.GameObject().GetPath(GameComposedFile), "garden.kpf");
  InitSavegameDirectory(savegames.Path());
  for (const char* held : {"", "C:\\Games\\other.kpf"}) {
    SCOPED_TRACE(held);
    run.GameObject().SetPath(GameComposedFile, held, kWriteOnChange);
    ASSERT_TRUE(run.control->SaveSavegameSlot(4));
    TMSavegame saved(true, 4, 0, 0);
    ASSERT_TRUE(saved.ReadInfo());
    EXPECT_EQ(saved.GetGameFileName(), "garden.kpf");
  }
}

// Slot numbers of the action parts name bookmarks; the start-up's savegame
// number names the menu savegame of that number.
TEST_F(GameControlSavegame, TheStartUpsNumberLoadsTheMenuSavegameAndTheActionPartsTheBookmark) {
  ASSERT_TRUE(run.Start(game.Write()));
  THGameControl& control = *run.control;
  InitSavegameDirectory(savegames.Path());
  InitLua(*control.GetGameData(), "");
  ASSERT_TRUE(LuaDoString("saved = 'menu'", "=t"));
  ASSERT_TRUE(control.SaveSavegameSlot(5));
  std::filesystem::rename(savegames / "bookmark05.dat", savegames / "savegame05.dat");
  ASSERT_TRUE(LuaDoString("saved = 'bookmark'", "=t"));
  ASSERT_TRUE(control.SaveSavegameSlot(5));

  struct TCase {
    const char* what;
    std::function<bool()> load;
    bool loads;
    const char* saved;
  };
  const std::vector<TCase> cases = {
      {"the start-up's menu savegame 5", [&] { TMSavegame menu(false, 5, 0, 0); return control.LoadSavegame(menu); },
       true, "menu"},
      {"the action parts' slot 5", [&] { return control.LoadSavegameSlot(5); }, true, "bookmark"},
      {"a menu savegame that is not there", [&] { TMSavegame menu(false, 6, 0, 0); return control.LoadSavegame(menu); },
       false, "none"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TLogCapture log;
    ASSERT_TRUE(LuaDoString("saved = 'none'", "=t"));
    EXPECT_EQ(c.load(), c.loads);
    EXPECT_EQ(Global("saved"), c.saved);
  }
}

// Loading a slot reads its state once, before anything changes: the game
// file, the check and the load take that one read. (Read for each, the
// payload was inflated three times and each warning said thrice.) A state
// of a newer version warns once and the state is walked into the game once.
TEST_F(GameControlSavegame, ASlotsStateIsReadOnceForItsLoad) {
  ASSERT_TRUE(run.Start(game.Write()));
  THGameControl& control = *run.control;
  InitSavegameDirectory(savegames.Path());
  control.PrepareSave();
  ASSERT_TRUE(WriteDamagedSavegame(
      *control.GetGameData(), [](TMemoryBuffer& state) { return SetStateVersion(state, 172); },
      savegames / "bookmark03.dat"));
  TLogCapture log;
  EXPECT_TRUE(control.LoadSavegameSlot(3));
  auto count = [&log](int level, const std::string& text) {
    const auto records = log.Records();
    return std::count_if(records.begin(), records.end(), [&](const TLogRecord& record) {
      return record.level == level && record.text.find(text) != std::string::npos;
    });
  };
  EXPECT_EQ(count(LOG_WARNING, "was written in format version 172"), 1);
  EXPECT_EQ(count(LOG_MESSAGE, "Serialization finished"), 1);
}

// An XML state (as older players wrote) is read from the file once too: the
// check and the load take the document read, so a file changed between them
// changes nothing. (The load read the file again, and loaded what it found
// there, checked or not.)
TEST_F(GameControlSavegame, AnXmlStateIsReadOnceForItsCheckAndItsLoad) {
  ASSERT_TRUE(run.Start(game.Write()));
  TKestrovaneGame& project = static_cast<TKestrovaneGame&>(*run.control->GetGameData());
  TScratchDir dir;
  const std::filesystem::path file = dir / "savegame01.dat";
  auto writeState = [&file](const std::string& fadeDelay) {
    TMemoryBuffer state;
    state.AppendString("<SaveGame version=\"171\"><Game GameFadeDelay=\"" + fadeDelay + "\"/></SaveGame>");
    return WriteSavegameContainer(state, "kst_savedata1.xml", file);
  };
  ASSERT_TRUE(writeState("1111"));
  TSavegameStateRead state;
  ASSERT_TRUE(state.Read(project, file));
  ASSERT_TRUE(writeState("2222"));
  ASSERT_TRUE(state.LoadInto(project));
  EXPECT_EQ(run.GameObject().GetInt(GameFadeDelay), 1111);
}

// A menu's savegame list: saving with the selection past the end of the
// list makes the next menu savegame; it is found under the mouse, loads the
// game behind the menu, is listed when the menu shows again, and deleting it
// takes it off the list.
TEST_F(GameControlSavegame, TheMenusSelectedSlotSavesANewSavegameLoadsAndDeletesIt) {
  game.project.gameObject.SetInt(GameFadeEffect, 0, kWriteOnChange);
  TObjectHandle menu = game.project.Scene("Menu");
  menu.SetBool(SceneIsMenu, true, kWriteOnChange);
  menu.SetVRect(SceneSavegameAreas, {{0, 0, 64, 48}, {100, 0, 64, 48}}, kWriteOnChange);
  ASSERT_TRUE(run.Start(game.Write()));
  THGameControl& control = *run.control;
  run.graphics.SetCaptureSucceeds(true, 0x2080E0);
  InitSavegameDirectory(savegames.Path());
  InitLua(*control.GetGameData(), "");
  ASSERT_TRUE(LuaDoString("saved = 'yes'", "=t"));
  auto showMenu = [&] {
    run.GameObject().AddLink(GameCurrentScene, Loaded(menu), true);
    run.Frame(20);
    control.OnMouseMove({10, 10});
    control.GetScene()->SelectSavegameAt({10, 10});
  };
  showMenu();
  ASSERT_TRUE(control.GetScene()->IsInMenu());
  EXPECT_FALSE(control.SavegameExists(-1));
  ASSERT_TRUE(control.SaveSavegameSlot(-1));
  EXPECT_TRUE(std::filesystem::exists(savegames / "savegame00.dat"));
  ASSERT_EQ(control.GetScene()->GetSavegameSlots().size(), 1u);
  EXPECT_TRUE(control.GetScene()->GetSavegameSlots()[0]->IsActive()) << "the menu shows the new savegame";
  EXPECT_TRUE(control.SavegameExists(-1));
  EXPECT_TRUE(control.SavegameExists(-2));
  EXPECT_TRUE(control.SavegameExists(-3));
  control.OnMouseMove({300, 300});
  EXPECT_FALSE(control.SavegameExists(-2));

  ASSERT_TRUE(LuaDoString("saved = 'no'", "=t"));
  ASSERT_TRUE(control.LoadSavegameSlot(-1));
  EXPECT_EQ(Global("saved"), "yes");
  EXPECT_EQ(run.GameObject().GetLink(GameCurrentScene), Loaded(game.project.scene)) << "the game behind the menu";

  showMenu();
  ASSERT_EQ(control.GetScene()->GetSavegameSlots().size(), 1u);
  ASSERT_TRUE(control.DeleteSavegame(-1));
  EXPECT_FALSE(std::filesystem::exists(savegames / "savegame00.dat"));
  EXPECT_TRUE(control.GetScene()->GetSavegameSlots().empty());
}

// A load asked for while a frame runs waits for the next frame, and is
// judged and made against the game file and the state alone, whatever the
// running game did while it waited. Here the dialog action that the state
// names was a copy the run made, and goes, while the load waits, to the
// shown scene: it is no object of the state's, so the load neither refuses
// for it nor hands it a second parent, and lets it go with the run.
TEST_F(GameControlSavegame, ALoadThatWaitedTakesNoCopyTheRunMadeWhereverItWent) {
  ASSERT_TRUE(run.Start(game.Write()));
  TKestrovaneGame& project = static_cast<TKestrovaneGame&>(*run.control->GetGameData());
  InitLua(project, "");
  TObjectHandle root = run.GameObject();
  const TObjectHandle action = project.CreateObject(eActions, root, GameDialogAction);
  run.control->PrepareSave();
  TScratchDir dir;
  ASSERT_TRUE(WriteSavegameFile(project, dir / "savegame01.dat"));

  AskForTheLoadInAFrame(dir / "savegame01.dat");
  const TObjectHandle scene = root.GetLink(GameCurrentScene);
  root.Get()->GetDataGroup()->ReleaseLink(GameDialogAction);
  action.Get()->SetParent(scene.Get(), SceneActions);
  ASSERT_EQ(action.Get()->GetParentId(), scene.GetObjectId());

  TLogCapture log;
  run.Frame(20);
  EXPECT_EQ(log.Count(LOG_ERROR), 0u);
  EXPECT_TRUE(root.GetLink(GameDialogAction).IsNull());
  TObjectHandle stillThere;
  EXPECT_FALSE(project.GetObject(action.GetObjectId(), &stillThere, false));
  EXPECT_FALSE(run.control->IsLoadingSavegame());
}

// A replacement and a load asked for in the same frame, in either order,
// both wait for the next frame: the replacement comes first, and the load
// is judged against the game it then loads into. Here the savegame is the
// second game's: it loads into the second game. (The load run first was
// judged against the first game.)
TEST_F(GameControlSavegame, AReplacementAndALoadAskedForInOneFrameLoadIntoTheNewGame) {
  TTestGame second;
  second.project.gameObject.SetInt(GameFadeDelay, 4321, kWriteOnChange);
  const std::filesystem::path secondFile = second.Write("second.kpf");
  TScratchDir dir;
  ASSERT_TRUE(WriteSavegameFile(second.project.game, dir / "savegame01.dat"));
  second.project.gameObject.SetInt(GameFadeDelay, 1, kWriteOnChange);
  second.Write("second.kpf");

  static THGameControl* control;
  static std::filesystem::path savegame;
  static std::filesystem::path other;
  struct TCase {
    const char* what;
    lua_CFunction ask;
  };
  const std::vector<TCase> cases = {
      {"the replacement first",
       [](lua_State*) {
         control->ReplaceGame(other, false);
         control->LoadSavegameFile(savegame, other.filename().string());
         return 0;
       }},
      {"the load first",
       [](lua_State*) {
         control->LoadSavegameFile(savegame, other.filename().string());
         control->ReplaceGame(other, false);
         return 0;
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TGameControlRun run;
    ASSERT_TRUE(run.Start(game.Write()));
    InitLua(*run.control->GetGameData(), "");
    control = run.control.get();
    savegame = dir / "savegame01.dat";
    other = secondFile;
    lua_register(GetLuaState(), "ask", c.ask);
    run.control->AddMainLoopHandler("ask");
    TLogCapture log;
    run.Frame(20);
    EXPECT_EQ(run.control->GetGamePath(), game.project.Dir() / "game.kpf") << "not inside the asking frame";
    run.Frame(20);
    EXPECT_EQ(log.Count(LOG_ERROR), 0u);
    EXPECT_EQ(run.control->GetGamePath(), secondFile);
    EXPECT_EQ(run.GameObject().GetInt(GameFadeDelay), 4321) << "the state loaded";
    EXPECT_FALSE(run.control->IsLoadingSavegame());
    CloseLua();
  }
}

}  // namespace
