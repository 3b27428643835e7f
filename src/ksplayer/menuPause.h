// The two process-wide stopwatches of menu pauses. When a menu scene opens
// over the playable scene, running actions, animations and texts are
// suspended and MenuPauseStopwatch (texts: TextPauseStopwatch) restarts;
// when the menu closes, or a save is prepared during it, every suspended
// timer is shifted by the pause's length so the pause does not count.
#pragma once

class TStopwatch;

TStopwatch& MenuPauseStopwatch();
TStopwatch& TextPauseStopwatch();
