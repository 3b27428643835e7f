// THButton: a button that follows its condition. Its handler is registered
// with the Buttons object and with every plain condition of the button's
// condition tree; a change of one of those values makes the owning
// interface evaluate all its buttons anew, and a new ButtonCondition moves
// the registrations to the new tree. The four kinds of button derive from
// it (buttonGame.h).
#pragma once

#include "datastruct/eventhandler.h"
#include "ksplayer/interfaces/buttonManaged.h"

class TGInterface;

class THButton : public TMButton, public TEventHandlerInterface {
 public:
  // owner: the interface that made the button; may be null.
  THButton(const TObjectHandle& button, TGInterface* owner);
  ~THButton() override;

  void OnEvent(int key, int fieldId, TKestrovaneObject* linked) override;

  // The plain conditions of ButtonCondition's tree it watches
  // (conditionWatch.h).
  const TObjectList& GetRegisteredConditions() const { return registered_; }
  TGInterface* GetOwnerInterface() const { return owner_; }

 private:
  TObjectList registered_;
  TGInterface* owner_;
};
