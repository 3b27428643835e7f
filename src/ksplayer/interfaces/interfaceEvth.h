// THInterface: the interface that is created, one per entry of
// GameInterfaces. It watches its Interfaces object: placement fields lay the
// interfaces out again, visibility fields fade it, InterfaceVisible shows
// or hides it, InterfaceActiveCommand highlights the command and a new
// scroll position is kept within the items.
#pragma once

#include "datastruct/eventhandler.h"
#include "ksplayer/interfaces/interfaceGame.h"

class THInterface : public TGInterface, public TEventHandlerInterface {
 public:
  explicit THInterface(const TObjectHandle& interface);
  ~THInterface() override;

  void OnEvent(int key, int fieldId, TKestrovaneObject* linked) override;
};
