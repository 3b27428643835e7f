// Where the model lies in its picture: the projected origin (the anchor the
// game places the picture by), the rectangle the model covers, and hit
// tests against the rendered picture's alpha.
#include <GL/glew.h>

#include <glm/vec4.hpp>

#include "modellib/framebufferProcs.h"
#include "modellib/model.h"
#include "modellib/modelCamera.h"
#include "modellib/modelGLState.h"

namespace {
// Added on each side of the rectangle the model covers.
constexpr int kScreenRectMargin = 25;
constexpr double kSide = Model::kPictureSide;

// The origin in picture coordinates 0..1, rows from the top; false when the
// model has no camera or matrix yet.
bool ProjectOrigin(const TModelCamera* camera, bool hasExtent, const glm::mat4& model, float& x, float& y) {
  if (!camera || !hasExtent) return false;
  const glm::vec4 clip = camera->GetProjectionMatrix() * camera->GetViewMatrix() * model * glm::vec4(0, 0, 0, 1);
  if (clip.w == 0) return false;
  x = (clip.x / clip.w + 1.0f) * 0.5f;
  y = (clip.y / clip.w + 1.0f) * 0.5f;
  return true;
}

// One axis of the screen rectangle: the covered span plus margins, kept
// only when it lies within the given one.
void Narrow(int& start, int& length, float low, float high) {
  const int newLength = static_cast<int>(length * (high - low) + 0.5f) + 2 * kScreenRectMargin;
  const int newStart = start + static_cast<int>(low * length) - kScreenRectMargin;
  if (newStart >= start && newStart <= start + length && newLength <= Model::kPictureSide &&
      newStart + newLength <= start + length) {
    start = newStart;
    length = newLength;
  }
}
}  // namespace

TPoint Model::GetScreenPosition() const {
  float x = 0, y = 0;
  if (!ProjectOrigin(camera_.get(), hasExtent_, modelMatrix_, x, y)) return {};
  return {static_cast<int>(x * kSide), static_cast<int>(y * kSide)};
}

TRect Model::GetScreenRect(const TRect& rect) const {
  TRect narrowed = rect;
  if (!camera_ || !hasExtent_) return narrowed;
  const auto& [minX, maxY, maxX, minY] = projectedBounds_;
  // The bounds count rows from the picture's top, as the picture is drawn.
  Narrow(narrowed.x, narrowed.width, minX, maxX);
  Narrow(narrowed.y, narrowed.height, minY, maxY);
  return narrowed;
}

bool Model::IsTransparentAt(const TPoint& point, const TRect& rect) const {
  if (!extensionsPresent_ || !read_ || !resolveFramebuffer_ || rect.width <= 0 || rect.height <= 0) return true;
  const int column = static_cast<int>((point.x - rect.x) / (rect.width / kSide) + 0.5);
  const int row = static_cast<int>((point.y - rect.y) / (rect.height / kSide) + 0.5);
  // Outside the picture there is nothing to hit (and nothing to read).
  if (column < 0 || row < 0 || column >= kPictureSide || row >= kPictureSide) return true;
  float alpha = 0.0f;
  {
    TSavedFramebuffers saved;
    GetFramebufferProcs().bindFramebuffer(GL_READ_FRAMEBUFFER_EXT, resolveFramebuffer_);
    glReadPixels(column, row, 1, 1, GL_ALPHA, GL_FLOAT, &alpha);
  }
  return alpha == 0.0f;
}
