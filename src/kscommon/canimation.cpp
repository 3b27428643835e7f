// The animation engine: construction (frames or model), start, the per-frame
// step with loops, replay modes, the frame window and random pauses, and the
// placement of the current frame.
#include "kscommon/canimation.h"

#include <algorithm>
#include <cmath>

#include "baselib/log.h"
#include "baselib/random.h"
#include "datastruct/datagrp.h"
#include "datastruct/valuelists.h"
#include "graphicslib/picture.h"
#include "kstables/gameXmlNames.h"
#include "kstables/isInTable.h"
#include "kstables/tableIds.h"
#include "modellib/modelAnimation.h"
#include "modellib/modelCache.h"

using namespace xmlname;

namespace {

// The random pause before a loop of an animation with random loops.
int RandomLoopPause() { return GameRandom().Next() % 15000 + 5000; }

// x scaled by percent, to the nearest integer with halves away from zero.
int Scale(int value, float percent) {
  // For example, Scale(-7, 150) is -10.5 before rounding, and lround makes it -11.
  return static_cast<int>(std::lround(static_cast<double>(value) * percent / 100.0));
}

}  // namespace

// The active copy is named after the Animations object. An animation of an outfit that is a model
// animation gets only a model and no frames. Every other animation gets one frame picture per
// sprite, and the second argument is true exactly when the parent is an outfit.
TCAnimation::TCAnimation(const TObjectHandle& active, const TObjectHandle& animation)
    : TSAnimation(active), animation_(animation) {
  handle_.SetName(animation_.GetName());
  const TObjectHandle parent = animation_.GetParent();
  const bool ofOutfit = IsInTable(parent, eOutfits);
  if (ofOutfit && IsModelAnimation(animation_)) {
    BuildModel(parent);
    return;  // a model animation has no frame pictures
  }
  TVSprite sprites;
  animation_.GetVSprite(AnimationSprites, sprites);
  frames_.reserve(sprites.size());
  // Character frames are hit-tested by their pixels.
  for (const TSprite& sprite : sprites) frames_.push_back(std::make_unique<TPictureIO>(sprite, ofOutfit));
}

// Loads the outfit's model into the cache once, together with its texture list, then creates the
// animation by its index. If any step fails, modelAnimation_ stays null; since the constructor has
// already returned early, the object then has neither model nor frames.
void TCAnimation::BuildModel(const TObjectHandle& outfit) {
  TModelCache* cache = TModelCache::Get();
  if (!cache) return;
  modelFile_ = outfit.GetPath(OutfitModel).string();
  if (!cache->IsCached(modelFile_)) {
    TVString textureNames;
    outfit.GetVPath(OutfitModelTextures, textureNames);
    std::vector<std::filesystem::path> textures;
    for (const TUtf8String& name : textureNames) textures.push_back(Utf8ToFileName(name));
    if (::Model* model = cache->LoadModel(modelFile_, outfit)) cache->SetTextureList(model, textures);
  }
  // Checked again because LoadModel may have failed to put the model into the cache.
  if (!cache->IsCached(modelFile_)) return;
  modelAnimation_ = cache->CreateAnimation(modelFile_, animation_.GetInt(AnimationModelAnimIndex));
  if (!modelAnimation_) return;
  // 0 or a negative speed means the model's own (or 15 without one).
  const auto speed = static_cast<int>(modelAnimation_->GetTicksPerSecond(animation_.GetInt(AnimationModelAnimSpeed)));
  // The resolved speed is written back onto the Animations object, with a change notification.
  animation_.SetInt(AnimationModelAnimSpeed, speed, kWriteNotifyOnChange);
  currentModelFrame_ = 0;
  modelPicture_ = modelAnimation_->GetPicture();
}

TCAnimation::~TCAnimation() {
  // Cleared before frames_ because it points into those frames.
  currentPicture_ = nullptr;
  frames_.clear();
  // The active copy lives exactly as long as this object. After a savegame
  // load the handle holds the old, already discarded copy: deleting through
  // the handle never touches the loaded one that took its id.
  handle_.Delete();
  // Gives the model animation back only while the cache still exists.
  if (modelAnimation_)
    if (TModelCache* cache = TModelCache::Get()) cache->ReleaseAnimation(modelAnimation_);
  modelAnimation_ = nullptr;
}

// A negative loop count is logged and treated as 0, which Update never decrements, so the
// animation loops until stopped. PlayOppositeDirection is reverse XOR replay-reverse: a reverse
// start of a reverse-replay animation plays forwards.
void TCAnimation::Start(bool reverse, float size) {
  int loops = animation_.GetInt(AnimationNumberOfLoops);
  if (loops < 0) {
    LOG_WARN("Animation \"%s\" (data id: %d) has an invalid number of loops (%d).", animation_.GetName().CStr(),
             animation_.GetObjectId().GetObjectId(), loops);
    loops = 0;
  }
  handle_.SetInt(AnimationLoops, loops, kWriteOnChange);
  handle_.SetBool(PlayOppositeDirection, reverse != (animation_.GetInt(AnimationReplay) == eReplayReverse),
                  kWriteOnChange);
  handle_.SetPoint(AnimationCurrentPosition, animation_.GetPoint(AnimationPosition), kWriteOnChange);
  handle_.SetFloat(AnimationSize, size, kWriteOnChange);
  // Index -1 means no frame yet, so the first Update starts the loop without waiting for a pause.
  handle_.SetInt(AnimationCurrentSpriteIndex, -1, kWriteOnChange);
  currentPicture_ = nullptr;
  suspended_ = false;
  handle_.SetBool(AnimationActive, true, kWriteOnChange);
  if (IsLoopRandom()) {
    // Random loops begin with a random pause.
    handle_.SetInt(AnimationWaitingTime, RandomLoopPause(), kWriteOnChange);
    handle_.SetBool(AnimationWaiting, true, kWriteOnChange);
  }
  handle_.SetInt(FrameCount, 0, kWriteOnChange);
  handle_.SetInt(AnimationFirstFrame, 1, kWriteOnChange);
  // The frame window starts as every frame: frames 1 to the frame count.
  handle_.SetInt(AnimationLastFrame, GetFrameCount(), kWriteOnChange);
  if (!modelAnimation_) {
    frameTimer_.Restart();
  } else if (!modelAnimation_->IsActive()) {
    // A model already playing this animation keeps its time.
    frameTimer_.Restart();
    modelAnimation_->Activate();
  }
}

// True only once a picture is shown, one loop is left, a frame index is set and the replay order
// is not random.
bool TCAnimation::IsInLastLoop() {
  return currentPicture_ && GetLoops() == 1 && handle_.GetInt(AnimationCurrentSpriteIndex) != -1 &&
         animation_.GetInt(AnimationReplay) != eReplayRandom;
}

int TCAnimation::GetLoops() { return handle_.GetInt(AnimationLoops); }

// A step runs in this order: the random pause between loops, the model step, the frame pause, the
// advance, then the loop end check.
void TCAnimation::Update() {
  if (!handle_.GetBool(AnimationActive)) return;
  if (IsLoopRandom() && AllowsRandomPause() && handle_.GetBool(AnimationWaiting)) {
    // Nothing is shown while the random pause runs.
    if (frameTimer_.Elapsed() < handle_.GetInt(AnimationWaitingTime)) {
      currentPicture_ = nullptr;
      return;
    }
    handle_.SetBool(AnimationWaiting, false, kWriteOnChange);
    frameTimer_.Restart();
  }
  const int pause = GetFramePause();
  if (modelAnimation_) {
    // The model's time comes from the frame timer when it is drawn; it never
    // reaches a loop end and plays until hidden.
    OnFrameChanged();
    return;
  }
  // While the index is -1, the method advances at once. A negative pause holds the current frame
  // forever.
  if (handle_.GetInt(AnimationCurrentSpriteIndex) != -1 && (pause < 0 || frameTimer_.Elapsed() < pause)) return;
  const int loops = GetLoops();
  // The frame being left will not be shown again, so its picture is released.
  if (currentPicture_ && IsInLastLoop()) currentPicture_->Release();
  // Time beyond the pause is dropped: a slow game frame delays the
  // animation instead of skipping frames.
  frameTimer_.Restart();
  if (handle_.GetInt(AnimationCurrentSpriteIndex) == -1)
    ResetToLoopStart();
  else
    NextFrame();
  // A loop count of 1 stops the animation at this loop end; 0 repeats forever; any other count is
  // decremented. For example, a count of 3 goes 3, 2, 1, and the third loop end stops.
  if (IsLoopFinished()) {
    if (loops == 1) {
      handle_.SetBool(AnimationActive, false, kWriteOnChange);
    } else {
      // Random loops go back to index -1 and wait a new pause of 5000 to 19999 ms before the next
      // loop.
      if (IsLoopRandom()) {
        handle_.SetInt(AnimationCurrentSpriteIndex, -1, kWriteOnChange);
        handle_.SetInt(AnimationWaitingTime, RandomLoopPause(), kWriteOnChange);
        handle_.SetBool(AnimationWaiting, true, kWriteOnChange);
        frameTimer_.Restart();
      } else {
        ResetToLoopStart();
      }
      if (loops != 0) handle_.SetInt(AnimationLoops, loops - 1, kWriteOnChange);
    }
  }
  // An inactive animation shows no picture.
  currentPicture_ = handle_.GetBool(AnimationActive) ? PictureAtCurrentIndex() : nullptr;
}

void TCAnimation::GetWindow(int& first, int& last) const {
  last = handle_.GetInt(AnimationLastFrame);
  // first is clamped so it never exceeds last. The window is 1-based while the index is 0-based:
  // frame k is index k - 1.
  first = std::min(handle_.GetInt(AnimationFirstFrame), last);
}

void TCAnimation::ResetToLoopStart() {
  if (modelAnimation_) return;
  int first = 0, last = 0;
  GetWindow(first, last);
  int index = 0;
  // In random order the start index lies in first - 1 to last - 2. For example, window 2..5 yields
  // index 1, 2 or 3, that is frames 2 to 4. With no frames the index is -1, and FrameCount
  // restarts at 0.
  if (animation_.GetInt(AnimationReplay) == eReplayRandom) {
    // The first frame of a random loop is never the window's last.
    if (frames_.empty())
      index = -1;
    else if (last == first)
      index = first - 1;
    else
      index = first - 1 + GameRandom().Next() % (last - first);
    handle_.SetInt(FrameCount, 0, kWriteOnChange);
  } else {
    // Backwards play starts at the last frame of the window, index last - 1.
    index = handle_.GetBool(PlayOppositeDirection) ? last - 1 : first - 1;
  }
  // An empty window clamps to first = last = 0, so the index would be -1 - 1; max keeps it at -1.
  handle_.SetInt(AnimationCurrentSpriteIndex, std::max(index, -1), kWriteOnChange);
  OnFrameChanged();
}

void TCAnimation::NextFrame() {
  if (modelAnimation_) return;
  int first = 0, last = 0;
  GetWindow(first, last);
  const int current = handle_.GetInt(AnimationCurrentSpriteIndex);
  int index = 0;
  if (animation_.GetInt(AnimationReplay) == eReplayRandom) {
    // count is the number of frames in the window; when it exceeds 1, the redraw loop always ends,
    // since some index other than the current one exists.
    const int count = last - first + 1;
    if (count > 1) {
      // Never the same frame twice in a row.
      do {
        index = first - 1 + GameRandom().Next() % count;
      } while (index == current);
    } else {
      index = first - 1;
    }
    handle_.SetInt(FrameCount, handle_.GetInt(FrameCount) + 1, kWriteOnChange);
  } else {
    // Steps one index either way without a bounds check; leaving the window is what IsLoopFinished
    // detects.
    index = handle_.GetBool(PlayOppositeDirection) ? current - 1 : current + 1;
  }
  handle_.SetInt(AnimationCurrentSpriteIndex, index, kWriteOnChange);
  OnFrameChanged();
}

bool TCAnimation::IsLoopFinished() const {
  int first = 0, last = 0;
  GetWindow(first, last);
  // A random loop ends once FrameCount, reset to 0 at the loop start and raised by each NextFrame,
  // reaches the window's frame count.
  if (animation_.GetInt(AnimationReplay) == eReplayRandom) return handle_.GetInt(FrameCount) == last - first + 1;
  const int index = handle_.GetInt(AnimationCurrentSpriteIndex);
  // For window 1..4, forward indexes run 0 to 3 and index 4 ends the loop; backwards, index -1
  // ends it.
  return index >= last || index < first - 1;
}

TPictureIO* TCAnimation::GetFrame(int index) const {
  // Index -1 and indexes past the end give null.
  if (index < 0 || index >= GetFrameCount()) return nullptr;
  return frames_[static_cast<size_t>(index)].get();
}

TPictureIO* TCAnimation::PictureAtCurrentIndex() const {
  if (modelAnimation_) return nullptr;
  return GetFrame(handle_.GetInt(AnimationCurrentSpriteIndex));
}

void TCAnimation::SetPositionAndSize(const TPoint& position, float size) {
  handle_.SetPoint(AnimationCurrentPosition, position, kWriteOnChange);
  if (size != -1.0f) handle_.SetFloat(AnimationSize, size, kWriteOnChange);
}

int TCAnimation::GetFramePause() const {
  if (!animation_.GetBool(AnimationUseIndividualPause)) return animation_.GetInt(AnimationPause);
  // With individual pauses, no current frame (index -1) gives a pause of 0.
  const TPictureIO* frame = GetFrame(handle_.GetInt(AnimationCurrentSpriteIndex));
  return frame ? frame->GetPause() : 0;
}

int TCAnimation::GetCurrentFrame() const {
  return modelAnimation_ ? currentModelFrame_ : handle_.GetInt(AnimationCurrentSpriteIndex);
}

bool TCAnimation::HasCurrentFrame() const { return !modelAnimation_ && PictureAtCurrentIndex() != nullptr; }

bool TCAnimation::IsLoopRandom() const { return animation_.GetBool(AnimationLoopRandom); }

bool TCAnimation::IsMoveAnimation() const { return animation_.GetBool(AnimationMove); }

// Mirrored pictures measure x leftwards from the centre across the picture's width, with y taken
// from the centre. Otherwise the offset is taken from the centre, or for a model from its screen
// position. The offset is then scaled by size and moved to the current position. For example,
// sprite (30, 20) with centre (50, 80) at size 200 gives (-40, -120).
TPoint TCAnimation::GetFrameTopLeft() {
  if (!currentPicture_) return {0, 0};
  // The picture is loaded before its position and width are read.
  currentPicture_->EnsureLoaded();
  const TPoint sprite = currentPicture_->GetPosition();
  const TPoint centre = animation_.GetPoint(AnimationCenter);
  int x = 0, y = 0;
  if (currentPicture_->IsMirrored()) {
    x = centre.x - sprite.x - currentPicture_->GetWidth();
    y = sprite.y - centre.y;
  } else {
    const TPoint anchor = modelAnimation_ ? modelAnimation_->GetScreenPosition() : centre;
    x = sprite.x - anchor.x;
    y = sprite.y - anchor.y;
  }
  const float size = handle_.GetFloat(AnimationSize);
  if (size != 100.0f) {
    x = Scale(x, size);
    y = Scale(y, size);
  }
  const TPoint position = handle_.GetPoint(AnimationCurrentPosition);
  return {x + position.x, y + position.y};
}

void TCAnimation::LoadFrames() {
  for (const auto& frame : frames_) frame->EnsureLoaded();
}

void TCAnimation::SetModelFrame(int frame) {
  const int duration = modelAnimation_ ? modelAnimation_->GetDurationTicks() : 0;
  // Without a model the duration is 0, so every value becomes 0.
  currentModelFrame_ = frame < 0 || frame >= duration ? 0 : frame;
}
