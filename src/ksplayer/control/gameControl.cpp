// The process-wide game control pointer and the master control's signals.
#include "ksplayer/control/gameControl.h"

namespace {
TGameControl* theGameControl = nullptr;
}

TGameControl* GetGameControl() { return theGameControl; }
void SetGameControl(TGameControl* control) { theGameControl = control; }
TMasterControl* GetMasterControl() { return theGameControl; }

void TMasterControl::OnSignal(const TSignalMessage& message, TSignalMessage& reply) {
  reply.code = 0;
  switch (message.code) {
    case kSignalFrameUpdate: Update(); break;
    case kSignalPaint: Paint(false); break;
    case kSignalPaintInterfaces: PaintInterfaces(); break;
    default: break;
  }
}
