// The model camera's projection and look-at view.
#include "modellib/modelCamera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace {
// The camera never stands straight above or below the model: the look-at
// matrix has no defined roll there.
constexpr float kSteepestAngle = 89.0f;
constexpr float kDistance = 2.0f;
}  // namespace

TModelCamera::TModelCamera(float height, float angle)
    : projection_(glm::perspective(glm::radians(45.0f), 1.0f, 1.0f, 3.0f)), height_(height), angle_(angle) {}

void TModelCamera::SetAngle(float angle) {
  if (angle != angle_) angleChanged_ = true;
  angle_ = angle;
}

void TModelCamera::SetHeight(float height) {
  if (height != height_) heightChanged_ = true;
  height_ = height;
}

bool TModelCamera::TakeChanged() {
  const bool changed = angleChanged_ || heightChanged_;
  angleChanged_ = heightChanged_ = false;
  return changed;
}

void TModelCamera::UpdateView() {
  float angle = angle_;
  if (angle >= 90.0f) angle = kSteepestAngle;
  else if (angle <= -90.0f) angle = -kSteepestAngle;
  const float radians = -angle * 3.1415927f / 180.0f;
  eye_ = glm::vec3(0.0f, height_ + kDistance * std::sin(radians), kDistance * std::cos(radians));
  view_ = glm::lookAt(eye_, glm::vec3(0.0f, height_, 0.0f), up_);
}
