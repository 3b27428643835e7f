// Typed accessor of Conditions objects: a stored game switch, or an "and" /
// "or" of two other conditions with optional negations. Evaluation walks the
// tree and stops at a condition that refers back to itself.
#pragma once

#include "kstables/kesObjRef.h"

enum TConditionOperator : int { eConditionAnd = 0, eConditionOr = 1 };

class TTCondition : public TKesObjRef {
 public:
  using TKesObjRef::TKesObjRef;

  // The condition's value; an empty or deleted condition counts as true.
  bool Evaluate() const;
  // The value with the path of conditions under evaluation; a condition met
  // again on that path is logged as a cycle and counts as false. The list is
  // the same on return as on entry. A tree nested deeper than any game needs
  // stops with a warning and counts as false there, so a damaged chain cannot
  // exhaust the stack.
  bool IsTrue(TObjectList& underEvaluation) const;
  // Writes a stored condition's value; false (nothing written) for a
  // combination, an empty condition or an unchanged value.
  bool SetValue(bool value);
};
