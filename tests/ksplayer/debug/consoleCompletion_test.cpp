// The console's completion: the list kind of each word position, the lists
// of names (sorted byte-wise) and keywords, and the word at the caret.
#include <algorithm>

#include "consoleFixture.h"
#include "ksplayer/animations/animationGame.h"

namespace {

using namespace xmlname;
using TNames = std::vector<std::string>;

// Sets the line, parses it into words, gives each word position a kind and builds the list of the
// asked kind, which Shown then returns.
class ConsoleCompletionTest : public ConsoleTest {
 protected:
  // The list of that kind for the parsed line.
  TNames List(const std::string& line, int kind) {
    Console().SetInputLine(line);
    Console().ParseCommand();
    Console().ComputeArgumentKinds();
    Console().BuildKeywordLists(kind);
    return Shown();
  }
};

// A known command yields the kinds of all the words it takes. CHANGE SCENE gives 0 for the
// command, 1 for the subcommand, 6 for scene names and 8 for that scene's objects. EXEC, HELP and
// unknown words stop at 0. CLEAR has its own subcommand kind, 22, and an unknown subcommand adds
// nothing after 1.
TEST_F(ConsoleCompletionTest, EachWordPositionHasItsListKind) {
  const std::vector<std::pair<std::string, std::vector<int>>> cases = {
      {"", {0}},
      {"EXEC print(1)", {0}},
      {"HELP", {0}},
      {"JUMP", {0}},
      {"CHANGE", {0, 1}},
      {"CHANGE SCENE", {0, 1, 6, 8}},
      {"CHANGE CHARACTER", {0, 1, 5}},
      {"SET CONDITION", {0, 1, 10, 3}},
      {"SET VALUE", {0, 1, 11, 23}},
      {"SET CONSOLEBGALPHA", {0, 1, 23}},
      {"SET CHARACTERTOOBJECT", {0, 1, 5, 7}},
      {"SET CHARACTERTOSCENEOBJECT", {0, 1, 5, 6, 8}},
      {"SET OUTFIT", {0, 1, 5, 20}},
      {"SET TRACE", {0, 1, 21, 4}},
      {"SET CONSOLETEXTWRAP", {0, 1, 4}},
      {"SET CONSOLEFONT", {0, 1, 25}},
      {"SET CONSOLECOMMANDBGCOLOR", {0, 1, 24}},
      {"SET CURRENTCHARACTER", {0, 1}},
      {"PRINT LOG", {0, 1}},
      {"SHOW CHARACTERANIMATION", {0, 1, 5, 13}},
      {"SHOW OBJECTANIMATION", {0, 1, 9, 14}},
      {"SHOW SCENE", {0, 1, 6}},
      {"SHOW TEXTURES", {0, 1, 4}},
      {"CLEAR", {0, 22}},
      {"CLEAR TRACE", {0, 22, 21}},
      {"ADD", {0, 1, 16}},
      {"REMOVE ITEM", {0, 1, 16}},
      {"REMOVE ACTION", {0, 1, 17}},
      {"REMOVE ANIMATION", {0, 1, 18}},
      {"REMOVE NOTHING", {0, 1}},
  };
  for (const auto& [line, kinds] : cases) {
    Console().SetInputLine(line);
    Console().ParseCommand();
    Console().ComputeArgumentKinds();
    EXPECT_EQ(Console().GetArgumentKinds(), kinds) << line;
  }
}

// Name lists are sorted, but the colour names of kind 24 keep a fixed order with DARKBLUE after
// GREEN. Kind 7 takes the objects of all scenes, and kind 8 those of the scene named in the word
// before, empty for an unknown scene. ADD offers only objects marked as items, REMOVE ANIMATION
// the loaded Glow, and SET VALUE the numbers 0 to 100 in steps of 20.
TEST_F(ConsoleCompletionTest, ListsOfNamesAndWords) {
  TTestProject& p = runtime.project;
  TObjectHandle garden = p.Scene("Garden");
  TObjectHandle door = p.Object(p.scene, "Door");
  p.Object(p.scene, "Rug");
  p.Object(garden, "Gate");
  p.Object(garden, "Bench");
  p.Animation(door, ObjectAnimations, "Open", p.Frames({"o"}));
  p.Animation(door, ObjectAnimations, "Close", p.Frames({"c"}));
  TObjectHandle key = p.Object(p.scene, "Key");
  key.SetBool(ObjectIsItem, true, kWriteOnChange);
  TObjectHandle hero = p.Character("Hero", p.scene);
  TObjectHandle coat = p.Outfit(hero, "Coat");
  TObjectHandle hat = p.Outfit(hero, "Hat");
  p.Animation(coat, OutfitWalkAnimations, "Walk", p.Frames({"w"}));
  p.Animation(coat, OutfitTalkAnimations, "Talk", p.Frames({"t"}));
  p.Animation(hat, OutfitRandomAnimations, "Bow", p.Frames({"b"}));
  TObjectHandle glow = p.Animation({}, -1, "Glow", p.Frames({"g"}));
  TGAnimation::PreloadAnimation(glow);

  const std::vector<std::tuple<std::string, int, TNames>> cases = {
      {"", 0, {"ADD", "CHANGE", "CLEAR", "EXEC", "HELP", "PRINT", "REMOVE", "SET", "SHOW"}},
      {"CHANGE", 1, {"CHARACTER", "SCENE"}},
      {"CLEAR", 22, {"LOG", "TRACE"}},
      {"REMOVE", 1, {"ACTION", "ANIMATION", "ITEM"}},
      {"SHOW", 1, {"ANIMATIONDETAILS", "CHARACTER", "CHARACTERANIMATION", "OBJECTANIMATION", "SCENE", "TEXTURES"}},
      {"SET CONDITION x", 3, {"FALSE", "TRUE"}},
      {"SET TRACE", 4, {"OFF", "ON"}},
      {"CHANGE CHARACTER", 5, {"Hero"}},
      {"CHANGE SCENE", 6, {"Garden", "Scene"}},
      {"SET CHARACTERTOOBJECT Hero", 7, {"Bench", "Door", "Gate", "Key", "Rug"}},
      {"CHANGE SCENE Garden", 8, {"Bench", "Gate"}},
      {"CHANGE SCENE Nowhere", 8, {}},
      {"SET CHARACTERTOSCENEOBJECT Hero Garden", 8, {"Bench", "Gate"}},
      {"SHOW OBJECTANIMATION", 9, {"Door"}},
      {"SHOW CHARACTERANIMATION Nobody", 13, {}},
      {"SHOW OBJECTANIMATION Door", 14, {"Close", "Open"}},
      {"ADD", 16, {"Key"}},
      {"REMOVE ANIMATION", 18, {"Glow"}},
      // A new character brings an unnamed outfit of its own.
      {"SET OUTFIT Hero", 20, {"", "Coat", "Hat"}},
      {"SET TRACE", 21, {"ACTION", "ANIMATION"}},
      {"SET VALUE", 23, {"0", "20", "40", "60", "80", "100"}},
      {"SET CONSOLEBGCOLOR", 24,
       {"BLACK", "BLUE", "CYAN", "GRAY", "GREEN", "DARKBLUE", "DARKGREEN", "DARKRED", "PURPLE", "RED", "WHITE",
        "YELLOW"}},
      {"SET CONSOLEFONT", 25, {}},
  };
  for (const auto& [line, kind, names] : cases) EXPECT_EQ(List(line, kind), names) << line << " kind " << kind;
  // The animations of all the character's outfits, in one sorted list.
  const TNames animations = List("SHOW CHARACTERANIMATION Hero", 13);
  EXPECT_TRUE(std::is_sorted(animations.begin(), animations.end()));
  for (const char* name : {"Bow", "Talk", "Walk"})
    EXPECT_NE(std::find(animations.begin(), animations.end(), name), animations.end()) << name;

  // While a view is shown only SHOW is offered, and SHOW keeps its view words.
  Run("SHOW ANIMATIONDETAILS ON");
  EXPECT_EQ(List("", 0), TNames{"SHOW"});
  EXPECT_EQ(List("SHOW", 1), (TNames{"ANIMATIONDETAILS", "TEXTURES"}));
}

// Byte order puts the empty name first and capitals before small letters. The filter compares a
// prefix without case, starting from the first match and keeping the names after it while they
// match. So a finds Apple, but the next name, Banana, fails, so apricot is left out. B finds
// Banana and stops at apricot, and an empty filter shows all five.
TEST_F(ConsoleCompletionTest, NamesSortByteWiseSoCaseSeparatesThem) {
  for (const char* name : {"banana", "Apple", "apricot", "Banana", ""})
    runtime.project.Character(name, runtime.project.scene);
  EXPECT_EQ(List("CHANGE CHARACTER", 5), (TNames{"", "Apple", "Banana", "apricot", "banana"}));
  // A prefix ignoring case finds the first match and the ones right after it.
  Console().FilterCandidates("a");
  EXPECT_EQ(Shown(), TNames{"Apple"});
  Console().FilterCandidates("B");
  EXPECT_EQ(Shown(), TNames{"Banana"});
  Console().FilterCandidates("x");
  EXPECT_EQ(Shown(), TNames{});
  Console().FilterCandidates("");
  EXPECT_EQ(Shown().size(), 5u);
}

// A word's end reaches past its blank to the next word's start, so CONDITION in SET CONDITION Door
// spans 4 to 14. Quotes lie outside the text and the start, which is 14, after the quote at 13. A
// caret after a blank begins a new empty word and is not inside one; with two blanks that word
// spans 4 to 5.
TEST_F(ConsoleCompletionTest, TheWordAtTheCaret) {
  struct TCase {
    std::string line;
    size_t caret;
    size_t index;
    size_t start;
    size_t end;
    bool inside;
    std::string text;
  };
  const std::vector<TCase> cases = {
      {"", 0, 0, 0, 0, false, ""},
      {"SE", 2, 0, 0, 2, true, "SE"},
      {"SET ", 4, 1, 4, 4, false, ""},
      {"SET  ", 5, 1, 4, 5, false, ""},
      {"SET CON", 7, 1, 4, 7, true, "CON"},
      {"SET CONDITION Door", 5, 1, 4, 14, true, "CONDITION"},
      {"SET CONDITION Door", 18, 2, 14, 18, true, "Door"},
      {"CHANGE SCENE \"Old Ma", 20, 2, 14, 20, true, "Old Ma"},
      {"CHANGE SCENE \"Old Man\"", 22, 2, 14, 22, true, "Old Man"},
      {"CHANGE SCENE \"Old Man\" Door", 16, 2, 14, 23, true, "Old Man"},
      {"CHANGE SCENE \"Old Man\" Do", 25, 3, 23, 25, true, "Do"},
      {"CHANGE SCENE \"Old Man\" ", 23, 3, 23, 23, false, ""},
  };
  // Opens the console so the left key presses below move its caret.
  Open();
  for (const TCase& c : cases) {
    Console().SetInputLine(c.line);
    // The caret starts at the line's end, and each left press moves it back one place.
    for (size_t steps = c.line.size() - c.caret; steps > 0; --steps) Press(SDLK_LEFT);
    ASSERT_EQ(Console().GetCaret(), c.caret);
    const TConsole::TWordAtCaret word = Console().AnalyseInputLine();
    EXPECT_EQ(word.index, c.index) << c.line << " @" << c.caret;
    EXPECT_EQ(word.start, c.start) << c.line << " @" << c.caret;
    EXPECT_EQ(word.end, c.end) << c.line << " @" << c.caret;
    EXPECT_EQ(word.insideWord, c.inside) << c.line << " @" << c.caret;
    EXPECT_EQ(word.text, c.text) << c.line << " @" << c.caret;
  }
}

}  // namespace
