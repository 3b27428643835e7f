// The four kinds of interface button, chosen by ButtonType: inventory slots
// (0), scroll arrows of the item list (1 back, 2 forward), commands (3, and
// 6 inside a command group) and plain areas that only run their actions
// (4). A command clicked becomes its interface's active command before its
// own action is looked for; a scroll arrow moves the interface's item list
// by one step, which the interface then keeps within the items.
#pragma once

#include <memory>

#include "ksplayer/interfaces/buttonEvth.h"

class TGPlaceHolder : public THButton {
 public:
  using THButton::THButton;
};

class TGActionArea : public THButton {
 public:
  using THButton::THButton;
};

class TGCommand : public THButton {
 public:
  using THButton::THButton;
  void HandleEvent(TObjectEvent& event) override;
};

class TGScrollButton : public THButton {
 public:
  TGScrollButton(const TObjectHandle& button, TGInterface* owner);
  void HandleEvent(TObjectEvent& event) override;
  void ExecuteDefaultBehaviour(TObjectEvent& event, EventResult& result) override {}
  bool IsScrollUp() const { return scrollUp_; }

 private:
  bool scrollUp_;
};

// The button of a Buttons object by its ButtonType; null for a type without
// one (5, a command group, and any unknown value) or an empty handle.
std::unique_ptr<THButton> CreateButton(const TObjectHandle& button, TGInterface* owner);
// The Interfaces object that holds the button (through command groups).
TObjectHandle InterfaceOfButton(const TObjectHandle& button);
