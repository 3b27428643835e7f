// THObject: the scene object the shown scene creates. It watches its own
// data object and every plain condition its condition is built from, so a
// changed switch shows or hides the object at once, and a changed
// visibility or scroll factor applies while the object is shown.
#pragma once

#include "datastruct/eventhandler.h"
#include "ksplayer/scenes/objectGame.h"

class THObject : public TGObject, public TEventHandlerInterface {
 public:
  explicit THObject(const TObjectHandle& object);
  ~THObject() override;

  void OnEvent(int key, int fieldId, TKestrovaneObject* linked) override;

  // The plain conditions of ObjectCondition's tree it watches
  // (conditionWatch.h).
  const TObjectList& GetRegisteredConditions() const { return registeredConditions_; }

 private:
  TObjectList registeredConditions_;
};
