// TActionCall: one call of the action-part interpreter as a command handler
// sees it. It names the part being executed and reads its fields by their
// short names (Int, AltInt, AltInt2, Link, AltLink, Path, String); it holds
// the call state the commands steer (stop, jumped, dialog ended, skip mode)
// and offers the moves all commands share: wait, fail an if-test, jump, end
// the action, end the call.
//
//   void Pause(TActionCall& call) {
//     if (call.IsSkipping()) return;            // passed over in skip mode
//     if (!timerStarted) { ...; call.Wait(); }  // test again next frame
//   }
#pragma once

#include <filesystem>
#include <string>

#include "datastruct/objecthandle.h"

class TGAction;
struct TSkipContext;

class TActionCall {
 public:
  TActionCall(TGAction& action, const TObjectList& parts, bool skip, TSkipContext* context);

  // The part being executed and its fields.
  const TObjectHandle& Part() const { return parts_[static_cast<size_t>(position_)]; }
  int Int() const;
  int AltInt() const;
  int AltInt2() const;
  TObjectHandle Link() const;
  TObjectHandle AltLink() const;
  std::filesystem::path Path() const;
  std::string String() const;

  // The running action, its active copy (the execution state) and the
  // game object.
  TGAction& Action() const { return action_; }
  const TObjectHandle& Active() const;
  TObjectHandle Game() const;
  // The action's sorted parts and the current position among them.
  const TObjectList& Parts() const { return parts_; }
  int Position() const { return position_; }
  int PartCount() const { return static_cast<int>(parts_.size()); }

  // Skip mode: the cut-scene runs to its end at once; nothing waits,
  // nothing is only shown or played, and scene and character changes go
  // into the context.
  bool IsSkipping() const { return skip_; }
  TSkipContext* SkipContext() const { return context_; }

  // The part waits: the call ends here and the part runs again next frame.
  void Wait() { stop_ = true; }
  // An if-test: false opens a false block, passing over the parts up to its
  // ELSE or END_IF.
  void Test(bool result);
  // Passes over the parts up to the matching END_IF (ELSE after a true branch).
  void OpenFalseBlock();
  // Continues at that 0-based position in this call; a position outside the
  // action ends it.
  void JumpTo(int target);
  // The action is done after this part.
  void EndAction();
  // The action is done from now on, but the parts after this one still run
  // in this call until one waits; the action then ends (a save that leaves
  // the action out of the savegame).
  void EndActionAfterThisCall();
  // The call ends at once, without its end steps (quitting the game).
  void EndCallNow() {
    stop_ = true;
    endNow_ = true;
  }
  // END_DIALOG ended the dialog: START_DIALOG parts of this call are passed over.
  void SetDialogEnded() { dialogEnded_ = true; }
  bool IsDialogEnded() const { return dialogEnded_; }

  // ActionActionPartStarted: a waiting part has started what it waits for.
  bool IsPartStarted() const;
  void SetPartStarted(bool started);

  // The call state, for the interpreter.
  bool IsStopped() const { return stop_; }
  bool HasJumped() const { return jumped_; }
  bool EndsNow() const { return endNow_; }
  bool EndsAfterThisCall() const { return endsAfterCall_; }
  // Moves to the next part (or to the jump target).
  void Advance();
  void MoveTo(int position) { position_ = position; }

 private:
  TGAction& action_;
  const TObjectList& parts_;
  bool skip_;
  TSkipContext* context_;
  int position_ = 0;
  bool stop_ = false;
  bool jumped_ = false;
  bool dialogEnded_ = false;
  bool endNow_ = false;
  bool endsAfterCall_ = false;
};

// The ValueInt of a Values object; -1 for an empty handle.
int ReadValue(const TObjectHandle& value);
