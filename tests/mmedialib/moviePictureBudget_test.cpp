// Movies whose pictures would take too much memory: the limit itself, a
// movie refused at open, one whose pictures grow past the limit midway, and
// memory running out on the video thread. Each ends the movie, never the
// process.
#include "mmedialib/moviePictureBudget.h"

#include <gtest/gtest.h>

#include <climits>

#include "testsupport/failing_allocation.h"
#include "movieTestSupport.h"
#include "testsupport/log_capture.h"

TEST(MoviePictureBudget, SidesAndQueueBytesWithinTheLimit) {
  struct Case {
    int width;
    int height;
    bool fits;
  };
  // Four RGB pictures of 8192 x 5461 take just under 512 MiB; a row more
  // takes just over.
  const std::vector<Case> cases = {
      {1, 1, true},           {1920, 1080, true},       {8192, 5461, true},  {8192, 5462, false},
      {5461, 8192, true},     {8193, 16, false},        {16, 8193, false},   {8192, 8192, false},
      {0, 1080, false},       {1920, -1, false},        {INT_MAX, INT_MAX, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MoviePicturesFit(c.width, c.height), c.fits) << c.width << "x" << c.height;
}

TEST_F(MovieTest, MovieWithTooLargePicturesIsRefusedAtOpen) {
  TMovieClip clip;
  clip.width = 8200;  // a side above the limit, in a few bytes of black
  clip.height = 16;
  clip.frames = 3;
  clip.picture = TMovieClip::kFlash;
  clip.videoCodec = "mjpeg";
  clip.audio.push_back({"", 440, 0, 1e9, 0.2});
  const auto path = Clip("wide.mkv", clip);
  TLogCapture log;
  EXPECT_FALSE(movie_.PlayCutScene(Request(path)));
  EXPECT_FALSE(movie_.Update());
  EXPECT_TRUE(log.HasError("The movie '" + path.string() + "' has pictures of 8200x16 pixels"));
  EXPECT_TRUE(recorder_.shown.empty());
}

TEST_F(MovieTest, PicturesGrowingPastTheLimitEndTheMovie) {
  TMovieClip clip;
  clip.width = 4100;
  clip.height = 16;
  clip.frames = 20;
  clip.picture = TMovieClip::kFlash;
  clip.videoCodec = "mjpeg";
  clip.resizeAtFrame = 5;  // then 8200 x 32
  const auto path = Clip("growing.mkv", clip);
  TLogCapture log;
  ASSERT_TRUE(movie_.PlayCutScene(Request(path)));
  ASSERT_GT(PlayToEnd(10.0), 0);
  EXPECT_TRUE(log.HasError("The movie '" + path.string() + "' has pictures of 8200x32 pixels"));
  ASSERT_FALSE(recorder_.shown.empty());
  for (const TShownPicture& shown : recorder_.shown) EXPECT_EQ(shown.width, 4100);
}

TEST_F(MovieTest, MemoryRunningOutForAPictureEndsTheMovie) {
  TMovieClip clip;
  clip.width = 176;
  clip.height = 112;
  clip.frames = 25;
  const auto path = Clip("starved.mkv", clip);
  TLogCapture log;
  // The first picture queue slot is sized for one RGB picture.
  failingalloc::FailNextAllocationOf(size_t{176} * 112 * 3);
  ASSERT_TRUE(movie_.PlayCutScene(Request(path)));
  ASSERT_GT(PlayToEnd(10.0), 0);
  failingalloc::Disarm();
  EXPECT_TRUE(failingalloc::HasFailed());
  EXPECT_TRUE(log.HasError("Out of memory for the pictures of '" + path.string() + "'"));
  EXPECT_TRUE(recorder_.shown.empty());
}
