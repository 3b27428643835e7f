// TCAnimation: the frame engine of one playing animation. It mirrors an
// Animations object (frames, pause, loops, replay mode, centre, model
// settings) and its active copy in ActiveAnimations, which holds every piece
// of run-time state a savegame must keep (current frame, loops left,
// position, size, active flag, random pause); the members hold only what can
// be rebuilt: the frame pictures, the frame timer and the model animation.
// It advances at most one frame per step, loops forwards, backwards or in
// random order within a first/last frame window, and places the current
// frame by the animation's centre, mirror state and size. An animation of an
// outfit with a 3-D model plays the model instead of frames.
//
// The running animation of the game runtime derives from it and adds owners,
// frame events and the process-wide list.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "baselib/geometry.h"
#include "baselib/stopwatch.h"
#include "datastruct/objecthandle.h"
#include "kstables/animation.h"

class TModelAnimation;
class TPictureIO;

class TCAnimation : public TSAnimation {
 public:
  // The active copy and the Animations object it plays.
  TCAnimation(const TObjectHandle& active, const TObjectHandle& animation);
  // Deletes the frames and the active copy (which lives exactly as long as
  // this object) and gives the model animation back.
  virtual ~TCAnimation();
  TCAnimation(const TCAnimation&) = delete;
  TCAnimation& operator=(const TCAnimation&) = delete;

  // The overridable steps, in this order.
  // Sets the active copy up to play from the start (reversed when asked) at
  // size percent.
  virtual void Start(bool reverse, float size);
  // Whether frames left now are not shown again (their textures may go).
  virtual bool IsInLastLoop();
  // Called after every change of the frame index (every step of a model).
  virtual void OnFrameChanged() {}
  virtual int GetLoops();
  // False skips the random pause between loops.
  virtual bool AllowsRandomPause() { return true; }

  // One step of the game: advances at most one frame.
  void Update();

  const TObjectHandle& GetActiveObject() const { return handle_; }
  // A copy of the Animations object's handle.
  TObjectHandle GetAnimationObject() const { return animation_; }
  const TObjectHandle& GetAnimationObjectRef() const { return animation_; }
  TPictureIO* GetCurrentPicture() const { return currentPicture_; }
  // size -1 keeps the size.
  void SetPositionAndSize(const TPoint& position, float size);

  // Milliseconds the current frame shows; negative keeps it for ever.
  int GetFramePause() const;
  // The model's frame value for a model animation, else the frame index.
  int GetCurrentFrame() const;
  // A sprite animation standing on one of its frames.
  bool HasCurrentFrame() const;
  bool HasModelAnimation() const { return modelAnimation_ != nullptr; }
  TModelAnimation* GetModelAnimation() const { return modelAnimation_; }
  bool IsLoopRandom() const;
  bool IsMoveAnimation() const;
  // Where the current picture's top-left corner goes; (0, 0) without one.
  TPoint GetFrameTopLeft();
  // Loads every frame picture now, so no frame stalls later.
  void LoadFrames();
  // Out-of-range values become 0.
  void SetModelFrame(int frame);

  int GetFrameCount() const { return static_cast<int>(frames_.size()); }
  TPictureIO* GetFrame(int index) const;
  const std::vector<std::unique_ptr<TPictureIO>>& GetFrames() const { return frames_; }
  bool IsSuspended() const { return suspended_; }
  void SetSuspended(bool suspended) { suspended_ = suspended; }
  TStopwatch& GetFrameTimer() { return frameTimer_; }
  const std::string& GetModelFile() const { return modelFile_; }

 protected:
  // The first frame of a loop (a random one in random order).
  void ResetToLoopStart();
  void NextFrame();
  bool IsLoopFinished() const;
  // The 1-based frame window a loop plays.
  void GetWindow(int& first, int& last) const;
  // The frame picture at the current index when there is one, else null.
  TPictureIO* PictureAtCurrentIndex() const;

  TObjectHandle animation_;
  std::vector<std::unique_ptr<TPictureIO>> frames_;
  TPictureIO* currentPicture_ = nullptr;
  TPictureIO* modelPicture_ = nullptr;
  TModelAnimation* modelAnimation_ = nullptr;
  std::string modelFile_;
  int currentModelFrame_ = 0;
  // Not stepped until started, and while a menu pauses the game.
  bool suspended_ = true;
  TStopwatch frameTimer_;

 private:
  void BuildModel(const TObjectHandle& outfit);
};
