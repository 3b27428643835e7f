// The test game control's dialog end, which needs the dialog area whole.
#include "uiFixture.h"

#include "ksplayer/interfaces/dialogArea.h"

void TUiControl::EndDialog() {
  ++endedDialogs;
  TTestGameControl::EndDialog();
  if (dialogArea) dialogArea->Reset();
}
