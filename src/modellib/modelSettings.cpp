// The model's settings taken from its outfit before each frame: so far the
// owner's direction, the scale, and the camera and light.
#include <assimp/scene.h>

#include <cmath>

#include <glm/vec4.hpp>

#include "baselib/log.h"
#include "kstables/gameXmlNames.h"
#include "modellib/model.h"
#include "modellib/modelCamera.h"
#include "modellib/modelLight.h"

namespace {
// 0xBBGGRR as red, green, blue in 0..1 with alpha 1.
glm::vec4 ColourOf(int value) {
  const auto channel = [value](int shift) { return static_cast<float>((value >> shift) & 255) / 255.0f; };
  return {channel(0), channel(8), channel(16), 1.0f};
}
}  // namespace

void Model::Update(int direction) {
  if (!extensionsPresent_) return;
  if (!read_) {
    LOG_MSG("Update error: The model \"%s\" has not yet been read.", fileName_.c_str());
    return;
  }
  rotation_ = static_cast<float>(direction + 90);
  scale_ = static_cast<float>(outfit_.GetInt(xmlname::OutfitModelScaleFactor)) / 100.0f;
  if (scale_ < 0) scale_ = 1.0f;
  // The model's height, from the lowest and highest vertex.
  const float extentY = std::sqrt(boundingBox_.min[1] * boundingBox_.min[1] + boundingBox_.max[1] * boundingBox_.max[1]);

  const int angle = outfit_.GetInt(xmlname::OutfitCameraAngle);
  const int height = outfit_.GetInt(xmlname::OutfitCameraHeight);
  if (angle < -90 || angle > 90)
    LOG_WARN("The value for VOutfitCameraAngle is out of the valid range [-90, 90]. The model might not be visible.");
  if (height < -100 || height > 100)
    LOG_WARN("The value for VOutfitCameraHeight is out of the valid range [-100, 100]. The model might not be "
             "visible.");
  if (!camera_) camera_ = std::make_unique<TModelCamera>(0.0f, static_cast<float>(angle));
  else camera_->SetAngle(static_cast<float>(angle));
  camera_->SetHeight(-static_cast<float>(height) / 100.0f * (scale_ * extentY * 0.5f));
  camera_->UpdateView();

  const float x = outfit_.GetFloat(xmlname::OutfitLightPosX), y = outfit_.GetFloat(xmlname::OutfitLightPosY);
  const float z = outfit_.GetFloat(xmlname::OutfitLightPosZ);
  const glm::vec4 diffuse = ColourOf(outfit_.GetInt(xmlname::OutfitLightColor));
  const glm::vec4 ambient = ColourOf(outfit_.GetInt(xmlname::OutfitAmbientLightColor));
  if (!light_) {
    light_ = std::make_unique<TModelLight>(x, y, z, ambient, diffuse);
  } else {
    light_->SetPosition(x, y, z);
    light_->SetDiffuseColor(diffuse.r, diffuse.g, diffuse.b, diffuse.a);
    light_->SetAmbientColor(ambient.r, ambient.g, ambient.b, ambient.a);
  }
}
