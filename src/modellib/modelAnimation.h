// TModelAnimation: one animation of a cached 3-D model as a game animation
// holds it. It selects the model's current animation, passes the owner's
// direction on, renders the model at a time into the model's 1024 x 1024
// picture (which the game draws like an animation frame) and answers hit
// tests and screen rectangles in terms of that picture. The model that made
// it owns it; the cache hands it out and takes it back.
//
// An animation without a model (never given one, or cut loose because its
// model went while it was still held) does nothing, has no picture and
// draws nothing; the cache frees it when its last holder gives it back.
#pragma once

#include <string>

#include "baselib/geometry.h"

class Model;
class TPictureIO;

class TModelAnimation {
 public:
  TModelAnimation() = default;
  // An animation of the model for the scene animation of that index; an
  // index the scene does not have gives index -1 (the model at time 0).
  TModelAnimation(Model& model, int animationIndex);
  TModelAnimation(const TModelAnimation&) = delete;
  TModelAnimation& operator=(const TModelAnimation&) = delete;

  // The ticks per second to play at: the given speed when above 0, else the
  // animation's own rate when it has one, else 15.
  double GetTicksPerSecond(double speed) const;
  // Milliseconds of one run at that speed (rounded).
  int GetDurationMs(double speed) const;
  int GetDurationTicks() const { return static_cast<int>(duration_); }
  int GetAnimationIndex() const { return animationIndex_; }
  const std::string& GetName() const { return name_; }

  // Null once cut loose from its model.
  TPictureIO* GetPicture() const { return picture_; }
  const std::string& GetModelFile() const { return modelFile_; }
  Model* GetModel() const { return model_; }
  // Its model went: nothing is drawn or asked of it any more.
  void Detach();

  // Whether the model's current animation is this one.
  bool IsActive() const;
  // Makes this animation the model's current one.
  void Activate();
  // Passes the owner's direction (degrees, -1 for none) to the model.
  void Update(int direction);
  // Renders the model at the time into its picture; frame comes back as the
  // drawn key frame, which becomes the current frame value.
  void DrawFrame(int timeMs, double ticksPerSecond, int& frame);
  int GetCurrentTime() const { return currentFrame_; }
  int GetPreviousTime() const { return previousFrame_; }

  TPoint GetScreenPosition() const;
  TRect GetScreenRect(const TRect& pictureRect) const;
  // True where the rendered model leaves the picture transparent.
  bool IsTransparentAt(const TPoint& point, const TRect& pictureRect) const;

  int AddUse() { return ++useCount_; }
  int ReleaseUse() { return --useCount_; }
  int GetUseCount() const { return useCount_; }

 private:
  TPictureIO* picture_ = nullptr;
  int texture_ = -1;
  int animationIndex_ = -1;
  double duration_ = 0.0;
  int useCount_ = 0;
  int currentFrame_ = 0;
  int previousFrame_ = 0;
  double ticksPerSecond_ = 15.0;
  std::string name_;
  std::string modelFile_;
  Model* model_ = nullptr;
};
