// Schema of the Conditions table and the evaluation of condition trees.
#include "kstables/condition.h"

#include <algorithm>
#include <cstdio>
#include <string>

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
  using namespace xmlname;
  if (handle_.IsNull()) return true;
  if (handle_.GetBool(ConditionIsVariable)) return handle_.GetBool(ConditionValue);
  const bool onPath = std::any_of(underEvaluation.begin(), underEvaluation.end(),
                                  [this](const TObjectHandle& entry) { return entry.Get() == handle_.Get(); });
  if (onPath) {
    LogCycle(underEvaluation, handle_);
    return false;
  }
  if (underEvaluation.size() >= kMaxConditionNesting) {
    LogTooDeep(underEvaluation, handle_);
    return false;
  }

  const TObjectHandle first = handle_.GetLink(ConditionCondition1);
  const TObjectHandle second = handle_.GetLink(ConditionCondition2);
  // Both operands are always evaluated so that a cycle anywhere is reported.
  underEvaluation.push_back(handle_);
  bool r1 = TTCondition(first).IsTrue(underEvaluation);
  bool r2 = TTCondition(second).IsTrue(underEvaluation);
  underEvaluation.pop_back();

  if (handle_.GetBool(ConditionCondition1Negate)) r1 = !r1;
  if (handle_.GetBool(ConditionCondition2Negate)) r2 = !r2;
  bool result;
  switch (handle_.GetInt(ConditionOperator)) {
    case eConditionAnd: result = r1 && r2; break;
    case eConditionOr: result = r1 || r2; break;
    default: result = r1; break;
  }
  if (first.IsNull()) result = r2;
  if (second.IsNull()) result = r1;
  return handle_.GetBool(ConditionReturnNegate) ? !result : result;
}

bool TTCondition::SetValue(bool value) {
  using namespace xmlname;
  if (handle_.IsNull() || !handle_.GetBool(ConditionIsVariable) || handle_.GetBool(ConditionValue) == value)
    return false;
  handle_.SetBool(ConditionValue, value, kWriteNotifyOnChange);
  return true;
}
