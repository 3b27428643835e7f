// Writing a captured frame: a PNG file that appears only complete, never in
// place of an earlier capture when the disk fills up on the way.
#include "ksplayer/main/frameCapture.h"

#include <gtest/gtest.h>

#include <memory>

#include "graphicslib/picture_mem.h"
#include "testsupport/file_size_limit.h"
#include "testsupport/scratch_dir.h"

namespace {

TEST(FrameCapture, AWriteCutShortNeverReplacesTheOldFile) {
  const TScratchDir dir;
  constexpr int kWidth = 64, kHeight = 48;
  // Noise, so the PNG stays about as large as the pixels.
  const std::vector<uint8_t> noise = TestBytes(kWidth * kHeight * 3, 4);
  auto pixels = std::make_unique<uint8_t[]>(noise.size());
  std::copy(noise.begin(), noise.end(), pixels.get());
  TPictureMEM picture;
  picture.SetPixelData(std::move(pixels), kWidth, kHeight, false, true, true);
  const auto target = dir / "frame.png";
  ExpectCutWritesKeepTheOldFile(target, TestBytes(900, 8), [&] { return SaveCapturedFrame(picture, target); });
  const std::vector<uint8_t> png = ReadBytes(target);
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(std::vector<uint8_t>(png.begin(), png.begin() + 8),
            (std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
}

}  // namespace
