// Sprite quads queued while they share one page texture and drawn with one
// call: a scene draws hundreds of sprites from a few pages, and one draw call
// per sprite would cost more than the pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class TSpriteBatch {
 public:
  // Room for a busy scene before the vectors grow; small queues (a font's)
  // ask for less.
  explicit TSpriteBatch(size_t reservedQuads = 4096);
  // Corners in the order top-left, top-right, bottom-right, bottom-left.
  void Add(unsigned int texture, const float (&xy)[8], const float (&uv)[8], const uint8_t (&rgba)[4]);
  bool IsEmpty() const { return quads_ == 0; }
  int QuadCount() const { return quads_; }
  unsigned int Texture() const { return texture_; }
  // Draws the queue with its texture bound and the three arrays enabled.
  void Draw() const;
  void Clear();

 private:
  std::vector<float> positions_;
  std::vector<float> texCoords_;
  std::vector<uint8_t> colours_;
  unsigned int texture_ = 0;
  int quads_ = 0;
};
