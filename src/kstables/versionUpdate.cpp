// The project upgrade to the current format version. The steps for older
// projects join here; a project in the current format needs none.
#include "kstables/kestrovaneGame.h"

bool TKestrovaneGame::UpdateVersion(int /*storedVersion*/, bool /*skipChecks*/) { return true; }
