// A watcher that records every event it receives, and can run an action
// inside its handler to test what handlers may do.
#pragma once

#include <functional>
#include <vector>

#include "datastruct/eventhandler.h"
#include "datastruct/kestrovaneobject.h"

struct TRecordedEvent {
  int key;
  int fieldId;
  TKestrovaneObject* linked;
};

class TRecordingHandler : public TEventHandlerInterface {
 public:
  void OnEvent(int key, int fieldId, TKestrovaneObject* linked) override {
    events.push_back({key, fieldId, linked});
    if (action) action();
  }
  std::vector<TRecordedEvent> events;
  std::function<void()> action;
};
