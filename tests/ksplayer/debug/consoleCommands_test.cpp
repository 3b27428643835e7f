// The console's command language: the parser's messages, HELP, the console
// settings with colour parsing, traces, conditions and values, outfits,
// items, animations, the game listings, the log and EXEC.
#include <filesystem>
#include <fstream>

#include "baselib/log.h"
#include "consoleFixture.h"
#include "kscommon/scripting/scriptServices.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/animations/animationGame.h"
#include "ksplayer/traceFlags.h"

namespace {

using namespace xmlname;
using TLines = std::vector<std::string>;

// Adds conditions and values to the test project's scene, where SET and PRINT look them up by
// name.
class ConsoleCommandsTest : public ConsoleTest {
 protected:
  TObjectHandle Condition(const std::string& name, bool value) {
    TObjectHandle made = runtime.project.game.CreateObject(eConditions, runtime.project.scene, SceneConditions);
    made.SetName(TUtf8String(name));
    made.SetBool(ConditionValue, value, kWriteOnChange);
    return made;
  }
  TObjectHandle Value(const std::string& name, int value) {
    TObjectHandle made = runtime.project.game.CreateObject(eValues, runtime.project.scene, SceneValues);
    made.SetName(TUtf8String(name));
    made.SetInt(ValueInt, value, kWriteOnChange);
    return made;
  }
};

// Each bad line answers with one message. Keywords ignore case but names keep it, so hero does not
// find Hero. A value is checked before its object, so 2147483648, too big for an int, is reported
// even for an unknown name. An object that is not an item is not found by ADD ITEM. CONSOLEFONT
// takes only 1, and seven hex digits are too many for a colour.
TEST_F(ConsoleCommandsTest, ParserAndLookupMessages) {
  Condition("DoorOpen", false);
  Value("Score", 0);
  runtime.project.Character("Hero", runtime.project.scene);
  runtime.project.Object(runtime.project.scene, "Door");
  runtime.project.Scene("Empty");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "Invalid Command"},
      {"    ", "Invalid Command"},
      {"JUMP", "Invalid Command"},
      {"JUMP HIGH", "Too Many Arguments"},
      {"PRINT SCENES please", "Too Many Arguments"},
      {"HELP me", "Too Many Arguments"},
      {"SET CURRENTCHARACTER", "Invalid Command Argument"},
      {"SET CURRENTCHARACTER Hero", "Too Many Arguments"},
      {"PRINT", "Invalid Command Argument"},
      {"SHOW", "Invalid Command Argument"},
      {"ADD ACTION x", "Too Many Arguments"},
      {"REMOVE", "Invalid Command Argument"},
      {"CLEAR TRACE", "Invalid Command Argument"},
      {"CLEAR TRACE SOUNDS", "Invalid Command Argument"},
      {"SET TRACE PICTURE MAYBE", "Invalid Command Argument"},
      {"SET TRACE EVERYTHING ON", "Invalid Command Argument"},
      {"SET CONDITION Nowhere MAYBE", "Invalid Command Argument"},
      {"SET CONSOLETEXTWRAP MAYBE", "Invalid Command Argument"},
      {"SET VALUE Score x12", "Invalid Command Value"},
      {"SET VALUE Nowhere 2147483648", "Invalid Command Value"},
      {"SET CONSOLEALPHA 5", "Invalid Command Value"},
      {"SET CONSOLEALPHA 101", "Invalid Command Value"},
      {"SET CONSOLEBGALPHA -1", "Invalid Command Value"},
      {"SET CONSOLEFONT 2", "Invalid Command Value"},
      {"SET CONSOLEFONT 0", "Invalid Command Value"},
      {"SET CONSOLEBGCOLOR fuchsia", "Invalid Command Value"},
      {"SET CONSOLECOMMANDBGCOLOR 1234567", "Invalid Command Value"},
      {"SHOW TEXTURES MAYBE", "Invalid Command Value"},
      {"SHOW ANIMATIONDETAILS", "Invalid Command Value"},
      {"CHANGE CHARACTER Nobody", "Object Nobody Not Found"},
      {"change character hero", "Object hero Not Found"},  // names keep their case
      {"SET VALUE Nothing 3", "Object Nothing Not Found"},
      {"SET CONDITION Nothing TRUE", "Object Nothing Not Found"},
      {"CHANGE SCENE Nowhere", "Object Nowhere Not Found"},
      {"CHANGE SCENE Scene Window", "Object Window Not Found"},
      {"CHANGE SCENE Empty", "The Scene Empty Has No Objects"},
      {"SET CHARACTERTOOBJECT Nobody Door", "Object Nobody Not Found"},
      {"SET CHARACTERTOOBJECT Hero Window", "Object Window Not Found"},
      {"SET CHARACTERTOSCENE Hero Empty", "Scene Has No Objects"},
      {"SET CHARACTERTOSCENEOBJECT Hero Scene Window", "Object Window Not Found"},
      {"SET OUTFIT Hero Nothing", "Object Nothing Not Found"},
      {"SHOW SCENE Nowhere", "Object Nowhere Not Found"},
      {"SHOW CHARACTERANIMATION Hero Wave", "Object Wave Not Found"},
      {"SHOW OBJECTANIMATION Door Open", "Object Open Not Found"},
      {"ADD ITEM Door", "Object Door Not Found"},  // not an item
      {"REMOVE ITEM Nothing", "Object Nothing Not Found"},
      {"REMOVE ANIMATION Nothing", "Object Nothing Not Found"},
      {"REMOVE ANIMATION 42", "Object 42 Not Found"},
      {"REMOVE ACTION Nothing", "Object Nothing Not Found"},
  };
  for (const auto& [line, message] : cases) EXPECT_EQ(RunOne(line), message) << "'" << line << "'";

  // An empty menu scene is refused as not playable rather than as having no objects, so the menu
  // check comes first.
  TObjectHandle menu = runtime.project.Scene("Menu");
  menu.SetBool(SceneIsMenu, true, kWriteOnChange);
  EXPECT_EQ(RunOne("SET CHARACTERTOSCENE Hero Menu"), "Scene Is Not A Playable Scene");
}

// HELP ignores case and leading blanks. Its 49 lines hold 8 empty ones, and the last of them
// closes the list.
TEST_F(ConsoleCommandsTest, HelpListsFortyNineLinesWhateverTheCase) {
  for (const char* line : {"HELP", "help", "  Help"}) {
    const TLines help = Run(line);
    ASSERT_EQ(help.size(), 49u) << line;
    EXPECT_EQ(help.front(), "ADD ITEM item");
    EXPECT_EQ(help[1], "");
    EXPECT_EQ(help[8], "EXEC <Scripting-Command>");
    EXPECT_EQ(help[28], "SET CURRENTCHARACTER character");
    EXPECT_EQ(help[47], "SHOW TEXTURES [ON|OFF]");
    EXPECT_EQ(std::count(help.begin(), help.end(), ""), 8);
    EXPECT_EQ(help.back(), "");
  }
}

// A colour is RRGGBB hex or a name, stored as 0xBBGGRR, so 123456 becomes 0x563412. A short 1
// reads as 000001, which puts blue 01 in the top byte: 0x010000. Each command changes only its own
// background, and the command background stays at 0xA00000 until it is set.
TEST_F(ConsoleCommandsTest, ConsoleSettingsAndColours) {
  struct TCase {
    std::string line;
    int outputColour;
    int commandColour;
  };
  const std::vector<TCase> colours = {
      {"SET CONSOLEBGCOLOR ff0000", 0x0000FF, 0xA00000},  // RRGGBB, stored 0xBBGGRR
      {"SET CONSOLEBGCOLOR 00ff00", 0x00FF00, 0xA00000},
      {"SET CONSOLEBGCOLOR 0000FF", 0xFF0000, 0xA00000},
      {"SET CONSOLEBGCOLOR 1", 0x010000, 0xA00000},
      {"SET CONSOLEBGCOLOR yellow", 0x00FFFF, 0xA00000},
      {"SET CONSOLECOMMANDBGCOLOR DarkBlue", 0x00FFFF, 0x800000},
      {"SET CONSOLECOMMANDBGCOLOR 123456", 0x00FFFF, 0x563412},
  };
  for (const TCase& c : colours) {
    EXPECT_EQ(Run(c.line), TLines{}) << c.line;
    EXPECT_EQ(Console().GetOutputBackgroundColour(), c.outputColour) << c.line;
    EXPECT_EQ(Console().GetCommandBackgroundColour(), c.commandColour) << c.line;
  }
  const std::vector<std::pair<std::string, int>> names = {
      {"BLACK", 0x000000},  {"blue", 0xFF0000},    {"Cyan", 0xFFFF00},      {"GRAY", 0xC0C0C0},
      {"GREEN", 0x00FF00},  {"DARKBLUE", 0x800000}, {"DARKGREEN", 0x008000}, {"DARKRED", 0x000080},
      {"PURPLE", 0x800080}, {"RED", 0x0000FF},      {"WHITE", 0xFFFFFF},     {"YELLOW", 0x00FFFF}};
  for (const auto& [name, colour] : names) {
    int found = -1;
    EXPECT_TRUE(TConsole::ColorFromName(name, found)) << name;
    EXPECT_EQ(found, colour) << name;
  }
  // An unknown name returns false and leaves the output as it was.
  int untouched = 7;
  EXPECT_FALSE(TConsole::ColorFromName("ORANGE", untouched));
  EXPECT_EQ(untouched, 7);

  // Alphas are percentages: 10 gives 0.1, while 0 and 100 give the ends. Font 1 is stored as index
  // 0.
  EXPECT_EQ(Run("SET CONSOLEALPHA 10"), TLines{});
  EXPECT_FLOAT_EQ(Console().GetTextAlpha(), 0.1f);
  Run("SET CONSOLEBGALPHA 0");
  Run("SET CONSOLECOMMANDBGALPHA 100");
  EXPECT_FLOAT_EQ(Console().GetOutputBackgroundAlpha(), 0.0f);
  EXPECT_FLOAT_EQ(Console().GetCommandBackgroundAlpha(), 1.0f);
  Run("SET CONSOLEFONT 1");
  EXPECT_EQ(Console().GetConsoleFont(), 0);
  Run("SET CONSOLETEXTWRAP OFF");
  EXPECT_FALSE(Console().IsTextWrapOn());
}

// Each trace has its own bit: ANIMATION 1, ACTION 2, PICTURE 4. ON adds the bit, OFF and CLEAR
// remove it, and ALL covers all three. The steps give 1, 3, 7, then 7 without 1 is 6 and without 2
// is 4.
TEST_F(ConsoleCommandsTest, TracesSetAndClearTheirBits) {
  const std::vector<std::tuple<std::string, std::string, int>> steps = {
      {"SET TRACE ANIMATION ON", "Trace Added", 1},  {"SET TRACE ACTION ON", "Trace Added", 3},
      {"SET TRACE PICTURE ON", "Trace Added", 7},    {"CLEAR TRACE ANIMATION", "Trace Cleared", 6},
      {"SET TRACE ACTION OFF", "Trace Cleared", 4},  {"CLEAR TRACE ALL", "Trace Cleared", 0},
      {"set trace all on", "Trace Added", 7},        {"SET TRACE ALL OFF", "Trace Cleared", 0},
  };
  for (const auto& [line, message, bits] : steps) {
    EXPECT_EQ(RunOne(line), message) << line;
    EXPECT_EQ(GetDebugTraceFlags(), bits) << line;
  }
}

// A command compares before it writes, so true after TRUE and +5 after 5 report Not Changed.
// Without quotes, High and Score are two words, which leaves one word too many.
TEST_F(ConsoleCommandsTest, ConditionsAndValuesChangeOnlyWhenDifferent) {
  TObjectHandle open = Condition("DoorOpen", false);
  TObjectHandle score = Value("Score", 0);
  TObjectHandle highScore = Value("High Score", 0);
  const std::vector<std::pair<std::string, std::string>> steps = {
      {"SET CONDITION DoorOpen TRUE", "Condition Changed"},
      {"SET CONDITION DoorOpen true", "Condition Not Changed"},
      {"SET CONDITION DoorOpen FALSE", "Condition Changed"},
      {"SET VALUE Score 5", "Value Changed"},
      {"SET VALUE Score +5", "Value Not Changed"},
      {"SET VALUE Score -3", "Value Changed"},
      // Quotes hold a blank; without them the second word is the value.
      {"SET VALUE \"High Score\" 7", "Value Changed"},
      {"SET VALUE High Score 7", "Too Many Arguments"},
  };
  for (const auto& [line, message] : steps) EXPECT_EQ(RunOne(line), message) << line;
  EXPECT_FALSE(open.GetBool(ConditionValue));
  EXPECT_EQ(score.GetInt(ValueInt), -3);
  EXPECT_EQ(highScore.GetInt(ValueInt), 7);
}

// An outfit of another character is refused. The accepted one becomes the character's current
// outfit link.
TEST_F(ConsoleCommandsTest, OutfitsBelongToTheirCharacter) {
  TObjectHandle hero = runtime.project.Character("Hero", runtime.project.scene);
  TObjectHandle gardener = runtime.project.Character("Gardener", runtime.project.scene);
  TObjectHandle coat = runtime.project.Outfit(hero, "Coat");
  runtime.project.Outfit(gardener, "Apron");
  EXPECT_EQ(RunOne("SET OUTFIT Hero Apron"), "Outfit Does Not Belong To Character");
  EXPECT_EQ(RunOne("SET OUTFIT Hero Coat"), "Outfit Changed");
  EXPECT_TRUE(hero.GetLink(CharacterCurrentOutfit) == coat);
}

// Items go to the character linked as the game's current one. Adding twice or removing twice is
// refused with its own message, and the hero ends with just the one key.
TEST_F(ConsoleCommandsTest, ItemsGoToTheCurrentCharacter) {
  TObjectHandle hero = runtime.project.Character("Hero", runtime.project.scene);
  runtime.project.gameObject.AddLink(GameCurrentCharacter, hero, false);
  TObjectHandle key = runtime.project.Object(runtime.project.scene, "Key");
  key.SetBool(ObjectIsItem, true, kWriteOnChange);
  const std::vector<std::pair<std::string, std::string>> steps = {
      {"ADD ITEM Key", "Item Added"},     {"ADD ITEM Key", "Item Already Exists"},
      {"REMOVE ITEM Key", "Item Removed"}, {"REMOVE ITEM Key", "Item Does Not Exist"},
      {"ADD ITEM Key", "Item Added"},
  };
  for (const auto& [line, message] : steps) EXPECT_EQ(RunOne(line), message) << line;
  TObjectList items;
  hero.GetLinks(CharacterItems, 0, items);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_TRUE(items[0] == key);
}

// SHOW OBJECTANIMATION starts the door's animation, which PRINT ANIMATIONS then lists between its
// heading and the size line. REMOVE ANIMATION takes a name or an object id. The preloaded Glow,
// given by id, is unloaded and can no longer be found; the running Swing, given by name, is
// stopped.
TEST_F(ConsoleCommandsTest, AnimationsAreShownStoppedAndUnloaded) {
  TObjectHandle door = runtime.project.Object(runtime.project.scene, "Door");
  TObjectHandle swing = runtime.project.Animation(door, ObjectAnimations, "Swing", runtime.project.Frames({"s0", "s1"}));
  TObjectHandle glow = runtime.project.Animation({}, -1, "Glow", runtime.project.Frames({"g0"}));

  EXPECT_EQ(Run("PRINT ANIMATIONS"), (TLines{"No Animations Running", "",
                                             "Total size of all active animations in graphics memory: 0 Bytes"}));
  EXPECT_EQ(Run("SHOW OBJECTANIMATION Door Swing"), TLines{});
  ASSERT_TRUE(TGAnimation::IsAnimationRunning(swing));
  const TLines listed = Run("PRINT ANIMATIONS");
  ASSERT_GE(listed.size(), 4u);
  EXPECT_EQ(listed.front(), "Running Animations:");
  EXPECT_EQ(listed.back(), "Total size of all active animations in graphics memory: 512 Bytes");

  TGAnimation::PreloadAnimation(glow);
  // The number is the object id of the running animation's active object, which is what REMOVE
  // ANIMATION accepts.
  const int glowId = TGAnimation::FindRunningAnimationByObject(glow)->GetActiveObject().GetObjectId().GetObjectId();
  EXPECT_EQ(RunOne("REMOVE ANIMATION " + std::to_string(glowId)), "Animation Unloaded");
  EXPECT_EQ(TGAnimation::FindRunningAnimationByObject(glow), nullptr);
  EXPECT_EQ(RunOne("REMOVE ANIMATION Swing"), "Animation Stopped");
  EXPECT_FALSE(TGAnimation::IsAnimationRunning(swing));
}

TEST_F(ConsoleCommandsTest, RunningActionsAreListedAndStoppedByNameFirstThenById) {
  EXPECT_EQ(Run("PRINT ACTIONS"), TLines{"No actions running"});
  TGAction* walk = TGAction::AddRunningAction(runtime.project.Action("Walk"));
  TGAction* numbered = TGAction::AddRunningAction(runtime.project.Action("7"));
  ASSERT_TRUE(walk && numbered);
  EXPECT_EQ(Run("PRINT ACTIONS").front(), "Running Actions:");
  // Completion offers the running actions by name.
  Console().SetInputLine("REMOVE ACTION ");
  Console().ParseCommand();
  Console().ComputeArgumentKinds();
  // Builds the list for the third word, REMOVE ACTION's names. It comes from the running actions,
  // sorted byte-wise, so 7 comes before Walk.
  Console().BuildKeywordLists(Console().GetArgumentKinds()[2]);
  EXPECT_EQ(Shown(), (TLines{"7", "Walk"}));

  // "7" is a name before it is an id, whatever the active ids are.
  EXPECT_EQ(RunOne("REMOVE ACTION 7"), "Action Removed");
  // Only the action named 7 is done, even though the number could also be read as an id.
  EXPECT_TRUE(numbered->IsDone());
  EXPECT_FALSE(walk->IsDone());
  const int walkId = walk->GetActiveObject().GetObjectId().GetObjectId();
  EXPECT_EQ(RunOne("REMOVE ACTION " + std::to_string(walkId)), "Action Removed");
  EXPECT_TRUE(walk->IsDone());
}

TEST_F(ConsoleCommandsTest, PrintListsTheGame) {
  EXPECT_EQ(Run("PRINT CONDITIONS"), TLines{"This Game Has No Conditions"});
  EXPECT_EQ(Run("print values"), TLines{"This Game Has No Values"});
  EXPECT_EQ(Run("PRINT SCENES").front(), "All Scenes:");
  EXPECT_EQ(Run("PRINT CHARACTERS"), TLines{"This Game Has No Characters"});
  EXPECT_FALSE(Run("PRINT CACHE").empty());
  EXPECT_FALSE(Run("PRINT TEXTURES").empty());
}

// LOG_INFO_MSG can leave the record in the stream's buffer, so PRINT LOG has to flush before
// reading the file. The output is the heading, one record and the end line.
TEST_F(ConsoleCommandsTest, LogIsFlushedBeforeItIsPrintedAndClearedInPlace) {
  const std::string path = (runtime.project.Dir() / "messages.log").string();
  auto previous = Log::SetTarget(TLogFileTarget::Open(path));
  LOG_INFO_MSG("first record");  // still in the stream's buffer
  TLines printed = Run("PRINT LOG");
  ASSERT_EQ(printed.size(), 3u);
  EXPECT_EQ(printed.front(), "Log Output:");
  EXPECT_NE(printed[1].find(": first record"), std::string::npos) << printed[1];
  EXPECT_EQ(printed.back(), "End Of Log");

  // Clearing truncates the file to zero bytes, so the next record must start at the file's
  // beginning. A stream still writing at its old offset would leave a gap that reads back as zero
  // bytes, which the search for a NUL byte catches.
  EXPECT_EQ(RunOne("CLEAR LOG"), "Log Cleared");
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
  LOG_INFO_MSG("after the clearing");
  printed = Run("PRINT LOG");
  ASSERT_EQ(printed.size(), 3u);
  EXPECT_NE(printed[1].find(": after the clearing"), std::string::npos);
  EXPECT_EQ(printed[1].find('\0'), std::string::npos);
  Log::SetTarget(std::move(previous));

  // Records on standard error have no file.
  auto file = Log::SetTarget(nullptr);
  EXPECT_EQ(Run("PRINT LOG"), TLines{"Failed To Open Log"});
  EXPECT_EQ(Run("CLEAR LOG"), TLines{"Failed To Clear Log"});
  Log::SetTarget(std::move(file));
}

// A script host that answers the console's chunks as the test says.
class TConsoleScripts : public TScriptServices {
 public:
  // Installs itself as the script services for its lifetime and puts the previous ones back when
  // destroyed.
  TConsoleScripts() : previous_(SetScriptServices(this)) {}
  ~TConsoleScripts() override { SetScriptServices(previous_); }
  bool DoString(const std::string&, const std::string&) override { return false; }
  void SetGlobalObject(const std::string&, const TObjectHandle&) override {}
  bool ExecuteFunction(const std::string&, const std::vector<TArgValue>&, std::vector<TArgValue>&) override {
    return false;
  }
  void CallEventHandler(const std::string&, const TObjectHandle*) override {}
  // Records each chunk and answers with the error the test set; an empty error means success.
  bool RunConsoleChunk(const std::string& text, std::string& error) override {
    chunks.push_back(text);
    error = this->error;
    return error.empty();
  }
  std::vector<std::string> chunks;
  std::string error;

 private:
  TScriptServices* previous_;
};

// EXEC passes the rest of the line after its keyword unchanged, blanks included. A failure is the
// error joined to the prefix with no blank between them.
TEST_F(ConsoleCommandsTest, ExecRunsTheRestOfTheLineAndWrapsLongAnswers) {
  TConsoleScripts scripts;
  EXPECT_EQ(Run("EXEC print('hi')  -- two blanks kept"), TLines{"Success Executing Script"});
  EXPECT_EQ(scripts.chunks, TLines{"print('hi')  -- two blanks kept"});
  scripts.error = "[string \"x\"]:1: unexpected symbol near 'y'";
  EXPECT_EQ(Run("exec x y"), TLines{"Script Execution Failed:[string \"x\"]:1: unexpected symbol near 'y'"});

  // Lines are wrapped to the game's width less the margin: 105 characters here.
  scripts.error = std::string(60, 'a') + " " + std::string(60, 'b');
  // 60 a's, a blank and 60 b's make 121 characters, over 105, so the line breaks at the blank into
  // two lines. With wrapping off it stays one line.
  const TLines wrapped = Run("EXEC z");
  ASSERT_EQ(wrapped.size(), 2u);
  EXPECT_EQ(wrapped[1], std::string(60, 'b'));
  Run("SET CONSOLETEXTWRAP OFF");
  EXPECT_EQ(Run("EXEC z").size(), 1u);

  // Without a script state the chunk fails without a message.
  SetScriptServices(nullptr);
  // With no services the failure carries an empty error.
  EXPECT_EQ(Run("EXEC print('hi')"), TLines{"Script Execution Failed:"});
  SetScriptServices(&scripts);
}

}  // namespace
