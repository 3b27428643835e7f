// The size limit of movie pictures.
#include "mmedialib/moviePictureBudget.h"

#include "baselib/log.h"
#include "mmedialib/moviePictureQueue.h"

namespace {
constexpr int64_t kRgbBytesPerPixel = 3;
}  // namespace

// Widening the first factor to 64 bits keeps the product from overflowing int: 8192 x 8192 gives
// 805,306,368 bytes, over the 536,870,912 budget.
int64_t MoviePictureQueueBytes(int width, int height) {
  return int64_t{width} * height * kRgbBytesPerPixel * TMoviePictureQueue::kSlots;
}

// A square picture fits up to 6688 pixels a side; at 6689 it already exceeds the byte budget,
// though not the side limit.
bool MoviePicturesFit(int width, int height) {
  return width > 0 && height > 0 && width <= kMaxMoviePictureSide && height <= kMaxMoviePictureSide &&
         MoviePictureQueueBytes(width, height) <= kMaxMoviePictureQueueBytes;
}

bool CheckMoviePictureSize(const std::string& movieName, int width, int height) {
  if (MoviePicturesFit(width, height)) return true;
  LOG_ERR("The movie '%s' has pictures of %dx%d pixels, more than a movie may show", movieName.c_str(), width,
          height);
  return false;
}
