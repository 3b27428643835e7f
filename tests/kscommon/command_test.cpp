// The command framework: the registry, what a script sees of a call (no
// syntax, a refused Do, results and no results, nested commands), the
// history with its compound steps, and command texts.
#include "kscommon/scripting/command.h"

#include "commandProbe.h"
#include "kscommon/scripting/commandQueue.h"
#include "scriptFixture.h"

namespace {

// Every test here starts from a probe set up by DeclareProbe, which keeps only the live count of
// the shared state.
class Commands : public TScriptTest {
 protected:
  // Probe() hands out one static state shared by all tests. Without this reset, a nested text, a
  // refused Do or a set result would carry into the next test.
  ~Commands() override { Probe() = TProbeState(); }
};

// Under this syntax probe() with no argument is accepted, as ResultsAndNoResults calls it, while
// probe('x') is refused in CommandTexts.
void OneInt(TArgSyntax& syntax) { syntax.AddArg(kArgInt, false); }

TEST_F(Commands, SecondRegistrationIsRefused) {
  DeclareProbe(OneInt);
  TLogCapture log;
  // This is a different syntax under the taken name. The refusal keeps the first one, and the
  // argument-kind check below shows it is still the single int.
  auto other = std::make_unique<TArgSyntax>();
  other->AddArg(kArgString, true);
  EXPECT_FALSE(RegisterCommand("probe", std::move(other)));
  EXPECT_TRUE(log.Has(LOG_ERROR, "Command \"probe\" already defined."));
  EXPECT_EQ(FindCommandSyntax("probe")->GetArgumentKinds(), std::vector<int>{kArgInt});
  EXPECT_FALSE(RegisterCommand("nothing", nullptr));
}

// A script entry whose command was never registered.
class CmdGhost : public CmdProbe {
 public:
  // These hide CmdProbe's names, so the entry looks up "ghost", which no registration added, and
  // its error names lua_CmdGhost as the function.
  static constexpr const char* kName = "ghost";
  static constexpr const char* kEntryName = "lua_CmdGhost";
};

TEST_F(Commands, EntryWithoutSyntaxAnswersNothing) {
  DeclareProbe(OneInt);
  // The entry is bound straight into Lua, past RegisterScriptCommand, so scripts can call it while
  // the registry has no syntax for it.
  lua_register(L, "ghost", CommandEntry<CmdGhost>);
  TLogCapture log;
  // select('#', ...) counts the returned values, so "0" shows the entry returned none at all, not
  // even nil.
  EXPECT_EQ(Eval("return select('#', ghost(1))"), "0");
  ASSERT_EQ(log.Count(LOG_ERROR), 1u);
  EXPECT_EQ(log.Records()[0].text, "No syntax defined for command ghost");
  EXPECT_STREQ(log.Records()[0].function, "lua_CmdGhost");
  EXPECT_EQ(Probe().live, 0);
}

TEST_F(Commands, RefusedDoRaisesAndAnswersNothing) {
  DeclareProbe(OneInt);
  // With doAnswer false, Do returns false before Redo, so the result set below never reaches the
  // command.
  Probe().doAnswer = false;
  Probe().result.SetInt(5);
  // pcall catches the raised error, and v keeping 'untouched' shows the assignment never ran.
  EXPECT_EQ(Eval("local v = 'untouched'; local ok, e = pcall(function() v = probe(1) end); return v, e"),
            "\"untouched\", \"snippet:1: Failed to execute command probe\"");
  EXPECT_EQ(Probe().live, 0);
}

TEST_F(Commands, ResultsAndNoResults) {
  DeclareProbe(OneInt);
  // DeclareProbe reset the result to kind none, so each call returns zero values and v is nil.
  EXPECT_EQ(Eval("local v = probe(1); return select('#', probe(1)), v"), "0, nil");
  EXPECT_EQ(LastCommandResult().GetKind(), kArgNone);

  Probe().result.SetPoint({3, 4});
  EXPECT_EQ(Eval("return probe()"), "{x=3,y=4}");
  EXPECT_EQ(LastCommandResult().GetPoint(), (TPoint{3, 4}));
  Probe().result.SetLink(door);
  EXPECT_EQ(Eval("return probe():getName()"), "\"Door\"");
}

// A command that runs commands inside its own work answers its own results.
TEST_F(Commands, NestedCallsKeepTheirResultsApart) {
  DeclareProbe(OneInt);
  // The outer Redo runs this text once. std::exchange empties nested before it runs, so the inner
  // probe finds nothing to run and does not recurse.
  Probe().nested = "inner = probe(0)";
  Probe().result.SetInt(1);
  // The outer Redo runs the inner call first and only then copies its own result, so both values
  // come out as 1.
  EXPECT_EQ(Eval("return probe(5), inner"), "1, 1");
  EXPECT_EQ(LastCommandResult().GetInt(), 1);

  Probe().result.Clear();
  EXPECT_EQ(Eval("return select('#', probe(5))"), "0");
  EXPECT_EQ(LastCommandResult().GetKind(), kArgNone);
}

TEST_F(Commands, CommandTexts) {
  DeclareProbe(OneInt);
  Probe().result.SetInt(42);
  TArgValue result;
  // The text runs as a command string, and its command's result is copied into result.
  EXPECT_TRUE(ExecuteCommand("probe(1)", &result, 0, ""));
  EXPECT_EQ(result.GetInt(), 42);

  TLogCapture log;
  // A string stands where the syntax wants an int, so the parser refuses it. The failure logs both
  // the syntax error and the text, and leaves nothing on the stack.
  EXPECT_FALSE(ExecuteCommand("probe('x')", &result, 0, ""));
  EXPECT_TRUE(log.HasError("Invalid syntax for command probe"));
  EXPECT_TRUE(log.Has(LOG_ERROR, "Command string: probe('x')"));
  EXPECT_EQ(lua_gettop(L), 0);
}

// A command that can be undone, writing its undo and redo into a journal.
class TJournalCommand : public TCommand {
 public:
  TJournalCommand(std::string name, std::vector<std::string>& journal, int marker = 0)
      : name_(std::move(name)), journal_(journal) {
    // The queue reads compoundMarker to group commands, and commandText is what GetAsString hands
    // back.
    compoundMarker = marker;
    commandText = name_;
  }
  bool CanUndo() override { return true; }
  // Add does not call Do: the first test's journal starts with the undo, not a redo.
  bool Do() override { return Redo(); }
  bool Redo() override {
    journal_.push_back("redo " + name_);
    return true;
  }
  bool Undo() override {
    journal_.push_back("undo " + name_);
    return true;
  }
  void Discard() override { journal_.push_back("discard " + name_); }

 private:
  std::string name_;
  // Each test declares the journal before the queue, so the queue and its commands go first and
  // never write into a destroyed vector.
  std::vector<std::string>& journal_;
};

TEST(CommandQueue, CompoundStepsUndoAndRedoAsOne) {
  std::vector<std::string> journal;
  TCommandQueue queue;
  // A opens the compound and B and C join it unmarked. EndCompound marks the last one, C at index
  // 2, as the end and closes it.
  queue.Add(std::make_unique<TJournalCommand>("A", journal, kCompoundBegin));
  queue.Add(std::make_unique<TJournalCommand>("B", journal));
  queue.Add(std::make_unique<TJournalCommand>("C", journal));
  queue.EndCompound();
  EXPECT_EQ(queue.GetCommand(2)->compoundMarker, kCompoundEnd);
  EXPECT_EQ(queue.FindOpenCompound(), nullptr);

  // One Undo takes back the whole group in reverse, moving the index from 2 to -1. One Redo
  // replays A, B and C forward and returns it to 2.
  EXPECT_TRUE(queue.Undo());
  EXPECT_EQ(queue.GetCurrentIndex(), -1);
  EXPECT_TRUE(queue.Redo());
  EXPECT_EQ(queue.GetCurrentIndex(), 2);
  EXPECT_EQ(journal, (std::vector<std::string>{"undo C", "undo B", "undo A", "redo A", "redo B", "redo C"}));

  // Adding after an undo drops the undone commands first.
  journal.clear();
  // D lands at index 3. After its undo, adding E discards D, so index 3 holds E and the count
  // stays 4.
  queue.Add(std::make_unique<TJournalCommand>("D", journal));
  EXPECT_TRUE(queue.Undo());
  queue.Add(std::make_unique<TJournalCommand>("E", journal));
  EXPECT_EQ(journal, (std::vector<std::string>{"undo D", "discard D"}));
  EXPECT_EQ(queue.GetAsString(3), "E");
  EXPECT_EQ(queue.GetCount(), 4u);
}

TEST(CommandQueue, EdgesAreAnsweredAndLogged) {
  std::vector<std::string> journal;
  TCommandQueue queue;
  TLogCapture log;
  // An empty queue answers false and logs at message level, not as an error.
  EXPECT_FALSE(queue.Undo());
  EXPECT_TRUE(log.Has(LOG_MESSAGE, "No command to undo in queue."));
  EXPECT_FALSE(queue.Redo());
  EXPECT_TRUE(log.Has(LOG_MESSAGE, "No command to redo in queue."));
  EXPECT_EQ(queue.GetAsString(0), "NA");
  EXPECT_TRUE(log.HasWarning("Command-queue index out of bounds"));

  queue.Add(std::make_unique<TJournalCommand>("A", journal, kCompoundBegin));
  EXPECT_NE(queue.FindOpenCompound(), nullptr);
  queue.EndCompound();  // a compound of one command is none
  // The lone command's marker is reset rather than left open.
  EXPECT_EQ(queue.GetCommand(0)->compoundMarker, kCompoundNone);

  queue.Add(std::make_unique<TJournalCommand>("B", journal));
  // Only indexes 0 and 1 exist. Removing index 0 discards A and leaves the current index at 0.
  EXPECT_FALSE(queue.RemoveAt(2));
  EXPECT_TRUE(queue.RemoveAt(0));
  EXPECT_EQ(queue.GetCurrentIndex(), 0);
  queue.Clear();
  EXPECT_EQ(queue.GetCurrentIndex(), -1);
  EXPECT_EQ(journal, (std::vector<std::string>{"discard A", "discard B"}));
}

// The registry lives and dies with the state. Closing Lua empties it, InitScripting fills it
// again, and ShutdownCommandFramework drops the queue, the state and the syntax map together.
TEST_F(Commands, StateAndRegistryGoTogether) {
  EXPECT_NE(FindCommandSyntax("getObject"), nullptr);
  EXPECT_NE(FindCommandSyntax("getTime"), nullptr);
  CloseLua();
  EXPECT_EQ(FindCommandSyntax("getObject"), nullptr);
  TLogCapture log;
  InitScripting(project, "");
  L = GetLuaState();
  EXPECT_EQ(log.Count(LOG_ERROR), 0u);
  EXPECT_NE(GetCommandQueue(), nullptr);
  EXPECT_NE(FindCommandSyntax("getTime"), nullptr);
  ShutdownCommandFramework();
  EXPECT_EQ(GetCommandQueue(), nullptr);
  EXPECT_EQ(GetLuaState(), nullptr);
  EXPECT_TRUE(CommandSyntaxMap().empty());
  Restart("");
}

}  // namespace
