// TGCharacter: a run-time character as the scene, the scene change and the
// object events see it. It is a drawn object (its data object is the
// Characters object) standing in the scene's draw list; the scene places it,
// collects it into the shown scene, suspends and resumes it around menus,
// and the object events stop it, turn it and let it comment.
//
// The character itself (outfits, walking, talking, way finding) fills these
// operations in; until then each does nothing, so scenes work with test
// characters of their own.
#pragma once

#include "baselib/geometry.h"
#include "datastruct/objecthandle.h"
#include "ksplayer/managedObject.h"

class TGCharacter : public TManagedObject {
 public:
  using TManagedObject::TManagedObject;

  // Moves the character into the scene at the position, facing the direction
  // (-1 keeps it).
  virtual void PlaceInScene(const TObjectHandle& scene, const TPoint& position, int direction) {}
  // Stands at once; with restart its standing (or talk) animation starts again.
  virtual void StopWalking(bool restart) {}
  // Says a random comment of its comment set for the command.
  virtual void SayComment(const TObjectHandle& command) {}

  // Entering and leaving the shown scene.
  virtual void StartWalkingSound() {}
  virtual void StopWalkingSound() {}
  virtual bool IsWalkingSoundPlaying() { return false; }
  virtual void ResetRandomTimer() {}
  // The scale table for a background of that height.
  virtual void RebuildScale(int backgroundHeight) {}
  virtual void PreloadOutfitAnimations() {}
  virtual void UnloadOutfitAnimations() {}
  virtual void RestartStateAnimation() {}
  virtual void StartStandingAnimation() {}
  // The scene's way system changed.
  virtual void SetWaySystem(const TObjectHandle& waySystem, bool rebuildScale) {}

  // After a menu pause: the pause of that many ms does not count.
  virtual void ShiftTimers(int ms) {}
};
