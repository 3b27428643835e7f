// Opening and closing the game's script state.
#include "ksplayer/control/gameScripting.h"

#include "baselib/standardpaths.h"
#include "kscommon/scripting/kesLua.h"

void OpenScriptState(TKestrovane& project) { InitLua(project, TStandardPaths().GetConfigDir()); }

void CloseScriptState() { CloseLua(); }
