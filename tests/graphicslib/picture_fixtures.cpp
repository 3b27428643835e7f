// Fixture encoders for the picture tests.
#include "picture_fixtures.h"

#include <jpeglib.h>
#include <png.h>
#include <webp/encode.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>

namespace fixtures {

// A test picture in which every channel varies. Red rises with x and green with y from 0 to 255,
// blue is (3x + 5y) & 0xFF, and alpha rises along the diagonal or is 255 without alpha. The max
// with 1 avoids dividing by zero for a side of 1; for width 37, x 18 gives 18 * 255 / 36 = 127.
TRgbaImage Gradient(int width, int height, bool withAlpha) {
  TRgbaImage image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = image.At(x, y);
      p[0] = static_cast<uint8_t>(x * 255 / std::max(1, width - 1));
      p[1] = static_cast<uint8_t>(y * 255 / std::max(1, height - 1));
      p[2] = static_cast<uint8_t>((x * 3 + y * 5) & 0xFF);
      p[3] = withAlpha ? static_cast<uint8_t>((x + y) * 255 / std::max(1, width + height - 2)) : 255;
    }
  return image;
}

namespace {

// libpng write callback: appends each piece of output to the Bytes registered as the io pointer by
// png_set_write_fn.
void AppendPng(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Writes a whole PNG from rows already packed for the colour type and bit depth. The palette and
// transparency chunks are added only when their lists are not empty.
Bytes WritePng(int width, int height, int colorType, int bitDepth, bool interlaced,
               const std::vector<std::vector<uint8_t>>& rows, const std::vector<uint8_t>& paletteRgb,
               const std::vector<uint8_t>& alphas) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here; the jump is turned into an exception so a broken
  // fixture stops the test.
  if (setjmp(png_jmpbuf(png))) throw std::runtime_error("png fixture");
  png_set_write_fn(png, &out, AppendPng, nullptr);
  png_set_IHDR(png, info, width, height, bitDepth, colorType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  // Groups the palette bytes into RGB triples; one or two trailing bytes that do not make a full
  // triple are dropped.
  for (size_t i = 0; i + 2 < paletteRgb.size(); i += 3) palette.push_back({paletteRgb[i], paletteRgb[i + 1], paletteRgb[i + 2]});
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  if (!alphas.empty())
    png_set_tRNS(png, info, const_cast<png_bytep>(alphas.data()), static_cast<int>(alphas.size()), nullptr);
  png_write_info(png, info);
  std::vector<png_bytep> pointers;
  // libpng takes an array of row pointers; the rows themselves stay owned by the vector.
  for (const auto& row : rows) pointers.push_back(const_cast<png_bytep>(row.data()));
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace

// Keeps only the samples the colour type carries: grey takes the red byte, grey-alpha takes red
// and alpha, RGB takes the first three bytes, and any other type takes all four.
Bytes EncodePng(const TRgbaImage& image, int colorType, int bitDepth, bool interlaced) {
  std::vector<std::vector<uint8_t>> rows;
  for (int y = 0; y < image.height; ++y) {
    std::vector<uint8_t> row;
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* p = image.At(x, y);
      std::vector<uint8_t> samples;
      switch (colorType) {
        case PNG_COLOR_TYPE_GRAY: samples = {p[0]}; break;
        case PNG_COLOR_TYPE_GRAY_ALPHA: samples = {p[0], p[3]}; break;
        case PNG_COLOR_TYPE_RGB: samples = {p[0], p[1], p[2]}; break;
        default: samples = {p[0], p[1], p[2], p[3]}; break;
      }
      for (uint8_t s : samples) {
        row.push_back(s);
        // At 16 bits each byte is written twice, so sample s becomes s * 257 (0x80 becomes 0x8080)
        // and reduces back to s at 8 bits.
        if (bitDepth == 16) row.push_back(s);
      }
    }
    rows.push_back(std::move(row));
  }
  return WritePng(image.width, image.height, colorType, bitDepth, interlaced, rows, {}, {});
}

// Packs indices at bitDepth bits each, the first pixel in a byte's high bits. At depth 4 two
// pixels share a byte: even x shifts by 4 and odd x by 0, so a row of 37 takes 19 bytes.
Bytes EncodePalettePng(int width, int height, const std::vector<uint8_t>& indices, int bitDepth,
                       const std::vector<uint8_t>& paletteRgb, const std::vector<uint8_t>& alphas) {
  std::vector<std::vector<uint8_t>> rows;
  const int perByte = 8 / bitDepth;
  for (int y = 0; y < height; ++y) {
    // Rows start zeroed so that each index can be or-ed into its place.
    std::vector<uint8_t> row((width + perByte - 1) / perByte);
    for (int x = 0; x < width; ++x) {
      const int shift = 8 - bitDepth * (x % perByte + 1);
      row[x / perByte] |= static_cast<uint8_t>(indices[static_cast<size_t>(y) * width + x] << shift);
    }
    rows.push_back(std::move(row));
  }
  return WritePng(width, height, PNG_COLOR_TYPE_PALETTE, bitDepth, false, rows, paletteRgb, alphas);
}

// Encodes with libjpeg into memory as grey, CMYK or RGB, taking from each pixel only the channels
// that kind uses; alpha is never written.
Bytes EncodeJpeg(const TRgbaImage& image, TJpegKind kind, int quality) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates buffer and sets size while writing; the bytes are copied out after
  // compression and the buffer is freed with free.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = image.width;
  info.image_height = image.height;
  info.input_components = kind == TJpegKind::Grey ? 1 : kind == TJpegKind::Cmyk ? 4 : 3;
  info.in_color_space = kind == TJpegKind::Grey ? JCS_GRAYSCALE : kind == TJpegKind::Cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(image.width) * info.input_components);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* p = image.At(x, y);
      uint8_t* out = &row[static_cast<size_t>(x) * info.input_components];
      if (kind == TJpegKind::Grey) {
        // Grey takes the red byte as its sample.
        out[0] = p[0];
      } else if (kind == TJpegKind::Cmyk) {
        // Adobe style: inverted CMY over an inverted K of 0 (k = 255).
        out[0] = p[0];
        out[1] = p[1];
        out[2] = p[2];
        out[3] = 255;
      } else {
        std::memcpy(out, p, 3);
      }
    }
    JSAMPROW pointer = row.data();
    jpeg_write_scanlines(&info, &pointer, 1);
  }
  jpeg_finish_compress(&info);
  Bytes out(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return out;
}

// Encodes RGBA with libwebp, lossless or lossy at quality 90, with rows image.width * 4 bytes
// apart. The library's buffer is copied, then released with WebPFree.
Bytes EncodeWebP(const TRgbaImage& image, bool lossless) {
  uint8_t* output = nullptr;
  const size_t size = lossless ? WebPEncodeLosslessRGBA(image.rgba.data(), image.width, image.height, image.width * 4, &output)
                               : WebPEncodeRGBA(image.rgba.data(), image.width, image.height, image.width * 4, 90, &output);
  Bytes out(output, output + size);
  WebPFree(output);
  return out;
}

namespace {

// LZW codes packed least significant bit first, as GIF stores them.
class TBitWriter {
 public:
  // Appends the low size bits of code, lowest first, starting a new byte whenever bit_ is 0.
  // Putting 4 and then 5 at three bits each fills one byte with 4 | 5 << 3 = 0x2C.
  void Put(int code, int size) {
    for (int i = 0; i < size; ++i) {
      if (bit_ == 0) bytes_.push_back(0);
      if (code & (1 << i)) bytes_.back() |= static_cast<uint8_t>(1 << bit_);
      bit_ = (bit_ + 1) & 7;
    }
  }
  const Bytes& Data() const { return bytes_; }

 private:
  Bytes bytes_;
  // Next free bit of the last byte, 0 to 7; 0 means the next bit needs a new byte.
  int bit_ = 0;
};

// Maps a known code followed by one more index to a new code. When a sequence cannot be extended,
// its code is written and a new entry is added. indices must not be empty, because the first index
// starts the prefix.
Bytes LzwEncode(const std::vector<uint8_t>& indices, int minCodeSize) {
  // The clear code is 1 << minCodeSize and the end code one above it, so new codes start at clear
  // + 2; at size 2 these are 4, 5 and 6.
  const int clear = 1 << minCodeSize;
  TBitWriter writer;
  int codeSize = minCodeSize + 1;
  int next = clear + 2;
  std::map<std::pair<int, int>, int> table;
  // The stream opens with a clear code at the starting width of minCodeSize + 1 bits.
  writer.Put(clear, codeSize);
  int prefix = indices[0];
  for (size_t i = 1; i < indices.size(); ++i) {
    const int c = indices[i];
    auto found = table.find({prefix, c});
    if (found != table.end()) {
      prefix = found->second;
      continue;
    }
    writer.Put(prefix, codeSize);
    // Below 4095 a new entry is added, and the width grows once next passes 1 << codeSize, up to
    // 12 bits. Otherwise a clear code is written and the table and width start over.
    if (next < 4095) {
      table[{prefix, c}] = next++;
      if (next > (1 << codeSize) && codeSize < 12) ++codeSize;
    } else {
      writer.Put(clear, codeSize);
      table.clear();
      next = clear + 2;
      codeSize = minCodeSize + 1;
    }
    prefix = c;
  }
  // Writes the last pending sequence, then the end code.
  writer.Put(prefix, codeSize);
  writer.Put(clear + 1, codeSize);
  return writer.Data();
}

// Smallest bit count, at least 1, whose 2^bits three-byte colours cover the table: 12 bytes give
// 2, 6 give 1, 768 give 8, and an empty table gives 1.
int TableBits(const std::vector<uint8_t>& table) {
  int bits = 1;
  while ((3 << bits) < static_cast<int>(table.size())) ++bits;
  return bits;
}

void PutU16(Bytes& out, int value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

}  // namespace

// Assembles a GIF89a file in this order: screen descriptor and optional global table, the
// extension bytes as given, one image descriptor covering the whole screen with an optional local
// table and interlace flag, then LZW data in sub-blocks and the trailer.
Bytes EncodeGif(const TGifSpec& spec) {
  Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
  PutU16(out, spec.width);
  PutU16(out, spec.height);
  const bool global = !spec.globalTable.empty();
  // 0x80 marks a global table and the low bits hold TableBits less one; background index and
  // aspect ratio follow as zero.
  out.push_back(global ? static_cast<uint8_t>(0x80 | (TableBits(spec.globalTable) - 1)) : 0);
  out.push_back(0);
  out.push_back(0);
  out.insert(out.end(), spec.globalTable.begin(), spec.globalTable.end());
  out.insert(out.end(), spec.extensions.begin(), spec.extensions.end());
  out.push_back(0x2C);
  PutU16(out, 0);
  PutU16(out, 0);
  PutU16(out, spec.width);
  PutU16(out, spec.height);
  const bool local = !spec.localTable.empty();
  out.push_back(static_cast<uint8_t>((local ? 0x80 | (TableBits(spec.localTable) - 1) : 0) | (spec.interlaced ? 0x40 : 0)));
  out.insert(out.end(), spec.localTable.begin(), spec.localTable.end());
  // Follows the table the image uses, local before global. A nonzero spec.minCodeSize is written
  // to the header as given, while the data is coded with it capped at 8.
  const int tableBits = TableBits(local ? spec.localTable : spec.globalTable);
  // The size is at least 2, so four colours give 2 and 256 colours give 8.
  const int minCodeSize = spec.minCodeSize ? spec.minCodeSize : std::max(2, tableBits);
  out.push_back(static_cast<uint8_t>(minCodeSize));

  std::vector<uint8_t> stored;
  if (!spec.interlaced) {
    stored = spec.indices;
  } else {
    // Interlaced rows are stored in four passes. For height 23 that is rows 0, 8, 16, then 4, 12,
    // 20, then 2, 6 through 22, then the 11 odd rows.
    const int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int y = starts[pass]; y < spec.height; y += steps[pass])
        stored.insert(stored.end(), spec.indices.begin() + y * spec.width, spec.indices.begin() + (y + 1) * spec.width);
  }
  const Bytes data = LzwEncode(stored, std::min(minCodeSize, 8));
  // Sub-blocks of at most 255 bytes, each led by its length; a zero-length block ends the image
  // and 0x3B ends the file.
  for (size_t i = 0; i < data.size(); i += 255) {
    const size_t n = std::min<size_t>(255, data.size() - i);
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), data.begin() + i, data.begin() + i + n);
  }
  out.push_back(0);
  out.push_back(0x3B);
  return out;
}

// Comment extension (0x21 0xFE) with the text in one sub-block and a terminator; the text length
// must fit in one byte.
Bytes GifComment(const std::string& text) {
  Bytes out;
  out.reserve(text.size() + 4);
  out.push_back(0x21);
  out.push_back(0xFE);
  out.push_back(static_cast<uint8_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
  return out;
}

// Graphic control extension with four data bytes: flag 0x01 marks the index as transparent, then a
// zero delay, the index and a terminator.
Bytes GifGraphicControl(uint8_t transparentIndex) {
  return {0x21, 0xF9, 4, 0x01, 0, 0, transparentIndex, 0};
}

namespace {

// 128-byte header: manufacturer 10, version 5, run-length encoding 1, 8 bits per pixel, a window
// from zero to the last column and row, the plane count at 65 and bytes per line little-endian at
// 66.
Bytes PcxHeader(int width, int height, int planes, int bytesPerLine) {
  Bytes header(128, 0);
  header[0] = 10;
  header[1] = 5;
  header[2] = 1;
  header[3] = 8;
  header[8] = static_cast<uint8_t>((width - 1) & 0xFF);
  header[9] = static_cast<uint8_t>((width - 1) >> 8);
  header[10] = static_cast<uint8_t>((height - 1) & 0xFF);
  header[11] = static_cast<uint8_t>((height - 1) >> 8);
  header[65] = static_cast<uint8_t>(planes);
  header[66] = static_cast<uint8_t>(bytesPerLine & 0xFF);
  header[67] = static_cast<uint8_t>(bytesPerLine >> 8);
  return header;
}

// Run-length codes one line: runs of equal bytes, and single bytes of 0xC0
// or more as runs of one.
void PutLine(Bytes& out, const std::vector<uint8_t>& line) {
  // A count byte holds the run length in its low six bits, so runs stop at 63. Example: 5, 5, 5,
  // 200 becomes 0xC3 5 then 0xC1 200, because a lone 200 would be read as a count.
  for (size_t i = 0; i < line.size();) {
    size_t n = 1;
    while (i + n < line.size() && line[i + n] == line[i] && n < 63) ++n;
    if (n > 1 || line[i] >= 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | n));
    out.push_back(line[i]);
    i += n;
  }
}

}  // namespace

// One 8-bit plane. Each row is cut or zero-padded to bytesPerLine and run-length coded; the file
// ends with marker 12 and a 768-byte palette padded with zeros.
Bytes EncodePcxPalette(int width, int height, const std::vector<uint8_t>& indices, const std::vector<uint8_t>& paletteRgb,
                       int bytesPerLine) {
  Bytes out = PcxHeader(width, height, 1, bytesPerLine);
  for (int y = 0; y < height; ++y) {
    std::vector<uint8_t> line(bytesPerLine, 0);
    for (int x = 0; x < width && x < bytesPerLine; ++x) line[x] = indices[static_cast<size_t>(y) * width + x];
    PutLine(out, line);
  }
  out.push_back(12);
  Bytes palette(768, 0);
  std::copy(paletteRgb.begin(), paletteRgb.end(), palette.begin());
  out.insert(out.end(), palette.begin(), palette.end());
  return out;
}

// Three planes: each row is written as a red, a green and a blue line of bytesPerLine bytes. Alpha
// is dropped, and columns past bytesPerLine are cut.
Bytes EncodePcxRgb(const TRgbaImage& image, int bytesPerLine) {
  Bytes out = PcxHeader(image.width, image.height, 3, bytesPerLine);
  for (int y = 0; y < image.height; ++y)
    for (int plane = 0; plane < 3; ++plane) {
      std::vector<uint8_t> line(bytesPerLine, 0);
      for (int x = 0; x < image.width && x < bytesPerLine; ++x) line[x] = image.At(x, y)[plane];
      PutLine(out, line);
    }
  return out;
}

}  // namespace fixtures
