// Model animations: what one object answers, and how a model hands them out
// (one per animation index, shared through use counts), selects its current
// animation and cuts the held ones loose when it goes.
#include "modellib/modelAnimation.h"

#include <assimp/scene.h>

#include <algorithm>
#include <string_view>

#include "baselib/utf8decode.h"
#include "modellib/model.h"
#include "modellib/modelAnimator.h"

namespace {
constexpr double kDefaultTicksPerSecond = 15.0;

// The scene animation's name when it is valid UTF-8, else empty.
std::string NameOf(const aiAnimation& animation) {
  const std::string_view name(animation.mName.data, std::min<size_t>(animation.mName.length, MAXLEN - 1));
  return IsValidUtf8(name) ? std::string(name) : std::string();
}
}  // namespace

TModelAnimation::TModelAnimation(Model& model, int animationIndex)
    : picture_(model.GetPicture()), modelFile_(model.GetFileName()), model_(&model) {
  const aiScene* scene = model.GetScene();
  if (scene && scene->mAnimations && animationIndex >= 0 &&
      static_cast<unsigned int>(animationIndex) < scene->mNumAnimations && scene->mAnimations[animationIndex]) {
    const aiAnimation& animation = *scene->mAnimations[animationIndex];
    animationIndex_ = animationIndex;
    name_ = NameOf(animation);
    duration_ = animation.mDuration;
    ticksPerSecond_ = animation.mTicksPerSecond;
    texture_ = model.GetRenderTexture();
  }
}

double TModelAnimation::GetTicksPerSecond(double speed) const {
  if (speed > 0) return speed;
  if (ticksPerSecond_ != 0) return ticksPerSecond_;
  return kDefaultTicksPerSecond;
}

int TModelAnimation::GetDurationMs(double speed) const {
  return static_cast<int>(duration_ / GetTicksPerSecond(speed) * 1000.0 + 0.5);
}

void TModelAnimation::Detach() {
  model_ = nullptr;
  picture_ = nullptr;
  texture_ = -1;
}

bool TModelAnimation::IsActive() const { return model_ && model_->IsCurrentAnimation(animationIndex_); }

void TModelAnimation::Activate() {
  if (model_) model_->SetAnimation(animationIndex_);
}

void TModelAnimation::Update(int direction) {
  if (model_) model_->Update(direction);
}

void TModelAnimation::DrawFrame(int timeMs, double ticksPerSecond, int& frame) {
  if (!model_) return;
  model_->Draw(animationIndex_ < 0 ? 0 : timeMs, ticksPerSecond, &frame);
  previousFrame_ = currentFrame_;
  currentFrame_ = frame;
}

TPoint TModelAnimation::GetScreenPosition() const { return model_ ? model_->GetScreenPosition() : TPoint{}; }

TRect TModelAnimation::GetScreenRect(const TRect& pictureRect) const {
  return model_ ? model_->GetScreenRect(pictureRect) : pictureRect;
}

bool TModelAnimation::IsTransparentAt(const TPoint& point, const TRect& pictureRect) const {
  return !model_ || model_->IsTransparentAt(point, pictureRect);
}

// ---- the model's side --------------------------------------------------------

TModelAnimation* Model::CreateAnimationObject(int animationIndex) {
  const int index = HasSceneAnimation(animationIndex) ? animationIndex : -1;
  for (const auto& animation : animations_) {
    if (animation->GetAnimationIndex() == index) {
      animation->AddUse();
      ++useCount_;
      return animation.get();
    }
  }
  animations_.push_back(std::make_unique<TModelAnimation>(*this, animationIndex));
  TModelAnimation* made = animations_.back().get();
  made->AddUse();
  ++useCount_;
  return made;
}

bool Model::ListsAnimationObject(const TModelAnimation* animation) const {
  return std::any_of(animations_.begin(), animations_.end(),
                     [animation](const auto& listed) { return listed.get() == animation; });
}

int Model::ReleaseAnimationObject(TModelAnimation* animation) {
  const auto found = std::find_if(animations_.begin(), animations_.end(),
                                  [animation](const auto& listed) { return listed.get() == animation; });
  if (found == animations_.end()) return useCount_;
  if ((*found)->ReleaseUse() <= 0) animations_.erase(found);
  return --useCount_;
}

std::vector<std::unique_ptr<TModelAnimation>> Model::DetachAnimationObjects() {
  std::vector<std::unique_ptr<TModelAnimation>> held = std::move(animations_);
  animations_.clear();
  for (auto& animation : held) animation->Detach();
  useCount_ = 0;
  return held;
}

void Model::SetAnimation(int animationIndex) {
  currentAnimation_ = animationIndex;
  if (!animator_) return;
  // An index the scene lacks drives no node, so the model shows its own
  // pose, not a pose left over from the animation before (or from the
  // first animation, with which the animator starts while no index has
  // been selected yet). The animator itself does nothing for its current
  // index.
  animator_->SetAnimIndex(HasSceneAnimation(animationIndex) ? animationIndex : -1);
}

bool Model::HasSceneAnimation(int animationIndex) const {
  const aiScene* scene = GetScene();
  return scene && animationIndex >= 0 && static_cast<unsigned int>(animationIndex) < scene->mNumAnimations;
}
