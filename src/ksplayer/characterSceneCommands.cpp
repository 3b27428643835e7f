// The action-part commands of characters and scenes: CHANGE_SCENE, the walks, outfits, scrolling, fades and the other
// character and scene commands. Not built yet: until their handlers are registered here, the group's numbers are
// passed over. Each is registered with TActionCommandGroupRegistrar (ksplayer/actionCommandTable.h); a handler takes
// the call, TActionCall (ksplayer/actionCall.h).
#include "ksplayer/actionCommandGroups.h"
#include "ksplayer/actionCommandTable.h"

void RegisterCharacterSceneCommands(TActionCommandTable& table) {}
