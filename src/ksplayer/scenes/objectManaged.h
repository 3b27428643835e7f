// TMObject: the drawn form of one Objects object, shared by scene objects
// and inventory items: the picture of its sprite, its own animation (started
// when the object is activated, where the creator asks for it or the object
// has no sprite), a visibility fade kept in ObjectVisibility, its name for
// the action text and its actions.
#pragma once

#include "graphicslib/picture.h"
#include "ksplayer/managedObject.h"

class TMObject : public TManagedObject {
 public:
  // Starts inactive; the derived object activates it.
  TMObject(const TObjectHandle& object, bool useAnimation);

  void SetActive(bool active) override;
  std::string GetDisplayName() override;
  void SaveVisibility() override;
  void GetActions(TObjectList& actions) override;

  TPictureIO& GetSpritePicture() { return spritePicture_; }

 protected:
  TPictureIO spritePicture_;
  bool useAnimation_;
};
