// Movie pictures through the OpenGL renderer in a real (Xvfb) window: rows
// of odd widths arrive unpadded, so the picture shows no skew.
#include <gtest/gtest.h>

#include <memory>

#include "graphicslib/graphicsOGL.h"
#include "graphicslib/graphics_instance.h"
#include "mmedialib/movie.h"
#include "movieFixtures.h"
#include "testsupport/gl_test_window.h"
#include "testsupport/scratch_dir.h"

namespace {

// The first column from the left whose green exceeds half, in row y of a
// bottom-up RGB frame; -1 when none does.
int BarStart(const uint8_t* frame, int width, int height, int y) {
  const uint8_t* row = frame + static_cast<size_t>(height - 1 - y) * width * 3;
  for (int x = 0; x < width; ++x)
    if (row[x * 3 + 1] > 128) return x;
  return -1;
}

}  // namespace

TEST(MovieDisplay, OddWidthPictureShowsNoSkew) {
  if (!TGLTestWindow::HasDisplay()) GTEST_SKIP() << "no X display; drawing tests run under xvfb-run";
  // Twice the clip's size, so the fitted picture fills the frame exactly.
  constexpr int kWidth = 322, kHeight = 182;
  TGLTestWindow window(kWidth, kHeight);
  ASSERT_TRUE(window.Ok()) << window.Error();
  TGraphicsOGL renderer(nullptr, false, true, 4096, 0, 0, false);
  renderer.SetTexturePageSize(std::min(renderer.QueryMaxTextureSize(), 1024));
  TRect letterbox;
  ASSERT_TRUE(renderer.Init({kWidth, kHeight}, {kWidth, kHeight}, letterbox));
  SetGraphics(&renderer);

  TScratchDir dir;
  TMovieClip clip;
  clip.width = 161;
  clip.height = 91;
  clip.frames = 10;
  clip.picture = TMovieClip::kBar;
  std::string error;
  ASSERT_TRUE(WriteMovieClip(dir / "odd.mkv", clip, error)) << error;
  TMovie movie;
  TMovieRequest request;
  request.file = (dir / "odd.mkv").string();
  ASSERT_TRUE(movie.PlayCutScene(request));
  // Until the first picture is drawn, however long decoding takes.
  for (int pass = 0; pass < 100 && movie.PicturesShown() == 0; ++pass) ASSERT_TRUE(movie.Update());
  ASSERT_GT(movie.PicturesShown(), 0);

  int width = 0, height = 0;
  const uint8_t* frame = renderer.ReadFrame(width, height);
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(width, kWidth);
  const int top = BarStart(frame, width, height, 4);
  const int bottom = BarStart(frame, width, height, height - 5);
  // The bar starts a third into the picture, at 53 of 161 pixels.
  EXPECT_NEAR(top, 106, 2);
  EXPECT_EQ(top, bottom) << "rows drift apart: the picture is skewed";
  EXPECT_FALSE(renderer.CheckLastError());
  movie.Stop();
  SetGraphics(nullptr);
}
