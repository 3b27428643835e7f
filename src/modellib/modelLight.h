// The light a model is shaded with: a direction (stored with y negated, the
// model's own y being mirrored) with an ambient and a diffuse colour.
#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

class TModelLight {
 public:
  TModelLight(float x, float y, float z, const glm::vec4& ambient, const glm::vec4& diffuse);

  // Stores (x, -y, z).
  void SetPosition(float x, float y, float z) { position_ = glm::vec3(x, -y, z); }
  void SetAmbientColor(float red, float green, float blue, float alpha) { ambient_ = {red, green, blue, alpha}; }
  void SetDiffuseColor(float red, float green, float blue, float alpha) { diffuse_ = {red, green, blue, alpha}; }

  // The position as stored, y negated.
  glm::vec3 GetPosition() const { return position_; }
  glm::vec4 GetAmbientColor() const { return ambient_; }
  glm::vec4 GetDiffuseColor() const { return diffuse_; }

 private:
  glm::vec3 position_;
  glm::vec4 ambient_;
  glm::vec4 diffuse_;
};
