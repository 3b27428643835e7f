// The watcher interface of data objects: every run-time class that mirrors a
// data object implements it and is told, inside the setter, of each notified
// field change of that object.
#pragma once

class TKestrovaneObject;

// The one event key in use: a field changed.
constexpr int kEventFieldChanged = 1;

class TEventHandlerInterface {
 public:
  virtual ~TEventHandlerInterface() = default;
  // linked: for link changes the object linked before the change, else null.
  virtual void OnEvent(int key, int fieldId, TKestrovaneObject* linked) = 0;
};
