// Schema of the Conditions table and the evaluation of condition trees.
#include "kstables/condition.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "baselib/log.h"
#include "datastruct/datagrp.h"
#include "kstables/schemas.h"

TTypeGroup& GetConditionTypeGroup() {
  static TTypeGroup group(xmlname::Condition, eConditions, eBoth, -1, -1, -1, -1);
  return group;
}

namespace {

constexpr TFieldSpec kConditionFields[] = {
    Field(xmlname::ConditionIsVariable, eKindBool, 1, -1),
    StateField(xmlname::ConditionValue, eKindBool, eBoth, 1, -1, -1, -1),
    Field(xmlname::ConditionReturnNegate, eKindBool, 1, -1),
    Field(xmlname::ConditionCondition1Negate, eKindBool, 1, -1),
    Field(xmlname::ConditionCondition2Negate, eKindBool, 1, -1),
    Field(xmlname::ConditionOperator, eKindInt, 1, -1),
    Field(xmlname::ConditionCondition1, eKindLink, 1, -1),
    Field(xmlname::ConditionCondition2, eKindLink, 1, -1),
};

void InitConditionDefaults(TKestrovaneObject* object) {
  TObjectHandle condition(object);
  condition.SetBool(xmlname::ConditionIsVariable, true, kWriteNotifyOnChange);
  condition.SetInt(xmlname::ConditionOperator, eConditionAnd, kWriteNotifyOnChange);
}

std::string DescribeCondition(const TObjectHandle& condition) {
  char buffer[64];
  std::snprintf(buffer, sizeof(buffer), "' (id: %d)", static_cast<int>(condition.GetObjectId().GetObjectId()));
  return "'" + condition.GetName().ToWx() + buffer;
}

void LogCycle(const TObjectList& path, const TObjectHandle& repeated) {
  std::string chain;
  for (const TObjectHandle& condition : path) chain += DescribeCondition(condition) + " - ";
  chain += DescribeCondition(repeated);
  const TObjectHandle& first = path.front();
  LOG_WARN("Tried to evaluate condition '%s' (id: %d) which has a cyclic reference: %s",
           first.GetName().ToWx().c_str(), static_cast<int>(first.GetObjectId().GetObjectId()), chain.c_str());
}

// Each level of a condition tree is one level of recursion; a damaged or
// crafted game could chain conditions deep enough to exhaust the stack. Real
// games nest a handful of levels.
constexpr size_t kMaxConditionNesting = 1000;

void LogTooDeep(const TObjectList& path, const TObjectHandle& stopped) {
  const TObjectHandle& first = path.front();
  LOG_WARN("Tried to evaluate condition '%s' (id: %d) which nests more than %d conditions; stopped at %s",
           first.GetName().ToWx().c_str(), static_cast<int>(first.GetObjectId().GetObjectId()),
           static_cast<int>(kMaxConditionNesting), DescribeCondition(stopped).c_str());
}

// Values of conditions whose evaluation met no cycle and no depth stop:
// they are the same from any path, so a condition shared by many operands
// is walked once. Without this a game whose conditions share operands level
// after level would take 2^levels steps.
struct TEvaluation {
  TObjectList& path;
  std::unordered_map<const TKestrovaneObject*, bool> settled;
  // Cycles and depth stops met so far.
  size_t cuts = 0;
};

bool EvaluateCondition(const TObjectHandle& condition, TEvaluation& run) {
  using namespace xmlname;
  if (condition.IsNull()) return true;
  if (condition.GetBool(ConditionIsVariable)) return condition.GetBool(ConditionValue);
  if (const auto known = run.settled.find(condition.Get()); known != run.settled.end()) return known->second;
  TObjectList& path = run.path;
  const bool onPath = std::any_of(path.begin(), path.end(),
                                  [&condition](const TObjectHandle& entry) { return entry.Get() == condition.Get(); });
  if (onPath) {
    LogCycle(path, condition);
    ++run.cuts;
    return false;
  }
  if (path.size() >= kMaxConditionNesting) {
    LogTooDeep(path, condition);
    ++run.cuts;
    return false;
  }

  const size_t cutsBefore = run.cuts;
  const TObjectHandle first = condition.GetLink(ConditionCondition1);
  const TObjectHandle second = condition.GetLink(ConditionCondition2);
  // Both operands are always evaluated so that a cycle anywhere is reported.
  path.push_back(condition);
  bool r1 = EvaluateCondition(first, run);
  bool r2 = EvaluateCondition(second, run);
  path.pop_back();

  if (condition.GetBool(ConditionCondition1Negate)) r1 = !r1;
  if (condition.GetBool(ConditionCondition2Negate)) r2 = !r2;
  bool result;
  switch (condition.GetInt(ConditionOperator)) {
    case eConditionAnd: result = r1 && r2; break;
    case eConditionOr: result = r1 || r2; break;
    default: result = r1; break;
  }
  if (first.IsNull()) result = r2;
  if (second.IsNull()) result = r1;
  if (condition.GetBool(ConditionReturnNegate)) result = !result;
  if (run.cuts == cutsBefore) run.settled.emplace(condition.Get(), result);
  return result;
}

}  // namespace

void BuildConditionTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetConditionTypeGroup(), requestedVersion, currentVersion, kConditionFields,
                 {InitConditionDefaults, nullptr, nullptr});
}

bool TTCondition::Evaluate() const {
  TObjectList underEvaluation;
  return IsTrue(underEvaluation);
}

bool TTCondition::IsTrue(TObjectList& underEvaluation) const {
  TEvaluation run{underEvaluation, {}, 0};
  return EvaluateCondition(handle_, run);
}

bool TTCondition::SetValue(bool value) {
  using namespace xmlname;
  if (handle_.IsNull() || !handle_.GetBool(ConditionIsVariable) || handle_.GetBool(ConditionValue) == value)
    return false;
  handle_.SetBool(ConditionValue, value, kWriteNotifyOnChange);
  return true;
}
