// Clipboard text can come from any program: it is read as a clipboard
// project and pasted under a scene of a game, whatever its objects and
// owned links say. The pasted objects are deleted again after each run.
#include <cstddef>
#include <cstdint>
#include <string>

#include "quiet_log.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneClipboard.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SilenceLogOnce();
  static TKestrovaneGame game;
  static const TObjectHandle scene = game.CreateObject(eScenes, game.GetGameObject(), xmlname::GameSceneLinks);
  TKestrovaneClipboard clipboard;
  if (!clipboard.ReadFromText(std::string(reinterpret_cast<const char*>(data), size))) return 0;
  TObjectList pasted;
  if (clipboard.PasteInto(game, scene, xmlname::SceneObjects, pasted))
    for (TObjectHandle& object : pasted) object.Delete();
  return 0;
}
