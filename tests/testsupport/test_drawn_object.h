// Test helper: a drawn object whose protected state a test can set (picture,
// position, draw order, interface flag) and which records the calls the
// runtime makes on it (saved visibilities, removed animations).
#pragma once

#include <vector>

#include "ksplayer/managedObject.h"

class TTestDrawnObject : public TManagedObject {
 public:
  using TManagedObject::TManagedObject;

  int visibilitySaves = 0;
  std::vector<TGAnimation*> removedAnimations;

  void SetPicture(TPictureIO* picture) { picture_ = picture; }
  void SetPosition(TPoint position) {
    x_ = position.x;
    y_ = position.y;
  }
  void SetDrawOrder(int order) { drawOrder_ = order; }
  void SetInInterface(bool inInterface) { inInterface_ = inInterface; }
  void SetTint(int tint) { tint_ = tint; }

  void SaveVisibility() override { ++visibilitySaves; }
  void RemoveAnimation(TGAnimation* animation) override {
    removedAnimations.push_back(animation);
    TManagedObject::RemoveAnimation(animation);
  }
};
