// The model's settings taken from its outfit before each frame: the owner's
// direction and the scale into the model matrix and the shadow quad, the
// camera and light, and toon, outline, shadow and ambient occlusion with the
// programs and targets each needs. Programs and targets are made when a
// setting first asks for them and released when none does, so a model
// without effects costs one program.
#include <assimp/scene.h>

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/vec4.hpp>

#include "baselib/log.h"
#include "graphicslib/gl_client_state.h"
#include "kstables/gameXmlNames.h"
#include "modellib/model.h"
#include "modellib/modelCamera.h"
#include "modellib/modelLight.h"
#include "modellib/shader.h"

namespace {
// 0xBBGGRR as red, green, blue in 0..1 with alpha 1.
glm::vec4 ColourOf(int value) {
  const auto channel = [value](int shift) { return static_cast<float>((value >> shift) & 255) / 255.0f; };
  return {channel(0), channel(8), channel(16), 1.0f};
}

// Outline widths: up to this the contour is thinner the smaller the width;
// above it the contour is dilated.
constexpr int kThinOutlineWidth = 10;
constexpr int kMaxOutlineWidth = 100;
constexpr int kUndilatedWidth = 5;
constexpr float kWidestEdgeThreshold = 0.07f;
constexpr float kMaxOcclusionStrength = 500.0f;
}  // namespace

void Model::Update(int direction) {
  if (!extensionsPresent_) return;
  if (!read_) {
    LOG_MSG("Update error: The model \"%s\" has not yet been read.", fileName_.c_str());
    return;
  }
  // Programs and textures are made below; quads queued before must not see them.
  FlushPendingDraws();
  rotation_ = static_cast<float>(direction + 90);
  scale_ = static_cast<float>(outfit_.GetInt(xmlname::OutfitModelScaleFactor)) / 100.0f;
  if (scale_ < 0) scale_ = 1.0f;
  UpdateMatrices();
  shading_.shadowMode = outfit_.GetInt(xmlname::OutfitModelShadow);
  shading_.shadowVisibility =
      std::fabs(static_cast<float>(outfit_.GetInt(xmlname::OutfitModelShadowVisibility)) / 100.0f);
  if (!UpdateShadowPrograms()) return;
  UpdateCamera();
  UpdateLight();
  UpdateEffects();
}

void Model::UpdateMatrices() {
  const TModelBoundingBox& box = boundingBox_;
  bool boxHolds = true;
  for (int i = 0; i < 3; ++i) {
    extents_[i] = std::sqrt(box.min[i] * box.min[i] + box.max[i] * box.max[i]);
    boxHolds = boxHolds && box.min[i] <= box.max[i];
  }
  const float reach = glm::length(extents_);
  // A scale of 0 or a model without extent has no matrix to draw with: its
  // inverse reach would be infinite and every vertex not a number.
  hasExtent_ = scale_ > 0 && boxHolds && reach > 0 && std::isfinite(1.0f / reach);
  if (!hasExtent_) return;
  const float k = 1.0f / reach;
  // The picture's rows count downwards, so the model is mirrored in y.
  modelMatrix_ = glm::scale(glm::mat4(1.0f), glm::vec3(k, -k, k)) *
                 glm::scale(glm::mat4(1.0f), glm::vec3(scale_)) *
                 glm::rotate(glm::mat4(1.0f), glm::radians(rotation_), glm::vec3(0.0f, 1.0f, 0.0f)) *
                 glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, -0.5f * scale_ * extents_.y, 0.0f));
  const float d = std::min(extents_.x, extents_.z) / (scale_ * 2.0f);
  shadowQuad_ = {-d, 0, -d, 1, d, 0, -d, 1, d, 0, d, 1, -d, 0, d, 1};
}

bool Model::UpdateShadowPrograms() {
  const int mode = shading_.shadowMode;
  if (mode == TModelShading::eBlobShadow) {
    if (!HasProgram(eBlobShadowProgram) && !MakeProgram(eBlobShadowProgram)) return false;
  } else {
    ReleaseProgram(eBlobShadowProgram);
  }
  if (mode == TModelShading::eProjectedShadow) {
    if (!HasProgram(eProjectionShadowProgram) &&
        !(MakeProgram(eProjectionShadowProgram) && MakeProgram(eGeometryOnlyProgram)))
      return false;
  } else {
    ReleaseProgram(eProjectionShadowProgram);
    ReleaseProgram(eGeometryOnlyProgram);
  }
  return true;
}

void Model::WarnOutOfRange(TRangeWarning& warning, int value, int low, int high, const char* message) {
  if (value >= low && value <= high) {
    warning.active = false;
    return;
  }
  // Once per value: the update runs every frame.
  if (warning.active && warning.value == value) return;
  warning = {true, value};
  LOG_WARN("%s", message);
}

void Model::UpdateCamera() {
  const int angle = outfit_.GetInt(xmlname::OutfitCameraAngle);
  const int height = outfit_.GetInt(xmlname::OutfitCameraHeight);
  WarnOutOfRange(angleWarning_, angle, -90, 90,
                 "The value for VOutfitCameraAngle is out of the valid range [-90, 90]. The model might not be "
                 "visible.");
  WarnOutOfRange(heightWarning_, height, -100, 100,
                 "The value for VOutfitCameraHeight is out of the valid range [-100, 100]. The model might not be "
                 "visible.");
  if (!camera_) camera_ = std::make_unique<TModelCamera>(0.0f, static_cast<float>(angle));
  else camera_->SetAngle(static_cast<float>(angle));
  camera_->SetHeight(-static_cast<float>(height) / 100.0f * (scale_ * extents_.y * 0.5f));
  camera_->UpdateView();
  const bool cameraMoved = camera_->TakeChanged();
  // The bounds follow the model matrix too: a turn or a new scale moves
  // the model in the picture as much as the camera does.
  if (cameraMoved ||
      (hasExtent_ && camera_->GetProjectionMatrix() * camera_->GetViewMatrix() * modelMatrix_ != boundsMatrix_))
    ComputeProjectedBounds();
}

void Model::UpdateLight() {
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

bool Model::UpdateEffects() {
  shading_.toon = outfit_.GetBool(xmlname::OutfitModelUseToonShading);
  CreateToonTexture(outfit_.GetInt(xmlname::OutfitModelToonNuances));
  if (shading_.toon) {
    if (!HasProgram(eToonProgram) && !MakeProgram(eToonProgram)) return false;
  } else {
    ReleaseProgram(eToonProgram);
  }

  shading_.outline = outfit_.GetBool(xmlname::OutfitModelShowOutline);
  shading_.contourColour = ColourOf(outfit_.GetInt(xmlname::OutfitModelOutlineColor));
  int width = outfit_.GetInt(xmlname::OutfitModelOutlineWidth);
  if (width <= 0) width = 1;
  if (width > kMaxOutlineWidth) width = kMaxOutlineWidth;
  if (width <= kThinOutlineWidth) {
    shading_.dilationWidth = kUndilatedWidth;
    shading_.edgeThreshold = 2.0f - static_cast<float>(width) * 1.93f / 10.0f;
  } else {
    shading_.dilationWidth = (width - kThinOutlineWidth) / 2 + kUndilatedWidth;
    shading_.edgeThreshold = kWidestEdgeThreshold;
  }
  if (shading_.outline) {
    if (!HasProgram(eEdgeDetectionProgram) &&
        !(MakeProgram(eEdgeDetectionProgram) && MakeProgram(eBlurProgram) && MakeProgram(eDilationProgram)))
      return false;
  } else {
    for (TModelProgram program : {eEdgeDetectionProgram, eBlurProgram, eDilationProgram}) ReleaseProgram(program);
  }

  const float occlusion = static_cast<float>(outfit_.GetInt(xmlname::OutfitModelAmbientOcclusion)) / 100.0f;
  shading_.ambientOcclusion = occlusion > 0;
  shading_.occlusionStrength = occlusion > 1 ? kMaxOcclusionStrength : std::max(occlusion, 0.0f) * kMaxOcclusionStrength;
  if (shading_.ambientOcclusion) {
    if (!HasProgram(eAmbientOcclusionProgram)) {
      if (!(MakeProgram(eAmbientOcclusionProgram) && MakeProgram(eHorizontalBlurProgram) &&
            MakeProgram(eVerticalBlurProgram)))
        return false;
      CreateRandomNormalTexture();
    }
  } else {
    for (TModelProgram program : {eAmbientOcclusionProgram, eHorizontalBlurProgram, eVerticalBlurProgram})
      ReleaseProgram(program);
    ReleaseTarget(randomNormals_);
  }

  const bool screenPasses = shading_.ambientOcclusion || shading_.outline;
  if (screenPasses || shading_.shadowMode == TModelShading::eProjectedShadow) {
    if (!auxiliaryFramebuffer_) MakeAuxiliaryFramebuffer();
  } else {
    ReleaseAuxiliaryFramebuffer();
  }
  if (screenPasses) {
    if ((shading_.ambientOcclusion || shading_.dilationWidth > kUndilatedWidth) && !secondColour_.Exists())
      MakeTarget(secondColour_);
    if (!normalTarget_.Exists()) MakeTarget(normalTarget_);
    if (!HasProgram(eNormalProgram) && !MakeProgram(eNormalProgram)) return false;
  } else {
    ReleaseTarget(secondColour_);
    ReleaseTarget(normalTarget_);
    ReleaseProgram(eNormalProgram);
  }
  return true;
}

void Model::ComputeProjectedBounds() {
  if (!camera_ || !hasExtent_) return;
  const glm::mat4 m = camera_->GetProjectionMatrix() * camera_->GetViewMatrix() * modelMatrix_;
  boundsMatrix_ = m;
  float minX = 1, maxY = 0, maxX = 0, minY = 1;
  for (const auto& buffers : meshBuffers_) {
    if (!buffers) continue;
    const std::vector<float>& positions = buffers->positions;
    for (size_t v = 0; v + 3 < positions.size(); v += 4) {
      const glm::vec4 p = m * glm::vec4(positions[v], positions[v + 1], positions[v + 2], 1.0f);
      // A vertex on the camera's plane projects nowhere.
      if (p.w == 0) continue;
      const float x = (p.x / p.w + 1) * 0.5f, y = (p.y / p.w + 1) * 0.5f;
      minX = std::min(minX, x), maxX = std::max(maxX, x);
      minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
  }
  projectedBounds_ = {minX, maxY, maxX, minY};
}
