// The outfit's settings as a model takes them over each frame: scale and
// extent, outline widths, occlusion strengths and shadow visibility; the
// programs and targets made and released as the settings change; the toon
// ramp; range warnings once per value; the bounds following the model's
// turn; and the noise texture made without touching the C library's
// random generator.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstdlib>

#include "modelDrawFixture.h"
#include "modellib/shader.h"
#include "testsupport/log_capture.h"

namespace {

using namespace xmlname;

// Adds two helpers for the toon ramp texture. ToonRamp reads back what the model uploaded, and
// Ramp builds the levels a given nuance count should produce.
class ModelSettingsTest : public TModelDrawTest {
 protected:
  // The toon ramp's 128 levels (the red of each texel).
  static std::vector<float> ToonRamp(const ::Model& model) {
    // The texture is read as 128 texels of three floats each. glGetTexImage writes the whole
    // level, so the buffer must hold 128 * 3 floats.
    std::vector<float> rgb(128 * 3);
    // The 1D binding is reset to 0 after the read, so the helper leaves no texture bound for the
    // steps that follow.
    glBindTexture(GL_TEXTURE_1D, model.GetToonTexture());
    glGetTexImage(GL_TEXTURE_1D, 0, GL_RGB, GL_FLOAT, rgb.data());
    glBindTexture(GL_TEXTURE_1D, 0);
    std::vector<float> levels;
    // Only the red of each texel is kept, stepping over green and blue.
    for (size_t i = 0; i < rgb.size(); i += 3) levels.push_back(rgb[i]);
    return levels;
  }
  // n levels of `span` texels each from 0 to 1, then white.
  static std::vector<float> Ramp(int n, int span) {
    // Texels past n * span keep 1, the white tail. With n = 0 the whole ramp is white, which is
    // what the out-of-range rows expect.
    std::vector<float> levels(128, 1.0f);
    // For example, Ramp(3, 21) sets texels 0-20 to 0, texels 21-41 to 0.5 and texels 42-62 to 1,
    // while texels 63-127 stay 1.
    for (int i = 0; i < n; ++i)
      for (int t = i * span; t < (i + 1) * span; ++t) levels[t] = static_cast<float>(i) / static_cast<float>(n - 1);
    return levels;
  }
};

// Each row changes one outfit field from a fixed baseline (scale 100, outline 5, shadow visibility
// 50, effects off) and checks every shading value after one Update. Row's member defaults are what
// that baseline gives, so a row names only what differs.
TEST_F(ModelSettingsTest, ScaleOutlineOcclusionAndShadowValues) {
  struct Row {
    int field, value;
    float scale = 1;
    bool extent = true;
    int dilation = 5;
    float threshold = 1.035f;
    bool occlusion = false;
    float strength = 0;
    float visibility = 0.5f;
  };
  // The rows show the following. Scale -50 reads as 1, 0 gives scale 0 and no extent, and 250
  // gives 2.5. Outline widths up to 1 share threshold 1.807 and widths from 10 on share 0.07.
  // Dilation stays 5 through width 11 and stops at 50 from width 100. Occlusion 20 and 150 give
  // strengths 100 and 500, and -10 turns occlusion off. Shadow visibility -40 reads as 0.4.
  const std::vector<Row> rows = {
      {OutfitModelScaleFactor, -50, 1.0f},
      {OutfitModelScaleFactor, 0, 0.0f, false},
      {OutfitModelScaleFactor, 250, 2.5f},
      {OutfitModelOutlineWidth, 0, 1, true, 5, 1.807f},
      {OutfitModelOutlineWidth, 1, 1, true, 5, 1.807f},
      {OutfitModelOutlineWidth, 10, 1, true, 5, 0.07f},
      {OutfitModelOutlineWidth, 11, 1, true, 5, 0.07f},
      {OutfitModelOutlineWidth, 12, 1, true, 6, 0.07f},
      {OutfitModelOutlineWidth, 13, 1, true, 6, 0.07f},
      {OutfitModelOutlineWidth, 100, 1, true, 50, 0.07f},
      {OutfitModelOutlineWidth, 250, 1, true, 50, 0.07f},
      {OutfitModelAmbientOcclusion, 20, 1, true, 5, 1.035f, true, 100},
      {OutfitModelAmbientOcclusion, 150, 1, true, 5, 1.035f, true, 500},
      {OutfitModelAmbientOcclusion, -10, 1, true, 5, 1.035f, false, 0},
      {OutfitModelShadowVisibility, -40, 1, true, 5, 1.035f, false, 0, 0.4f},
  };
  auto cube = Read(eCube);
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.field) + " = " + std::to_string(row.value));
    // The baseline is restored before every row, so no row inherits the field the previous row
    // changed.
    EffectsOff();
    Set(OutfitModelScaleFactor, 100);
    Set(OutfitModelOutlineWidth, 5);
    Set(OutfitModelShadowVisibility, 50);
    Set(row.field, row.value);
    // Update takes the outfit's current values over into the model before the getters below are
    // read.
    cube->Update(0);
    const TModelShading& shading = cube->GetShading();
    EXPECT_FLOAT_EQ(cube->GetScale(), row.scale);
    EXPECT_EQ(cube->HasExtent(), row.extent);
    EXPECT_EQ(shading.dilationWidth, row.dilation);
    EXPECT_NEAR(shading.edgeThreshold, row.threshold, 1e-5);
    EXPECT_EQ(shading.ambientOcclusion, row.occlusion);
    EXPECT_NEAR(shading.occlusionStrength, row.strength, 1e-3);
    EXPECT_FLOAT_EQ(shading.shadowVisibility, row.visibility);
  }
}

// Walks one model through a sequence of setting changes. After each Update it checks that exactly
// the programs and render targets the combination needs exist, and that they go away again when
// the setting is turned off.
TEST_F(ModelSettingsTest, ProgramsAndTargetsFollowTheSettings) {
  auto cube = Read(eCube);
  // Lists the programs the model has made in enum order, so every expected vector is written in
  // that order.
  const auto programs = [&] {
    std::vector<int> made;
    for (int p = 0; p < eModelProgramCount; ++p)
      if (cube->GetProgram(static_cast<TModelProgram>(p))) made.push_back(p);
    return made;
  };
  cube->Update(0);
  EXPECT_EQ(programs(), (std::vector<int>{eDiffuseProgram})) << "a model without effects costs one program";
  EXPECT_EQ(cube->GetAuxiliaryFramebuffer(), 0u);

  // Shadow mode 1 together with toon shading adds the toon and blob shadow programs.
  outfit_.SetBool(OutfitModelUseToonShading, true, 0);
  Set(OutfitModelShadow, 1);
  cube->Update(0);
  EXPECT_EQ(programs(), (std::vector<int>{eDiffuseProgram, eToonProgram, eBlobShadowProgram}));

  // Shadow mode 2 replaces the blob program with the projection and geometry-only programs. It
  // needs the auxiliary framebuffer with its colour and depth targets, but not the normal target.
  Set(OutfitModelShadow, 2);
  cube->Update(0);
  EXPECT_EQ(programs(), (std::vector<int>{eDiffuseProgram, eToonProgram, eProjectionShadowProgram, eGeometryOnlyProgram}));
  EXPECT_NE(cube->GetAuxiliaryFramebuffer(), 0u);
  EXPECT_TRUE(cube->GetAuxiliaryColour().Exists());
  EXPECT_TRUE(cube->GetAuxiliaryDepth().Exists());
  EXPECT_FALSE(cube->GetNormalTarget().Exists());

  // With both settings off, the extra programs and the auxiliary targets are released, leaving
  // only the diffuse program.
  Set(OutfitModelShadow, 0);
  outfit_.SetBool(OutfitModelUseToonShading, false, 0);
  cube->Update(0);
  EXPECT_EQ(programs(), (std::vector<int>{eDiffuseProgram}));
  EXPECT_EQ(cube->GetAuxiliaryFramebuffer(), 0u);
  EXPECT_FALSE(cube->GetAuxiliaryColour().Exists());

  // Occlusion first, then a wide outline: the second colour texture is kept.
  Set(OutfitModelAmbientOcclusion, 50);
  cube->Update(0);
  EXPECT_TRUE(cube->GetRandomNormals().Exists());
  EXPECT_TRUE(cube->GetNormalTarget().Exists());
  ASSERT_TRUE(cube->GetSecondColour().Exists());
  // The texture name is remembered so that, after the outline is turned on, the check can compare
  // names rather than only existence.
  const int second = cube->GetSecondColour().texture;
  outfit_.SetBool(OutfitModelShowOutline, true, 0);
  Set(OutfitModelOutlineWidth, 12);
  cube->Update(0);
  EXPECT_EQ(cube->GetSecondColour().texture, second);
  EXPECT_EQ(programs(), (std::vector<int>{eDiffuseProgram, eNormalProgram, eEdgeDetectionProgram, eBlurProgram,
                                          eHorizontalBlurProgram, eVerticalBlurProgram, eDilationProgram,
                                          eAmbientOcclusionProgram}));

  // With occlusion and outline both off, the random normals, the second colour and the normal
  // target all go. No GL error may be left behind by making and releasing them.
  Set(OutfitModelAmbientOcclusion, 0);
  outfit_.SetBool(OutfitModelShowOutline, false, 0);
  cube->Update(0);
  EXPECT_EQ(programs(), (std::vector<int>{eDiffuseProgram}));
  EXPECT_FALSE(cube->GetRandomNormals().Exists());
  EXPECT_FALSE(cube->GetSecondColour().Exists());
  EXPECT_FALSE(cube->GetNormalTarget().Exists());
  EXPECT_FALSE(gfx_->CheckLastError());
}

// The span of each level is 64 / n rounded down. Three nuances take 21 texels each, 63 in all, so
// texels 63-127 are white. Counts of -1, 65 and 1 give an all-white ramp.
TEST_F(ModelSettingsTest, ToonRampHasOneLevelPerNuance) {
  struct Row {
    int nuances;
    std::vector<float> ramp;
  };
  const std::vector<Row> rows = {
      {3, Ramp(3, 21)},
      {4, Ramp(4, 16)},
      {64, Ramp(64, 1)},
      {-1, Ramp(0, 0)},
      {65, Ramp(0, 0)},
      {1, Ramp(0, 0)},  // one level is full light
  };
  auto cube = Read(eCube);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.nuances);
    Set(OutfitModelToonNuances, row.nuances);
    cube->Update(0);
    // The shading reports the value as it was set, even when it is out of range; only the ramp
    // falls back to white.
    EXPECT_EQ(cube->GetShading().toonNuances, row.nuances);
    const std::vector<float> ramp = ToonRamp(*cube);
    // A tolerance of one 8-bit step is used, so a level such as 0.5 passes whether it reads back
    // as 127/255 or 128/255.
    for (size_t t = 0; t < ramp.size(); ++t) ASSERT_NEAR(ramp[t], row.ramp[t], 1.0 / 255) << "texel " << t;  // stored in 8 bits
  }
}

// The rows run in sequence on one model, so each row depends on what the previous row left. A
// warning is expected only for an out-of-range value that differs from the previous row's value
// for that setting.
TEST_F(ModelSettingsTest, OutOfRangeCameraValuesWarnOncePerValue) {
  const std::string angle =
      "The value for VOutfitCameraAngle is out of the valid range [-90, 90]. The model might not be visible.";
  const std::string height =
      "The value for VOutfitCameraHeight is out of the valid range [-100, 100]. The model might not be visible.";
  struct Row {
    int angle, height;
    int angleWarnings, heightWarnings;
  };
  const std::vector<Row> rows = {
      {120, 0, 1, 0},    // a new value out of range
      {120, 0, 0, 0},    // the same again, frame after frame
      {130, 150, 1, 1},  // another one
      {0, 150, 0, 0},
      {120, -101, 1, 1},  // out again after being in range
  };
  auto cube = Read(eCube);
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.angle) + ", " + std::to_string(row.height));
    Set(OutfitCameraAngle, row.angle);
    Set(OutfitCameraHeight, row.height);
    TLogCapture log;
    // Two Updates fall within one capture. A warning repeated every frame would therefore count 2
    // where the row expects 1.
    cube->Update(0);
    cube->Update(0);
    EXPECT_EQ(log.Count(LOG_WARNING, angle), static_cast<size_t>(row.angleWarnings));
    EXPECT_EQ(log.Count(LOG_WARNING, height), static_cast<size_t>(row.heightWarnings));
  }
}

// The offset box sits to one side of its origin. Turning it -90 and then 90 moves it from the
// right of the picture's centre 0.5 to the left.
TEST_F(ModelSettingsTest, ProjectedBoundsFollowTheModelsTurn) {
  auto box = Read(eOffsetBox);
  box->Update(-90);
  const auto right = box->GetProjectedBounds();
  box->Update(90);
  const auto left = box->GetProjectedBounds();
  // Minimum x, maximum y, maximum x, minimum y: the box swaps sides.
  EXPECT_GT(right[2], 0.6f);
  EXPECT_LT(left[0], 0.4f);
  // The two extents, measured from the centre 0.5, must match within 0.02: the turn mirrors the
  // box about the middle.
  EXPECT_NEAR(right[2] - 0.5f, 0.5f - left[0], 0.02f);
  // The minimum y lies below the maximum y, so the bounds are not flat.
  EXPECT_LT(right[3], right[1]);
}

TEST_F(ModelSettingsTest, NoiseTextureLeavesTheCLibraryGeneratorAlone) {
  // The generator is seeded, two values are recorded, and it is seeded again. If making the noise
  // texture drew from rand, the value read afterwards would not be the recorded second one.
  std::srand(1234);
  const int first = std::rand(), second = std::rand();
  std::srand(1234);
  EXPECT_EQ(std::rand(), first);
  // Occlusion is set before Read, so the random normals are made during the read itself, with no
  // Update.
  Set(OutfitModelAmbientOcclusion, 100);
  auto cube = Read(eCube);
  ASSERT_TRUE(cube->GetRandomNormals().Exists());
  EXPECT_EQ(std::rand(), second) << "the sequence goes on where it was";
}

// A model that was never read only logs a message for Update and for Draw, and its toon texture
// name stays 0.
TEST_F(ModelSettingsTest, UnreadModelIsLeftAlone) {
  ::Model unread;
  // CheckForExtensions runs first, so the read is the only step the model lacks.
  unread.CheckForExtensions();
  TLogCapture log;
  unread.Update(0);
  unread.Draw(0, 0, nullptr);
  EXPECT_TRUE(log.Has(LOG_MESSAGE, "Update error: The model \"\" has not yet been read."));
  EXPECT_TRUE(log.Has(LOG_MESSAGE, "Draw error: The model \"\" has not yet been read."));
  EXPECT_EQ(unread.GetToonTexture(), 0u);
}

}  // namespace
