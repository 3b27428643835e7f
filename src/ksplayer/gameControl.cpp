// The process-wide game control pointer.
#include "ksplayer/gameControl.h"

#include "datastruct/kestrovane.h"

namespace {
TGameControl* theGameControl = nullptr;
}

TGameControl* GetGameControl() { return theGameControl; }
void SetGameControl(TGameControl* control) { theGameControl = control; }
// TGameControl derives from TMasterControl, so the same pointer also serves as the master control,
// and it is null while no game control is set.
TMasterControl* GetMasterControl() { return theGameControl; }

// By default there is no project to hand over, and the caller gets null.
std::unique_ptr<TKestrovane> TGameControl::ReleaseGameData() { return nullptr; }

const std::vector<std::string>& TGameControl::GetMainLoopHandlers() const {
  // The empty list is static, so the returned reference stays valid after the call.
  static const std::vector<std::string> none;
  return none;
}
