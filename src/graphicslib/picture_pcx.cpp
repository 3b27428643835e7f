// PCX decoding from a bounded byte window. Runs never cross the end of a
// line; the data of palette pictures ends where the palette starts.
#include "graphicslib/picture_pcx.h"

#include <vector>

#include "graphicslib/byte_reader.h"
#include "graphicslib/picture_mem.h"

namespace {

constexpr size_t kHeaderSize = 128;
constexpr size_t kPaletteSize = 769;  // marker byte and 256 RGB entries
constexpr uint8_t kPaletteMarker = 12;
constexpr int kMaxBytesPerLine = 32767;

uint16_t U16At(const uint8_t* bytes, size_t offset) {
  return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

// The run-length coded values of the data: a byte of 0xC0 or more repeats
// the next byte by its low six bits.
class TRunReader {
 public:
  TRunReader(std::span<const uint8_t> bytes) : reader_(bytes, kHeaderSize) {}
  // The next run (count may be 0), or false when the data has ended.
  bool Next(uint8_t& value, int& count) {
    uint8_t byte;
    if (!reader_.ReadByte(byte)) return false;
    fromRun_ = byte >= 0xC0;
    if (!fromRun_) {
      value = byte;
      count = 1;
      return true;
    }
    count = byte & 0x3F;
    return reader_.ReadByte(value);
  }
  bool FromRun() const { return fromRun_; }

 private:
  TByteReader reader_;
  bool fromRun_ = false;
};

}  // namespace

bool TPicturePCX::ReadHeader(const TPictureInput& input, int& width, int& height) {
  const auto& bytes = input.bytes;
  if (bytes.size() < kHeaderSize) return false;
  const uint8_t* header = bytes.data();
  width_ = static_cast<uint16_t>(U16At(header, 8) - U16At(header, 4) + 1);
  height_ = static_cast<uint16_t>(U16At(header, 10) - U16At(header, 6) + 1);
  bytesPerLine_ = U16At(header, 66);
  if (width_ == 0 || height_ == 0 || bytesPerLine_ == 0 || bytesPerLine_ > kMaxBytesPerLine) return false;
  hasPalette_ = header[65] == 1;
  dataEnd_ = bytes.size();
  if (hasPalette_) {
    if (bytes.size() < kHeaderSize + kPaletteSize) return false;
    const uint8_t* palette = bytes.data() + bytes.size() - kPaletteSize;
    if (palette[0] != kPaletteMarker) return false;
    for (size_t i = 0; i < 256; ++i)
      palette_[i] = palette[1 + i * 3] | (palette[2 + i * 3] << 8) | (palette[3 + i * 3] << 16);
    dataEnd_ = bytes.size() - kPaletteSize;
  }
  width = width_;
  height = height_;
  return true;
}

bool TPicturePCX::ReadData(const TPictureInput& input, TPictureMEM& picture) {
  if (!HasDecodeBuffer(picture, width_, height_) || dataEnd_ > input.bytes.size()) return false;
  picture.ClearPixels();
  TRunReader runs(input.bytes.first(dataEnd_));
  const bool colorKey = picture.GetTransparency() == eTransparencyColorKey;
  const int32_t key = picture.GetTransparencyColor();
  uint8_t value;
  int count;

  if (hasPalette_) {
    int x = 0, y = 0;
    uint8_t* row = picture.GetRow(0);
    while (y < height_ && runs.Next(value, count)) {
      const uint32_t color = palette_[value];
      uint8_t red = color & 0xFF, green = (color >> 8) & 0xFF, blue = (color >> 16) & 0xFF;
      uint8_t alpha = 255;
      if (colorKey && TPictureMEM::MatchesColorKey(red, green, blue, key)) {
        alpha = 0;
        if (runs.FromRun()) red = green = blue = 0;
      }
      for (; count > 0; --count) {
        if (x < width_) picture.WritePixel(row + static_cast<size_t>(x) * 4, red, green, blue, alpha);
        if (++x == bytesPerLine_) {
          x = 0;
          row = picture.GetRow(++y);
          break;  // a run ends with its line
        }
      }
    }
    return true;
  }

  std::vector<uint8_t> lines(static_cast<size_t>(bytesPerLine_) * 3);
  int plane = 0, index = 0, y = 0;
  while (y < height_ && runs.Next(value, count)) {
    for (; count > 0; --count) {
      lines[static_cast<size_t>(plane) * bytesPerLine_ + index] = value;
      if (++index < bytesPerLine_) continue;
      index = 0;
      if (++plane < 3) continue;
      plane = 0;
      uint8_t* out = picture.GetRow(y++);
      for (int x = 0; x < width_ && x < bytesPerLine_; ++x) {
        const uint8_t red = lines[x], green = lines[bytesPerLine_ + x], blue = lines[2 * bytesPerLine_ + x];
        const bool keyed = colorKey && TPictureMEM::MatchesColorKey(red, green, blue, key);
        out = picture.WritePixel(out, red, green, blue, keyed ? 0 : 255);
      }
      break;  // a run ends with its row
    }
  }
  return true;
}
