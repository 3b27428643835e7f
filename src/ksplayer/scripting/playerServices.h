// What the player's script commands reach through the running game's master
// control; null while there is no game control or it lacks the service
// (sound off, Steam missing), which the commands answer neutrally.
#pragma once

#include "ksplayer/gameControl.h"

class TSoundInterface;
class TSteamSDK;

inline TSoundInterface* CommandSoundEngine() {
  TMasterControl* master = GetMasterControl();
  return master ? master->GetSoundEngine() : nullptr;
}

inline TSteamSDK* CommandSteam() {
  TMasterControl* master = GetMasterControl();
  return master ? master->GetSteam() : nullptr;
}
