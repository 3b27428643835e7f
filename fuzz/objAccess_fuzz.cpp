// Object paths come from game scripts and command arguments: any text is
// resolved against a small game, and whatever it names writes its own path,
// which is resolved in turn (names need not be unique, so it may name
// another object of the same name).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "quiet_log.h"
#include "kscommon/scripting/objAccess.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"

namespace {

TKestrovaneGame& Game() {
  static TKestrovaneGame game;
  static const bool built = [] {
    TObjectHandle scene = game.CreateObject(eScenes, game.GetGameObject(), xmlname::GameSceneLinks);
    scene.SetName(TUtf8String("Kitchen"));
    TObjectHandle door = game.CreateObject(eObjects, scene, xmlname::SceneObjects);
    door.SetName(TUtf8String("Door"));
    game.GetGameObject().AddLink(xmlname::GameCurrentScene, scene, false);
    SetObjectPathProject(&game);
    return true;
  }();
  (void)built;
  return game;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SilenceLogOnce();
  Game();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  TObjectHandle found;
  if (FindObjectByPathOrId(text, found, true)) {
    TObjectHandle again;
    FindObjectByPathOrId(GetObjectPath(found, true), again, false);
  }
  return 0;
}
