// The action-text hook's call into the script host.
#include "ksplayer/actionTextHook.h"

bool CallActionTextHook(const std::string& function, const TPoint& mouse, std::string& text) {
  // The script host's argument values (a point in, a string out) come with
  // the scripting library; until it is there no script can answer.
  (void)function;
  (void)mouse;
  text.clear();
  return false;
}
