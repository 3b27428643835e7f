// Where a rendered model lies in its picture: the projected origin, the
// screen rectangle narrowed to the model (also for a model off its origin
// and a camera looking at another height), and hit tests inside, beside
// and outside the picture.
#include <gtest/gtest.h>

#include "modelDrawFixture.h"

namespace {

using namespace xmlname;

// rect scaled into the drawn rectangle, as the game draws the picture there.
TRect Scaled(const TRect& inPicture, const TRect& drawn) {
  const double f = drawn.width / static_cast<double>(::Model::kPictureSide);
  return {drawn.x + static_cast<int>(inPicture.x * f), drawn.y + static_cast<int>(inPicture.y * f),
          static_cast<int>(inPicture.width * f + 0.5), static_cast<int>(inPicture.height * f + 0.5)};
}

class ModelScreenTest : public TModelDrawTest {};

TEST_F(ModelScreenTest, OriginLiesUnderTheModel) {
  auto cube = Read(eCube);
  const TRect red = Render(*cube).Bounds(IsRed);
  const TPoint origin = cube->GetScreenPosition();
  EXPECT_NEAR(origin.x, red.x + red.width / 2, 2);
  // The middle of the cube's bottom face: above its front edge.
  EXPECT_GT(origin.y, red.y + red.height / 2);
  EXPECT_LT(origin.y, red.y + red.height);
}

TEST_F(ModelScreenTest, ScreenRectHoldsTheModelWithItsMargins) {
  struct Row {
    const char* what;
    TFile file;
    int direction;
    int cameraHeight;
    TRect drawn;
  };
  const TRect whole{0, 0, ::Model::kPictureSide, ::Model::kPictureSide};
  const std::vector<Row> rows = {
      {"cube", eCube, 0, 0, whole},
      {"camera looking higher", eCube, 0, 60, whole},
      {"camera looking lower", eCube, 0, -60, whole},
      {"box to the right of its origin", eOffsetBox, -90, 0, whole},
      {"box to the left of its origin", eOffsetBox, 90, 0, whole},
      {"picture drawn at half size", eCube, 0, 0, {100, 40, 512, 512}},
  };
  // Small enough to leave room for the margins everywhere.
  Set(OutfitModelScaleFactor, 50);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Set(OutfitCameraHeight, row.cameraHeight);
    auto model = Read(row.file);
    const TRect covered = Scaled(Render(*model, row.direction).Bounds(IsCovered), row.drawn);
    const TRect rect = model->GetScreenRect(row.drawn);
    // The model with 25 pixels on each side (a pixel of rounding).
    EXPECT_NEAR(rect.x, covered.x - 25, 2);
    EXPECT_NEAR(rect.y, covered.y - 25, 2);
    EXPECT_NEAR(rect.x + rect.width, covered.x + covered.width + 25, 2);
    EXPECT_NEAR(rect.y + rect.height, covered.y + covered.height + 25, 2);
  }
}

TEST_F(ModelScreenTest, RectTooSmallForTheModelAndItsMarginsStaysAsItIs) {
  auto cube = Read(eCube);
  Render(*cube);
  const TRect small{7, 9, 40, 40};
  EXPECT_EQ(cube->GetScreenRect(small), small);
}

TEST_F(ModelScreenTest, HitTestsInsideBesideAndOutsideThePicture) {
  auto cube = Read(eCube);
  const TRect red = Render(*cube).Bounds(IsRed);
  const TPoint centre{red.x + red.width / 2, red.y + red.height / 2};
  const TRect whole{0, 0, ::Model::kPictureSide, ::Model::kPictureSide};
  const TRect half{200, 100, 512, 512};
  struct Row {
    const char* what;
    TPoint point;
    TRect drawn;
    bool transparent;
  };
  const std::vector<Row> rows = {
      {"on the cube", centre, whole, false},
      {"on the marker", {centre.x, red.y - 10}, whole, false},
      {"beside the cube", {red.x - 10, centre.y}, whole, true},
      {"the picture's corner", {0, 0}, whole, true},
      {"left of the picture", {-40, centre.y}, whole, true},
      {"below the picture", {centre.x, 1100}, whole, true},
      {"on the cube drawn at half size", {200 + centre.x / 2, 100 + centre.y / 2}, half, false},
      {"beside it", {200 + red.x / 2 - 10, 100 + centre.y / 2}, half, true},
      {"right of the picture drawn at half size", {200 + 520, 100 + centre.y / 2}, half, true},
      {"a picture drawn without size", centre, {0, 0, 0, 0}, true},
  };
  for (const Row& row : rows) EXPECT_EQ(cube->IsTransparentAt(row.point, row.drawn), row.transparent) << row.what;
  EXPECT_FALSE(gfx_->CheckLastError());

  cube.reset();  // before its renderer goes
  ::Model withoutExtensions;
  Open([](TGraphicsOGL& gfx) {
    for (const char* feature : {"GL_VERSION_3_0", "GL_ARB_framebuffer_object", "GL_EXT_framebuffer_object"})
      gfx.Features().Hide(feature);
  });
  EXPECT_FALSE(withoutExtensions.CheckForExtensions());
  EXPECT_TRUE(withoutExtensions.IsTransparentAt(centre, whole));
}

}  // namespace
