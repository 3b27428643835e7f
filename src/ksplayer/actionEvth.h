// THAction: the running action that is created; it watches its active copy
// (registered with the copy while it lives) and reacts to nothing yet.
#pragma once

#include "datastruct/eventhandler.h"
#include "ksplayer/actionGame.h"

class THAction : public TGAction, public TEventHandlerInterface {
 public:
  THAction(const TObjectHandle& active, const TObjectHandle& action);
  ~THAction() override;

  void OnEvent(int key, int fieldId, TKestrovaneObject* linked) override {}
};
