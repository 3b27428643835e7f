// Condition trees: stored values, combinations, negations, nesting and the
// cycle guard with its warning.
#include "kstables/condition.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "datastruct/datagrp.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"
#include "testsupport/log_capture.h"

namespace {

using namespace xmlname;

// One condition of a test graph; operands name other conditions of the row
// ("" for none).
struct TCond {
  std::string name;
  // When true the condition answers its stored value, and its operands and all three negations are
  // ignored.
  bool variable = false;
  bool value = false;
  // eConditionAnd and eConditionOr combine both operands; operator 2 answers the first operand
  // alone.
  int op = eConditionAnd;
  std::string first;
  std::string second;
  bool negateFirst = false;
  bool negateSecond = false;
  bool negateResult = false;
};

TCond Stored(const std::string& name, bool value) {
  TCond cond;
  cond.name = name;
  cond.variable = true;
  cond.value = value;
  return cond;
}
// A combining condition without negations; an empty operand name leaves that link unset.
TCond Combine(const std::string& name, int op, const std::string& first, const std::string& second) {
  return {name, false, false, op, first, second};
}

// One case of the evaluation test; the condition named "A" is the one evaluated, and it is listed
// first in every row.
struct TRow {
  const char* label;
  std::vector<TCond> conditions;  // the first is evaluated
  bool expected;
  // Cycle chain as names, "" when no warning is expected.
  std::vector<std::string> cycleChain;
};

TCond With(TCond c, bool negateFirst, bool negateSecond, bool negateResult) {
  c.negateFirst = negateFirst;
  c.negateSecond = negateSecond;
  c.negateResult = negateResult;
  return c;
}

// Builds the conditions of one row in a scene of its own game. All conditions are created and
// named before any link is set, so an operand may name a condition listed later or the condition
// itself, as the cycle rows need; byName_.at throws on a name not in the row.
class ConditionGraph {
 public:
  explicit ConditionGraph(const std::vector<TCond>& conditions) {
    scene_ = game_.CreateObject(eScenes, game_.GetGameObject(), GameSceneLinks);
    for (const TCond& c : conditions) {
      TObjectHandle handle = game_.CreateObject(eConditions, scene_, SceneConditions);
      handle.SetName(TUtf8String(c.name));
      byName_[c.name] = handle;
    }
    for (const TCond& c : conditions) {
      TObjectHandle& handle = byName_[c.name];
      handle.SetBool(ConditionIsVariable, c.variable, kWriteNotify);
      handle.SetBool(ConditionValue, c.value, kWriteNotify);
      handle.SetInt(ConditionOperator, c.op, kWriteNotify);
      handle.SetBool(ConditionCondition1Negate, c.negateFirst, kWriteNotify);
      handle.SetBool(ConditionCondition2Negate, c.negateSecond, kWriteNotify);
      handle.SetBool(ConditionReturnNegate, c.negateResult, kWriteNotify);
      if (!c.first.empty()) handle.AddLink(ConditionCondition1, byName_.at(c.first), false);
      if (!c.second.empty()) handle.AddLink(ConditionCondition2, byName_.at(c.second), false);
    }
  }
  TObjectHandle& operator[](const std::string& name) { return byName_.at(name); }
  // Gives the form the cycle warning uses for a condition: its name in quotes followed by its
  // object id in parentheses.
  std::string Describe(const std::string& name) {
    return "'" + name + "' (id: " + std::to_string(byName_.at(name).GetObjectId().GetObjectId()) + ")";
  }

 private:
  TKestrovaneGame game_;
  TObjectHandle scene_;
  std::map<std::string, TObjectHandle> byName_;
};

// Each row is evaluated twice, through IsTrue with an empty path and through Evaluate, so a cyclic
// row warns twice. A condition met again on the walk counts as false: with A = B and C and B = A
// and T, B sees A as false, so B and then A are false; negating that operand turns it true
// instead.
TEST(Condition, EvaluatesTreesAndReportsCycles) {
  const TRow rows[] = {
      {"stored true ignores operands and negations",
       {With({"A", true, true, eConditionAnd, "F", "F"}, true, true, true), Stored("F", false)}, true, {}},
      {"stored false", {Stored("A", false)}, false, {}},
      {"and of true and false", {Combine("A", eConditionAnd, "T", "F"), Stored("T", true), Stored("F", false)}, false,
       {}},
      {"and of two trues", {Combine("A", eConditionAnd, "T", "U"), Stored("T", true), Stored("U", true)}, true, {}},
      {"or of true and false", {Combine("A", eConditionOr, "T", "F"), Stored("T", true), Stored("F", false)}, true,
       {}},
      {"or of two falses", {Combine("A", eConditionOr, "F", "G"), Stored("F", false), Stored("G", false)}, false, {}},
      {"negated first operand", {With(Combine("A", eConditionAnd, "F", "T"), true, false, false), Stored("F", false),
                                 Stored("T", true)}, true, {}},
      {"negated second operand", {With(Combine("A", eConditionAnd, "T", "T"), false, true, false), Stored("T", true)},
       false, {}},
      {"negated result", {With(Combine("A", eConditionOr, "T", "F"), false, false, true), Stored("T", true),
                          Stored("F", false)}, false, {}},
      {"only the second operand, and", {Combine("A", eConditionAnd, "", "F"), Stored("F", false)}, false, {}},
      {"only the second operand, or", {Combine("A", eConditionOr, "", "F"), Stored("F", false)}, false, {}},
      {"only the second operand, negated", {With(Combine("A", eConditionAnd, "", "F"), false, true, false),
                                            Stored("F", false)}, true, {}},
      {"only the first operand", {Combine("A", eConditionOr, "F", ""), Stored("F", false)}, false, {}},
      {"no operands", {Combine("A", eConditionAnd, "", "")}, true, {}},
      {"no operands, first negated", {With(Combine("A", eConditionAnd, "", ""), true, false, false)}, false, {}},
      {"no operands, result negated", {With(Combine("A", eConditionAnd, "", ""), false, false, true)}, false, {}},
      {"no operands, both negations", {With(Combine("A", eConditionAnd, "", ""), true, false, true)}, true, {}},
      {"operator 2 answers the first operand", {Combine("A", 2, "T", "F"), Stored("T", true), Stored("F", false)},
       true, {}},
      {"operator 2 with a false first operand", {Combine("A", 2, "F", "T"), Stored("F", false), Stored("T", true)},
       false, {}},
      {"nested: (T or F) and not (T and F)",
       {With(Combine("A", eConditionAnd, "B", "C"), false, true, false), Combine("B", eConditionOr, "T", "F"),
        Combine("C", eConditionAnd, "T", "F"), Stored("T", true), Stored("F", false)},
       true, {}},
      {"one operand used twice is no cycle", {Combine("A", eConditionAnd, "B", "B"),
                                              Combine("B", eConditionOr, "T", "T"), Stored("T", true)}, true, {}},
      {"A and C, B = A and T: B's first operand counts as false",
       {Combine("A", eConditionAnd, "B", "C"), Combine("B", eConditionAnd, "A", "T"), Stored("C", true),
        Stored("T", true)},
       false, {"A", "B", "A"}},
      {"a cycle in the second operand is reported although the first decides",
       {Combine("A", eConditionAnd, "F", "B"), Stored("F", false), Combine("B", eConditionOr, "A", "")}, false,
       {"A", "B", "A"}},
      {"a condition naming itself", {Combine("A", eConditionAnd, "A", "")}, false, {"A", "A"}},
      {"a negated cyclic operand", {With(Combine("A", eConditionAnd, "A", ""), true, false, false)}, true, {"A", "A"}},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.label);
    ConditionGraph graph(row.conditions);
    TLogCapture log;
    TObjectList path;
    // IsTrue records the conditions it is inside in path and must take them off again, so the list
    // is empty once it returns.
    EXPECT_EQ(TTCondition(graph["A"]).IsTrue(path), row.expected);
    EXPECT_TRUE(path.empty());
    EXPECT_EQ(TTCondition(graph["A"]).Evaluate(), row.expected);
    if (row.cycleChain.empty()) {
      EXPECT_EQ(log.Count(LOG_WARNING), 0u);
      continue;
    }
    std::string chain;
    // The chain names the conditions from the one evaluated first to the one met again, joined by
    // " - ".
    for (const std::string& name : row.cycleChain) chain += (chain.empty() ? "" : " - ") + graph.Describe(name);
    const std::string warning = "Tried to evaluate condition " + graph.Describe(row.cycleChain.front()) +
                                " which has a cyclic reference: " + chain;
    EXPECT_TRUE(log.Has(LOG_WARNING, warning)) << warning;
    EXPECT_EQ(log.Count(LOG_WARNING), 2u);  // once per evaluation above
  }
}

// A combining condition with no operands is true, so negating its result makes it false; an
// accessor without a condition, and one whose condition was deleted, answer true.
TEST(Condition, AnEmptyOrDeletedConditionIsTrue) {
  EXPECT_TRUE(TTCondition().Evaluate());
  TKestrovaneGame game;
  TObjectHandle condition = game.CreateObject(eConditions, TObjectHandle(), -1);
  condition.SetBool(ConditionIsVariable, false, kWriteNotify);
  condition.SetBool(ConditionReturnNegate, true, kWriteNotify);
  EXPECT_FALSE(TTCondition(condition).Evaluate());
  TTCondition deleted(condition);
  condition.Delete();
  EXPECT_TRUE(deleted.Evaluate());
}

// A chain far deeper than any game nests must not exhaust the stack: the
// evaluation stops at a fixed depth, warns once and counts the rest as false.
TEST(Condition, AVeryDeepChainStopsInsteadOfExhaustingTheStack) {
  // Each condition links the next through its first operand; of the 100000 levels only the deepest
  // stays a stored value, since only the others have ConditionIsVariable cleared.
  TKestrovaneGame game;
  TObjectList chain;
  for (int i = 0; i < 100000; ++i) {
    TObjectHandle condition = game.CreateObject(eConditions, TObjectHandle(), -1);
    if (!chain.empty()) chain.back().AddLink(ConditionCondition1, condition, false);
    chain.push_back(condition);
  }
  // Every level combines; only the last holds a stored true value.
  for (size_t i = 0; i + 1 < chain.size(); ++i) chain[i].SetBool(ConditionIsVariable, false, kWriteNotify);
  chain.back().SetBool(ConditionValue, true, kWriteNotify);

  TLogCapture log;
  // The walk stops at the depth limit, so the stored true is never reached and the top answers
  // false, with one warning for the whole evaluation.
  EXPECT_FALSE(TTCondition(chain.front()).Evaluate());
  EXPECT_EQ(log.Count(LOG_WARNING), 1u);
  EXPECT_TRUE(log.HasWarning("which nests more than 1000 conditions"));
  // A chain within the limit still reaches its stored value.
  EXPECT_TRUE(TTCondition(chain[chain.size() - 1000]).Evaluate());
}

// A condition whose both operands are the same next condition, many levels
// down: the levels share their operands, so the value must be found in time
// that grows with the levels, not with the 2^levels ways through them.
TEST(Condition, SharedOperandsAreEvaluatedOnceNotOncePerWay) {
  // Each level links the next as both operands. With result negation on the 39 combining levels
  // the stored true flips 39 times, an odd count, so the top is false, as the (kLadderLevels - 1)
  // % 2 == 0 check expects. Using one operand twice is no cycle, so no warning.
  constexpr int kLadderLevels = 40;
  TKestrovaneGame game;
  TObjectList ladder;
  for (int i = 0; i < kLadderLevels; ++i) {
    TObjectHandle condition = game.CreateObject(eConditions, TObjectHandle(), -1);
    if (!ladder.empty()) {
      ladder.back().AddLink(ConditionCondition1, condition, false);
      ladder.back().AddLink(ConditionCondition2, condition, false);
    }
    ladder.push_back(condition);
  }
  for (size_t i = 0; i + 1 < ladder.size(); ++i) ladder[i].SetBool(ConditionIsVariable, false, kWriteNotify);
  ladder.back().SetBool(ConditionValue, true, kWriteNotify);
  // Each level negates its result, so the top shows the stored value
  // through every level.
  for (size_t i = 0; i + 1 < ladder.size(); ++i) ladder[i].SetBool(ConditionReturnNegate, true, kWriteNotify);

  TLogCapture log;
  // Evaluating both operands afresh at every level would walk down to the bottom 2^39 times, so
  // this check finishes in time only when a shared operand is evaluated once.
  EXPECT_EQ(TTCondition(ladder.front()).Evaluate(), (kLadderLevels - 1) % 2 == 0);
  EXPECT_EQ(log.Count(LOG_WARNING), 0u);
}

// SetValue answers true only when it writes a changed stored value: a new condition is stored and
// false, so writing false changes nothing. Once the condition combines operands it refuses any
// value and keeps true; an accessor without a condition refuses as well.
TEST(Condition, SetValueWritesOnlyAChangedStoredValue) {
  TKestrovaneGame game;
  TObjectHandle stored = game.CreateObject(eConditions, TObjectHandle(), -1);
  TTCondition condition(stored);
  EXPECT_FALSE(condition.SetValue(false));
  EXPECT_TRUE(condition.SetValue(true));
  EXPECT_TRUE(stored.GetBool(ConditionValue));
  EXPECT_FALSE(condition.SetValue(true));

  stored.SetBool(ConditionIsVariable, false, kWriteNotify);
  EXPECT_FALSE(condition.SetValue(false));
  EXPECT_TRUE(stored.GetBool(ConditionValue));
  EXPECT_FALSE(TTCondition().SetValue(true));
}

}  // namespace
