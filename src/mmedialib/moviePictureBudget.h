// How large the pictures of a movie may be. Every picture passes through
// the picture queue as packed RGB, TMoviePictureQueue::kSlots of them at a
// time, and their size comes from the movie file: a movie whose pictures
// would need more than the budget is refused before anything is sized by
// them, at open from its stream header and on the video thread for each
// picture (the size may change midway).
#pragma once

#include <cstdint>
#include <string>

// The longest side of a picture, and so of the movie texture the renderer
// is asked for.
constexpr int kMaxMoviePictureSide = 8192;
// The picture queue's RGB pictures together.
constexpr int64_t kMaxMoviePictureQueueBytes = int64_t{512} << 20;

// Bytes the picture queue holds for pictures of this size.
int64_t MoviePictureQueueBytes(int width, int height);
// Both sides positive and within the side limit, the queue within its bytes.
bool MoviePicturesFit(int width, int height);
// MoviePicturesFit, with an error naming the movie and the size when not.
bool CheckMoviePictureSize(const std::string& movieName, int width, int height);
