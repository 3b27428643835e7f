// GIF decoding: the header and block walk find the first image; the LZW
// decoder reads its data sub-blocks and stops when they end.
#include "graphicslib/picture_gif.h"

#include <cstring>
#include <vector>

#include "graphicslib/byte_reader.h"
#include "graphicslib/picture_mem.h"

namespace {

constexpr uint8_t kImageSeparator = 0x2C;  // ','
constexpr uint8_t kExtensionIntroducer = 0x21;
constexpr uint8_t kTrailer = 0x3B;
constexpr int kMaxCodeSize = 12;
constexpr int kTableSize = 1 << kMaxCodeSize;

bool ReadColorTable(TByteReader& reader, uint8_t packed, std::array<uint32_t, 256>& colors) {
  const int count = 1 << ((packed & 7) + 1);
  for (int i = 0; i < count; ++i) {
    uint8_t rgb[3];
    if (!reader.Read(rgb, 3)) return false;
    colors[static_cast<size_t>(i)] = rgb[0] | (rgb[1] << 8) | (rgb[2] << 16);
  }
  return true;
}

bool SkipSubBlocks(TByteReader& reader) {
  for (;;) {
    uint8_t length;
    if (!reader.ReadByte(length)) return false;
    if (length == 0) return true;
    if (!reader.Skip(length)) return false;
  }
}

// Codes of the image data, least significant bit first, across sub-blocks.
class TCodeReader {
 public:
  explicit TCodeReader(TByteReader& reader) : reader_(reader) {}

  // The next code of the given size, or -1 when the data has ended.
  int Next(int codeSize) {
    int code = 0;
    for (int got = 0; got < codeSize;) {
      if (bitsLeft_ == 0) {
        if (!NextByte()) return -1;
        bitsLeft_ = 8;
      }
      const int take = std::min(bitsLeft_, codeSize - got);
      code |= ((current_ >> (8 - bitsLeft_)) & ((1 << take) - 1)) << got;
      bitsLeft_ -= take;
      got += take;
    }
    return code;
  }

 private:
  bool NextByte() {
    if (ended_) return false;
    if (blockLeft_ == 0) {
      uint8_t length;
      if (!reader_.ReadByte(length) || length == 0) {
        ended_ = true;
        return false;
      }
      blockLeft_ = length;
    }
    if (!reader_.ReadByte(current_)) {
      ended_ = true;
      return false;
    }
    --blockLeft_;
    return true;
  }

  TByteReader& reader_;
  uint8_t current_ = 0;
  int bitsLeft_ = 0;
  int blockLeft_ = 0;
  bool ended_ = false;
};

// Places decoded colour indices in the picture in GIF row order.
class TPixelSink {
 public:
  TPixelSink(TPictureMEM& picture, const std::array<uint32_t, 256>& colors, bool interlaced)
      : picture_(picture), colors_(colors), interlaced_(interlaced), width_(picture.GetBufferWidth()),
        height_(picture.GetBufferHeight()), colorKey_(picture.GetTransparency() == eTransparencyColorKey),
        key_(picture.GetTransparencyColor()), row_(picture.GetRow(0)) {}

  bool Done() const { return y_ >= height_; }

  void Put(int index) {
    const uint32_t color = index < 256 ? colors_[static_cast<size_t>(index)] : 0;
    const uint8_t red = color & 0xFF, green = (color >> 8) & 0xFF, blue = (color >> 16) & 0xFF;
    const bool keyed = colorKey_ && TPictureMEM::MatchesColorKey(red, green, blue, key_);
    picture_.WritePixel(row_ + static_cast<size_t>(x_) * 4, red, green, blue, keyed ? 0 : 255);
    if (++x_ < width_) return;
    x_ = 0;
    NextRow();
    row_ = picture_.GetRow(y_);
  }

 private:
  void NextRow() {
    if (!interlaced_) {
      ++y_;
      return;
    }
    static constexpr int kStart[4] = {0, 4, 2, 1};
    static constexpr int kStep[4] = {8, 8, 4, 2};
    y_ += kStep[pass_];
    while (y_ >= height_ && pass_ < 3) y_ = kStart[++pass_];
  }

  TPictureMEM& picture_;
  const std::array<uint32_t, 256>& colors_;
  bool interlaced_;
  int width_;
  int height_;
  bool colorKey_;
  int32_t key_;
  uint8_t* row_;
  int x_ = 0;
  int y_ = 0;
  int pass_ = 0;
};

}  // namespace

bool TPictureGIF::ReadHeader(const TPictureInput& input, int& width, int& height) {
  TByteReader reader(input.bytes);
  uint8_t signature[6];
  if (!reader.Read(signature, 6) || std::memcmp(signature, "GIF", 3) != 0) return false;
  uint8_t packed;
  if (!reader.Skip(4) || !reader.ReadByte(packed) || !reader.Skip(2)) return false;
  colors_.fill(0);
  if ((packed & 0x80) && !ReadColorTable(reader, packed, colors_)) return false;

  // Walk the blocks, so that a ',' inside an extension is not taken for an
  // image; bytes that start no block are passed over one by one.
  for (;;) {
    uint8_t introducer;
    if (!reader.ReadByte(introducer) || introducer == kTrailer) return false;
    if (introducer == kImageSeparator) break;
    if (introducer == kExtensionIntroducer && !(reader.Skip(1) && SkipSubBlocks(reader))) return false;
  }
  uint16_t imageWidth, imageHeight;
  if (!reader.Skip(4) || !reader.ReadU16LE(imageWidth) || !reader.ReadU16LE(imageHeight) ||
      !reader.ReadByte(packed))
    return false;
  interlaced_ = (packed & 0x40) != 0;
  if ((packed & 0x80) && !ReadColorTable(reader, packed, colors_)) return false;
  if (!reader.ReadByte(minimumCodeSize_) || minimumCodeSize_ < 2 || minimumCodeSize_ > 9) return false;
  if (imageWidth == 0 || imageHeight == 0) return false;
  dataOffset_ = reader.Position();
  width_ = width = imageWidth;
  height_ = height = imageHeight;
  return true;
}

bool TPictureGIF::ReadData(const TPictureInput& input, TPictureMEM& picture) {
  if (!HasDecodeBuffer(picture, width_, height_) || dataOffset_ == 0) return false;
  // Pixels the data never reaches stay transparent black, not the previous
  // picture of a shared block.
  picture.ClearPixels();

  TByteReader reader(input.bytes, dataOffset_);
  TCodeReader codes(reader);
  TPixelSink sink(picture, colors_, interlaced_);
  std::vector<uint16_t> prefix(kTableSize + 1), suffix(kTableSize + 1), stack(kTableSize + 2);

  const int clear = 1 << minimumCodeSize_;
  const int end = clear + 1;
  const int firstFree = clear + 2;
  int codeSize = minimumCodeSize_ + 1;
  int top = 1 << codeSize;
  int nextFree = firstFree;
  int previous = -1;
  int firstChar = 0;
  while (!sink.Done()) {
    int code = codes.Next(codeSize);
    if (code < 0 || code == end) break;
    if (code == clear) {
      codeSize = minimumCodeSize_ + 1;
      top = 1 << codeSize;
      nextFree = firstFree;
      previous = -1;
      continue;
    }
    if (previous < 0) {
      // The first code after a clear (or at the start) is a root by itself.
      if (code >= nextFree) code = 0;
      previous = firstChar = code;
      sink.Put(code);
      continue;
    }
    // A code past the next free one cannot come from an encoder.
    if (code > nextFree) break;
    const int incoming = code;
    size_t depth = 0;
    if (code >= nextFree) {
      stack[depth++] = static_cast<uint16_t>(firstChar);
      code = previous;
    }
    // Every entry's prefix is an older code, so the chain ends at a root
    // within the table's size.
    while (code >= firstFree && depth < kTableSize) {
      stack[depth++] = suffix[static_cast<size_t>(code)];
      code = prefix[static_cast<size_t>(code)];
    }
    stack[depth++] = static_cast<uint16_t>(code);
    if (nextFree < top) {
      suffix[static_cast<size_t>(nextFree)] = static_cast<uint16_t>(code);
      prefix[static_cast<size_t>(nextFree)] = static_cast<uint16_t>(previous);
      ++nextFree;
    }
    if (nextFree >= top && codeSize < kMaxCodeSize) {
      top <<= 1;
      ++codeSize;
    }
    previous = incoming;
    firstChar = code;
    while (depth > 0 && !sink.Done()) sink.Put(stack[--depth]);
  }
  return true;
}
