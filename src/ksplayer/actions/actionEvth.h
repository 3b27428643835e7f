// THAction: the running action that is created. It is registered with its
// active copy while it lives; it reacts to no change of it, since the
// interpreter reads the copy's execution state afresh at every call.
#pragma once

#include "datastruct/eventhandler.h"
#include "ksplayer/actions/actionGame.h"

class THAction : public TGAction, public TEventHandlerInterface {
 public:
  THAction(const TObjectHandle& active, const TObjectHandle& action);
  ~THAction() override;

  void OnEvent(int key, int fieldId, TKestrovaneObject* linked) override {}
};
