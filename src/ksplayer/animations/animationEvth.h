// THAnimation: the running animation that starts and loads create. It
// watches its active copy: setting AnimationActive true from outside starts
// it again from the first frame, and frame windows written from outside are
// clamped to the frames there are.
#pragma once

#include "datastruct/eventhandler.h"
#include "ksplayer/animations/animationGame.h"

class THAnimation : public TGAnimation, public TEventHandlerInterface {
 public:
  THAnimation(const TObjectHandle& active, const TObjectHandle& animation);
  ~THAnimation() override;

  void OnEvent(int key, int fieldId, TKestrovaneObject* linked) override;
};
