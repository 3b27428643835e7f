// The call state of the action-part interpreter and the moves the commands
// share. Every write to the execution state in the active copy notifies only
// on a change.
#include "ksplayer/actions/actionCall.h"

#include "datastruct/datagrp.h"
#include "datastruct/kestrovane.h"
#include "ksplayer/actions/actionGame.h"
#include "kstables/gameXmlNames.h"

using namespace xmlname;

TActionCall::TActionCall(TGAction& action, const TObjectList& parts, bool skip, TSkipContext* context)
    : action_(action), parts_(parts), skip_(skip), context_(context) {}

// Each reader calls Part() again and reads one field of the object it returns.
int TActionCall::Int() const { return Part().GetInt(ActionPartInt); }
int TActionCall::AltInt() const { return Part().GetInt(ActionPartAltInt); }
int TActionCall::AltInt2() const { return Part().GetInt(ActionPartAltInt2); }
TObjectHandle TActionCall::Link() const { return Part().GetLink(ActionPartLink); }
TObjectHandle TActionCall::AltLink() const { return Part().GetLink(ActionPartAltLink); }
std::filesystem::path TActionCall::Path() const { return Part().GetPath(ActionPartPath); }
std::string TActionCall::String() const { return Part().GetString(ActionPartString); }

const TObjectHandle& TActionCall::Active() const { return action_.GetActiveObject(); }

// An empty handle when the active copy has no owning project.
TObjectHandle TActionCall::Game() const {
  TKestrovane* project = Active().GetOwner();
  return project ? project->GetGameObject() : TObjectHandle();
}

// A true result changes nothing.
void TActionCall::Test(bool result) {
  if (!result) OpenFalseBlock();
}

// A counter kept in the active copy: two false tests in a row raise it from 0 to 2.
void TActionCall::OpenFalseBlock() {
  TObjectHandle active = Active();
  active.SetInt(ActionContinueWaitForEndIfElse, active.GetInt(ActionContinueWaitForEndIfElse) + 1,
                kWriteNotifyOnChange);
}

// In range, it clears the if-else wait and sets jumped_ so the next Advance stays on the target;
// with 5 parts, a target of 5 or -1 stops instead, with saved index -1.
void TActionCall::JumpTo(int target) {
  TObjectHandle active = Active();
  if (target >= 0 && target < PartCount()) {
    active.SetInt(ActionActionPartIndex, target, kWriteNotifyOnChange);
    active.SetInt(ActionContinueWaitForEndIfElse, 0, kWriteNotifyOnChange);
    position_ = target;
    jumped_ = true;
    return;
  }
  // Outside the action: it ends here.
  active.SetInt(ActionActionPartIndex, -1, kWriteNotifyOnChange);
  position_ = PartCount();
  stop_ = true;
}

// Marks the action done and stops at once; EndActionAfterThisCall marks it done but sets
// endsAfterCall_ instead of stop_.
void TActionCall::EndAction() {
  action_.SetDone();
  stop_ = true;
}

void TActionCall::EndActionAfterThisCall() {
  action_.SetDone();
  endsAfterCall_ = true;
}

bool TActionCall::IsPartStarted() const { return Active().GetBool(ActionActionPartStarted); }

void TActionCall::SetPartStarted(bool started) {
  TObjectHandle active = Active();
  active.SetBool(ActionActionPartStarted, started, kWriteNotifyOnChange);
}

// After a jump only the flag clears, once, leaving the target as next; otherwise the saved index
// and position_ each step by one, say 3 to 4.
void TActionCall::Advance() {
  if (jumped_) {
    jumped_ = false;
    return;
  }
  TObjectHandle active = Active();
  active.SetInt(ActionActionPartIndex, active.GetInt(ActionActionPartIndex) + 1, kWriteNotifyOnChange);
  ++position_;
}

int ReadValue(const TObjectHandle& value) { return value.GetInt(ValueInt); }
