// The rendering passes in a real (Xvfb, Mesa) context, pictures read back:
// a lit cube right way up on a transparent background, toon shades, the
// outline around the contour, blob and projected shadows, a pose that moves
// with time, a model without extent, all effects at once, and the game's
// OpenGL state (and a sprite drawn afterwards) after a model pass.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <array>
#include <map>

#include "graphicslib/picture.h"
#include "modelDrawFixture.h"
#include "testsupport/log_capture.h"

namespace {

using namespace xmlname;

// The colours that each cover at least half a percent of the opaque pixels:
// the shades a viewer sees, without the blends at triangle edges.
int CountShades(const TModelPixels& picture, uint32_t* mostCommon = nullptr) {
  std::map<uint32_t, int> shades;
  int opaque = 0;
  for (size_t i = 0; i < picture.rgba.size(); i += 4) {
    if (picture.rgba[i + 3] != 255) continue;
    ++opaque;
    ++shades[picture.rgba[i] | (picture.rgba[i + 1] << 8) | (picture.rgba[i + 2] << 16)];
  }
  int significant = 0, best = 0;
  for (const auto& [colour, count] : shades) {
    if (count * 200 >= opaque) ++significant;
    if (count > best && mostCommon) best = count, *mostCommon = colour;
  }
  return significant;
}

class ModelDrawTest : public TModelDrawTest {};

TEST_F(ModelDrawTest, RedCubeFacingTheCameraRendersRightWayUpOnATransparentBackground) {
  TLogCapture log;
  auto cube = Read(eCube);
  cube->Update(0);
  int frame = 7;
  cube->Draw(0, 0, &frame);
  EXPECT_EQ(frame, 7) << "a model without animations leaves the frame value alone";
  const TModelPixels picture = PictureOf(*cube);

  const TRect red = picture.Bounds(IsRed), green = picture.Bounds(IsGreen);
  ASSERT_GT(red.width, 200);
  ASSERT_GT(green.width, 50);
  // Ambient 32 and diffuse 128 on a face turned to the light.
  const uint8_t* centre = picture.At(red.x + red.width / 2, red.y + red.height / 2);
  EXPECT_NEAR(centre[0], 160, 4);
  EXPECT_NEAR(centre[1], 0, 4);
  EXPECT_NEAR(centre[2], 0, 4);
  EXPECT_EQ(centre[3], 255);
  // The marker stands on the cube's top: above it in the picture, centred.
  EXPECT_LE(green.y + green.height, red.y + 1);
  EXPECT_NEAR(green.x + green.width / 2, red.x + red.width / 2, 2);
  // Nothing but the model covers the picture.
  const TRect model{red.x - 1, green.y - 1, red.width + 2, red.y + red.height - green.y + 2};
  EXPECT_EQ(picture.CoveredOutside(model), 0);
  EXPECT_EQ(picture.Alpha(0, 0), 0);
  EXPECT_FALSE(gfx_->CheckLastError());
  EXPECT_EQ(log.Count(LOG_WARNING), 0u);
}

TEST_F(ModelDrawTest, ToonShadingShowsNoMoreShadesThanItsNuances) {
  struct Row {
    bool toon;
    int nuances;
    int fewest, most;
  };
  outfit_.SetFloat(OutfitLightPosX, 1.0f, 0);
  outfit_.SetFloat(OutfitLightPosY, 1.0f, 0);
  auto sphere = Read(eSphere);
  for (const Row& row : std::vector<Row>{{false, 3, 10, 1000}, {true, 3, 2, 3}, {true, 1, 1, 1}}) {
    SCOPED_TRACE(std::to_string(row.toon) + " " + std::to_string(row.nuances));
    outfit_.SetBool(OutfitModelUseToonShading, row.toon, 0);
    Set(OutfitModelToonNuances, row.nuances);
    uint32_t mostCommon = 0;
    const int shades = CountShades(Render(*sphere), &mostCommon);
    EXPECT_GE(shades, row.fewest);
    EXPECT_LE(shades, row.most);
    // One level is full light: ambient and diffuse added.
    if (row.nuances == 1) EXPECT_TRUE(IsNearColour(mostCommon, 0x0000A0, 2)) << std::hex << mostCommon;
  }
}

TEST_F(ModelDrawTest, OutlineColourLiesAroundTheContour) {
  struct Row {
    bool show;
    int width;
    int nearest, farthest;  // reach of the contour beyond the cube's side, in pixels
  };
  Set(OutfitModelOutlineColor, 0xFF0000);  // blue
  auto cube = Read(eCube);
  for (const Row& row : std::vector<Row>{{false, 5, 0, 0}, {true, 5, 1, 4}, {true, 20, 6, 14}}) {
    SCOPED_TRACE(row.width);
    outfit_.SetBool(OutfitModelShowOutline, row.show, 0);
    Set(OutfitModelOutlineWidth, row.width);
    const TModelPixels picture = Render(*cube);
    const TRect red = picture.Bounds(IsRed), blue = picture.Bounds(IsBlue);
    if (!row.show) {
      EXPECT_EQ(picture.Count(IsBlue), 0);
      continue;
    }
    // On all four sides of the cube.
    for (int reach : {red.x - blue.x, blue.x + blue.width - red.x - red.width, blue.y + blue.height - red.y - red.height}) {
      EXPECT_GE(reach, row.nearest);
      EXPECT_LE(reach, row.farthest);
    }
    EXPECT_LT(blue.y, red.y) << "around the marker on top too";
    EXPECT_GT(picture.Count(IsBlue), 2 * (red.width + red.height));
  }
}

TEST_F(ModelDrawTest, ShadowsAreBlackAndNoDarkerThanTheirVisibility) {
  struct Row {
    int mode;
    bool shows;
  };
  Set(OutfitCameraAngle, 30);  // looking down on the ground around the feet
  Set(OutfitModelShadowVisibility, -60);  // the sign is dropped
  auto sphere = Read(eSphere);
  for (const Row& row : std::vector<Row>{{0, false}, {1, true}, {2, true}, {3, false}}) {
    SCOPED_TRACE(row.mode);
    Set(OutfitModelShadow, row.mode);
    const TModelPixels picture = Render(*sphere);
    const auto isShadow = [](int r, int g, int b, int a) { return a > 0 && r <= 2 && g <= 2 && b <= 2; };
    const int shadow = picture.Count(isShadow);
    EXPECT_EQ(shadow > 100, row.shows) << shadow;
    EXPECT_EQ(picture.Count([&](int r, int g, int b, int a) { return isShadow(r, g, b, a) && a > 153; }), 0);
    // Shadows lie under the model.
    if (row.shows) EXPECT_GT(picture.Bounds(isShadow).y, picture.Bounds(IsRed).y + picture.Bounds(IsRed).height / 2);
  }
  EXPECT_FALSE(gfx_->CheckLastError());
}

TEST_F(ModelDrawTest, AnimatedModelMovesWithTime) {
  auto skinned = Read(eSkinned);
  // Turned so that its flat quad and triangle face the camera.
  const TModelPixels start = Render(*skinned, -90, 0);
  const TModelPixels half = Render(*skinned, -90, 500);
  EXPECT_GT(start.Count(IsCovered), 1000);
  EXPECT_GT(start.Differences(half), 500);
}

TEST_F(ModelDrawTest, ModelWithoutExtentLeavesThePictureEmpty) {
  TLogCapture log;
  auto cube = Read(eCube);
  EXPECT_GT(Render(*cube).Count(IsCovered), 1000);
  Set(OutfitModelScaleFactor, 0);
  const TModelPixels picture = Render(*cube);
  EXPECT_FALSE(cube->HasExtent());
  EXPECT_EQ(picture.Count(IsCovered), 0);
  EXPECT_FALSE(gfx_->CheckLastError());
  EXPECT_EQ(log.Count(LOG_WARNING), 0u);
  Set(OutfitModelScaleFactor, 100);
  EXPECT_GT(Render(*cube).Count(IsCovered), 1000);
}

TEST_F(ModelDrawTest, AllEffectsTogether) {
  TLogCapture log;
  outfit_.SetBool(OutfitModelUseToonShading, true, 0);
  outfit_.SetBool(OutfitModelShowOutline, true, 0);
  Set(OutfitModelOutlineWidth, 100);
  Set(OutfitModelAmbientOcclusion, 150);
  Set(OutfitModelShadow, 2);
  Set(OutfitCameraAngle, 20);
  auto sphere = Read(eSphere);
  const TModelPixels picture = Render(*sphere);
  EXPECT_GT(picture.Count(IsRed), 1000);
  EXPECT_GT(picture.Count(IsCovered), picture.Count(IsRed)) << "outline and shadow around it";
  EXPECT_FALSE(gfx_->CheckLastError());
  EXPECT_EQ(log.Count(LOG_WARNING), 0u);
}

// What the 2-D renderer relies on between its own draws.
struct TGameState {
  std::array<GLint, 4> viewport{};
  std::array<GLfloat, 4> clearColour{};
  GLint framebuffer = 0, readFramebuffer = 0, frontFace = 0, program = 0, activeTexture = 0, blendSource = 0,
        blendDestination = 0, texture = 0;
  GLboolean cullFace = 0, depthTest = 0, blend = 0;

  static TGameState Read() {
    TGameState s;
    glGetIntegerv(GL_VIEWPORT, s.viewport.data());
    glGetFloatv(GL_COLOR_CLEAR_VALUE, s.clearColour.data());
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING_EXT, &s.framebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING_EXT, &s.readFramebuffer);
    glGetIntegerv(GL_FRONT_FACE, &s.frontFace);
    glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &s.activeTexture);
    glGetIntegerv(GL_BLEND_SRC_RGB, &s.blendSource);
    glGetIntegerv(GL_BLEND_DST_RGB, &s.blendDestination);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.texture);
    s.cullFace = glIsEnabled(GL_CULL_FACE);
    s.depthTest = glIsEnabled(GL_DEPTH_TEST);
    s.blend = glIsEnabled(GL_BLEND);
    return s;
  }
  bool operator==(const TGameState&) const = default;
};

TEST_F(ModelDrawTest, GameStateIsRestoredAndASpriteDrawnAfterAModelShows) {
  Set(OutfitModelAmbientOcclusion, 100);
  outfit_.SetBool(OutfitModelShowOutline, true, 0);
  auto cube = Read(eCube);
  gfx_->SetClearColor(0x332211);
  // The renderer's own winding: its sprite quads turn clockwise on screen,
  // so with culling left on they would count as back faces.
  glFrontFace(GL_CCW);
  gfx_->BeginFrame();
  const TGameState before = TGameState::Read();
  ASSERT_NE(before.framebuffer, 0) << "the game draws into its own framebuffer";
  cube->Update(0);
  cube->Draw(0, 0, nullptr);
  EXPECT_TRUE(TGameState::Read() == before);
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));

  // The model's picture as the game draws it: a sprite over the window.
  TPictureIO* picture = cube->GetPicture();
  picture->SetPosition({0, 0}, 100.0f * kSide / Model::kPictureSide);
  picture->Draw(1.0f, -1);
  gfx_->EndFrame(false);
  const std::vector<uint32_t> window = window_->ReadWindow();
  // The cube's centre, a sixteenth of the way in.
  EXPECT_TRUE(IsNearColour(window[35 * kSide + 32], 0x0000A0, 12)) << std::hex << window[35 * kSide + 32];
  EXPECT_TRUE(IsNearColour(window[2 * kSide + 2], 0x332211, 2)) << "the background around it";
  EXPECT_FALSE(gfx_->CheckLastError());
}

}  // namespace
