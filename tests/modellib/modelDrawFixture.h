// Test helper: models read from glTFs the tests generate (a red cube with a
// green marker on its top, a sphere, a box standing off its origin, a
// skinned model with an animation, a spinning box, the skinned model with
// an animation that starts away from its own pose), loaded from a game
// container with an outfit whose effects are all off, and the rendered
// picture read back.
#pragma once

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "datastruct/objecthandle.h"
#include "graphicslib/gl_client_state.h"
#include "graphicslib/picture_container.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"
#include "modelFiles.h"
#include "modelGLFixture.h"
#include "modellib/model.h"

// The model's picture as RGBA bytes, rows from the top (as the game draws it).
struct TModelPixels {
  std::vector<uint8_t> rgba;
  static constexpr int kSide = Model::kPictureSide;

  const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * kSide + x) * 4]; }
  int Alpha(int x, int y) const { return At(x, y)[3]; }
  // Pixels where the test's condition on (red, green, blue, alpha) holds.
  template <typename TTest>
  int Count(TTest test) const {
    int count = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) count += test(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]) ? 1 : 0;
    return count;
  }
  // The smallest rectangle holding every pixel where the test holds.
  template <typename TTest>
  TRect Bounds(TTest test) const {
    int minX = kSide, minY = kSide, maxX = -1, maxY = -1;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const uint8_t* p = At(x, y);
        if (!test(p[0], p[1], p[2], p[3])) continue;
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
    return maxX < 0 ? TRect{} : TRect{minX, minY, maxX - minX + 1, maxY - minY + 1};
  }
  // Covered (not fully transparent) pixels outside the rectangle.
  int CoveredOutside(const TRect& rect) const {
    int count = 0;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x)
        if (Alpha(x, y) > 0 && !(x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height))
          ++count;
    return count;
  }
  int Differences(const TModelPixels& other) const {
    int count = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) count += std::equal(&rgba[i], &rgba[i] + 4, &other.rgba[i]) ? 0 : 1;
    return count;
  }
};

inline bool IsRed(int r, int g, int b, int a) { return a > 0 && r > 40 && g < r / 4 && b < r / 4; }
inline bool IsGreen(int r, int g, int b, int a) { return a > 0 && g > 40 && r < g / 4 && b < g / 4; }
inline bool IsBlue(int r, int g, int b, int a) { return a > 0 && b > 40 && r < b / 2 && g < b / 2; }
inline bool IsOpaque(int, int, int, int a) { return a == 255; }
inline bool IsCovered(int, int, int, int a) { return a > 0; }

class TModelDrawTest : public TModelGLTest {
 protected:
  enum TFile { eCube, eSphere, eOffsetBox, eSkinned, eSpinning, eRaisedWave };

  void SetUp() override {
    TModelGLTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    using modelfiles::Box;
    container_ = std::make_unique<TPictureContainer>(std::vector<TPictureEntry>{
        {"cube.gltf", modelfiles::Bytes(modelfiles::StaticGltf(
                          {Box({-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f}, {1, 0, 0, 1}),
                           Box({-0.15f, 1, -0.15f}, {0.15f, 1.2f, 0.15f}, {0, 1, 0, 1})}))},
        {"sphere.gltf",
         modelfiles::Bytes(modelfiles::StaticGltf({modelfiles::Sphere({0, 0.5f, 0}, 0.5f, 24, 48, {1, 0, 0, 1})}))},
        {"offset.gltf",
         modelfiles::Bytes(modelfiles::StaticGltf({Box({0, 0, -0.25f}, {1.5f, 0.5f, 0.25f}, {1, 0, 0, 1})}))},
        {"skinned.gltf", modelfiles::Bytes(modelfiles::SkinnedGltf())},
        {"spinning.gltf", modelfiles::Bytes(modelfiles::SpinningGltf(
                              Box({-0.4f, 0, -0.1f}, {0.4f, 1, 0.1f}, {1, 0, 0, 1}), 2.0f, 0.3f))},
        {"raised.gltf", modelfiles::Bytes(modelfiles::SkinnedGltf(true, 3))},
    });
    outfit_ = game_.CreateObject(eOutfits, TObjectHandle(), -1);
    EffectsOff();
  }
  void TearDown() override {
    container_.reset();
    TModelGLTest::TearDown();
  }

  // A plain look: no shadow, toon, outline or occlusion; an ambient of 32
  // and a diffuse light of 128 from the camera's side, so a face turned to
  // the camera shows its colour at 160 / 255.
  void EffectsOff() {
    using namespace xmlname;
    outfit_.SetInt(OutfitModelShadow, 0, 0);
    outfit_.SetInt(OutfitModelAmbientOcclusion, 0, 0);
    outfit_.SetBool(OutfitModelUseToonShading, false, 0);
    outfit_.SetBool(OutfitModelShowOutline, false, 0);
    outfit_.SetInt(OutfitAmbientLightColor, 0x202020, 0);
    outfit_.SetInt(OutfitLightColor, 0x808080, 0);
    outfit_.SetFloat(OutfitLightPosX, 0.0f, 0);
    outfit_.SetFloat(OutfitLightPosY, 0.0f, 0);
    outfit_.SetFloat(OutfitLightPosZ, 1.0f, 0);
  }
  void Set(int field, int value) { outfit_.SetInt(field, value, 0); }

  const std::string& Entry(TFile file) const { return container_->Name(file); }
  std::unique_ptr<Model> Read(TFile file) {
    auto model = std::make_unique<Model>();
    EXPECT_TRUE(model->Load(Entry(file), outfit_));
    EXPECT_TRUE(model->Read());
    return model;
  }
  // Takes the outfit's settings over and draws the frame at the time, at
  // the glTF importer's 1000 ticks per second.
  static TModelPixels Render(Model& model, int direction = 0, int timeMs = 0) {
    model.Update(direction);
    model.Draw(timeMs, kGltfTicksPerSecond, nullptr);
    return PictureOf(model);
  }
  static constexpr double kGltfTicksPerSecond = 1000.0;
  static TModelPixels PictureOf(const Model& model) {
    TModelPixels pixels;
    pixels.rgba.resize(static_cast<size_t>(TModelPixels::kSide) * TModelPixels::kSide * 4);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(model.GetRenderTexture()));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.rgba.data());
    ForgetBoundTexture();
    return pixels;
  }

  TKestrovaneGame game_;
  TObjectHandle outfit_;
  std::unique_ptr<TPictureContainer> container_;
};
