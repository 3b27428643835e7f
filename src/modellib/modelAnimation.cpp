// A model animation's own arithmetic; everything that needs the model does
// nothing while there is none.
#include "modellib/modelAnimation.h"

namespace {
constexpr double kDefaultTicksPerSecond = 15.0;
}

double TModelAnimation::GetTicksPerSecond(double speed) const {
  if (speed > 0) return speed;
  if (ticksPerSecond_ != 0) return ticksPerSecond_;
  return kDefaultTicksPerSecond;
}

int TModelAnimation::GetDurationMs(double speed) const {
  return static_cast<int>(duration_ / GetTicksPerSecond(speed) * 1000.0 + 0.5);
}

bool TModelAnimation::IsActive() const { return false; }

void TModelAnimation::Activate() {}

void TModelAnimation::Update(int) {}

void TModelAnimation::DrawFrame(int, double, int&) {}

TPoint TModelAnimation::GetScreenPosition() const { return {}; }

TRect TModelAnimation::GetScreenRect(const TRect& pictureRect) const { return pictureRect; }

bool TModelAnimation::IsTransparentAt(const TPoint&, const TRect&) const { return true; }
