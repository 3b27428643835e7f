// The game's keys: Q quits.
#include "demoGame.h"
#include "demoProject.h"
#include "kstables/gameXmlNames.h"

using namespace xmlname;

void BuildKeys(TDemoProject& demo, TDemoContext& context) {
  // A game action's execution type is the key code it is bound to.
  TObjectHandle quit = demo.Action(demo.Game(), GameActions, kKeyQ, {}, {}, "Quit");
  demo.Part(quit, kPartQuitGame);
}
