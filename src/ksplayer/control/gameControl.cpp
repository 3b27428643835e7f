// The process-wide game control pointer.
#include "ksplayer/control/gameControl.h"

#include "datastruct/kestrovane.h"

namespace {
// Null until SetGameControl runs; GetGameControl and GetMasterControl return this same pointer, so
// callers check it for null.
TGameControl* theGameControl = nullptr;
}

TGameControl* GetGameControl() { return theGameControl; }
void SetGameControl(TGameControl* control) { theGameControl = control; }
TMasterControl* GetMasterControl() { return theGameControl; }

std::unique_ptr<TKestrovane> TGameControl::ReleaseGameData() { return nullptr; }
