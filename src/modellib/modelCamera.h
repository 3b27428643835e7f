// The camera a model is rendered with: a fixed perspective (45 degrees,
// square, near 1, far 3) looking from distance 2 at a point on the model's
// vertical axis. The outfit's angle lifts or lowers the camera on its circle
// round that point, its height moves the point up and down. Changes are
// flagged so the model recomputes its projected bounds only when needed.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

class TModelCamera {
 public:
  TModelCamera(float height, float angle);

  // Each setter flags a change only when the value differs.
  void SetAngle(float angle);
  void SetHeight(float height);
  // Whether the angle or the height changed since the last call.
  bool TakeChanged();
  // Recomputes the eye and the view matrix from the angle and the height.
  void UpdateView();

  glm::mat4 GetViewMatrix() const { return view_; }
  glm::mat4 GetProjectionMatrix() const { return projection_; }
  float GetHeight() const { return height_; }
  float GetAngle() const { return angle_; }
  glm::vec3 GetEye() const { return eye_; }

 private:
  glm::vec3 eye_{0.0f, 0.0f, 0.0f};
  glm::vec3 up_{0.0f, 1.0f, 0.0f};
  glm::mat4 projection_;
  glm::mat4 view_{1.0f};
  float height_;
  float angle_;
  bool heightChanged_ = true;
  bool angleChanged_ = true;
};
