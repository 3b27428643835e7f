// The action-text hook's call into the script host: the mouse position as a
// point (a table with x and y), one string back.
#include "ksplayer/scenes/actionTextHook.h"

#include <vector>

#include "kscommon/scripting/argValue.h"
#include "kscommon/scripting/scriptServices.h"

bool CallActionTextHook(const std::string& function, const TPoint& mouse, std::string& text) {
  std::vector<TArgValue> arguments(1);
  arguments[0].SetPoint(mouse);
  std::vector<TArgValue> results(1);
  results[0].SetKind(kArgString);
  text.clear();
  if (!LuaExecuteFunction(function, arguments, results)) return false;
  text = results[0].GetString();
  return true;
}
