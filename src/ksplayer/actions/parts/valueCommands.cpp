// Values and conditions: setting a value by arithmetic or at random, and
// setting a condition. Value arithmetic is that of 32-bit ints wrapping
// around, done in 64 bits so no step overflows; a division by zero leaves
// the value as it is.
#include <cstdint>

#include "baselib/log.h"
#include "datastruct/datagrp.h"
#include "ksplayer/actions/actionCall.h"
#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/actions/parts/controlCommands.h"
#include "kstables/condition.h"
#include "kstables/gameXmlNames.h"
#include "kstables/value.h"

using namespace xmlname;

namespace {

// The low 32 bits, as a 32-bit int does it.
int32_t Wrap(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

void SetValue(TActionCall& call) {
  TObjectHandle target = call.Link();
  const TObjectHandle action = call.Action().GetDataObject();
  if (target.IsNull()) {
    LOG_WARN("Value '%s' in 'Set value' action part of action '%s' (data id: %d) cannot be set because it is empty",
             target.GetName().CStr(), action.GetName().CStr(), action.GetObjectId().GetObjectId());
    return;
  }
  const TObjectHandle rightValue = call.AltLink();
  const int64_t right = rightValue.IsNull() ? call.AltInt() : ReadValue(rightValue);
  const int64_t left = ReadValue(target);
  int32_t result;
  switch (call.Int()) {
    case 0: result = Wrap(right); break;
    case 1: result = Wrap(left + right); break;
    case 2: result = Wrap(left - right); break;
    case 3: result = Wrap(left * right); break;
    case 4:
      if (right == 0) {
        LOG_WARN("Value '%s' in 'Set value' action part of action '%s' (data id: %d) is not divided by zero; it stays %d",
                 target.GetName().CStr(), action.GetName().CStr(), action.GetObjectId().GetObjectId(),
                 static_cast<int>(left));
        return;
      }
      // Rounds toward zero; INT_MIN / -1 wraps back to INT_MIN.
      result = Wrap(left / right);
      break;
    default:
      return;
  }
  target.SetInt(ValueInt, result, kWriteNotifyOnChange);
}

void SetRandomValue(TActionCall& call) { TTValue(call.Link()).SetRandom(call.Int(), call.AltInt()); }

void SetCondition(TActionCall& call) { TTCondition(call.Link()).SetValue(call.Int() == 0); }

}  // namespace

void RegisterValueCommands(TActionCommandGroupRegistrar& group) {
  group.Add(eCmdSetValue, &SetValue);
  group.Add(eCmdSetRandomValue, &SetRandomValue);
  group.Add(eCmdSetCondition, &SetCondition);
}
