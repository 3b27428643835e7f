/*
 * Tests the in-memory picture: the size and byte limits of InitMemory and the messages they log,
 * pixels taken from a shared memory block instead of the heap, where row order and byte order put
 * a pixel, hit masks sampled per cell, region copies with clipping and a colour key, fill-and-copy
 * with mirroring, borrowed pixel data and resizing. The helpers MakePicture, Fill and Put write
 * only through GetRow, WritePixel and GetBytesPerPixel. So every test stores its pixels in
 * whatever layout the picture was given, and reads them back through GetPixel and GetAlpha.
 */
#include "graphicslib/picture_mem.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "graphicslib/memory_block.h"
#include "testsupport/log_capture.h"

namespace {

// The path is set before InitMemory because the warnings about size name it. EXPECT_TRUE marks a
// failed allocation without stopping the test.
void MakePicture(TPictureMEM& picture, int width, int height, bool alpha, TPixelLayout layout = {}) {
  picture.SetPath(TUtf8String("pics/test.png"));
  picture.SetSize(width, height);
  EXPECT_TRUE(picture.InitMemory(alpha, layout));
}

// WritePixel returns the address just past the pixel it wrote, so a whole row is filled by
// chaining it from GetRow(y).
void Fill(TPictureMEM& picture, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
  for (int y = 0; y < picture.GetBufferHeight(); ++y) {
    uint8_t* pixel = picture.GetRow(y);
    for (int x = 0; x < picture.GetBufferWidth(); ++x) pixel = picture.WritePixel(pixel, red, green, blue, alpha);
  }
}

// The x offset is scaled by GetBytesPerPixel, so the same call works for 3- and 4-byte layouts.
// GetRow takes the logical row, even when rows are stored bottom-up.
void Put(TPictureMEM& picture, int x, int y, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
  picture.WritePixel(picture.GetRow(y) + x * picture.GetBytesPerPixel(), red, green, blue, alpha);
}

// The cases mark out two limits. Each side may be at most 100000 (100001 is refused), and the
// pixels may take at most 256 MiB. 8192 × 8192 × 4 = 268435456 bytes passes, and 8193 rows do not.
// With 3 bytes per pixel, 10923 × 8192 × 3 = 268443648 is still over the limit. A 0×0 picture
// counts as accepted.
TEST(PictureMemory, SizeLimitsAndSizesBeyondInt32AreRefused) {
  struct Case {
    int width, height;
    bool alpha;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {100000, 1, true, true},   {100001, 1, true, false}, {1, 100001, false, false},
      {-1, 5, true, false},      {0, 0, true, true},        {100000, 100000, true, false},  // 4e10 bytes
      {30000, 30000, true, false},                                                       // 3.6e9 bytes
      // No more than kMaxBytes of pixels, whatever the sides.
      {8192, 8192, true, true},  {8192, 8193, true, false}, {16383, 16383, true, false},  // 1.07e9 bytes
      {10923, 8192, false, false},
  };
  // A fresh capture for each case, so the warning checked belongs to that case alone.
  for (const auto& c : cases) {
    TLogCapture capture;
    TPictureMEM picture;
    picture.SetPath(TUtf8String("big.png"));
    picture.SetSize(c.width, c.height);
    EXPECT_EQ(picture.InitMemory(c.alpha), c.accepted) << c.width << "x" << c.height;
    EXPECT_EQ(picture.GetPixels() != nullptr, c.accepted);
    if (!c.accepted) {
      EXPECT_TRUE(capture.HasWarning("Image size of big.png is invalid", false));
    }
  }
}

// A 2000×2000 RGBA picture needs 16000000 bytes, which is 15625 KB. That does not fit in a 10000
// KB block, so the error names both sizes.
TEST(PictureMemory, BlockTooSmallNamesBothSizes) {
  TMemoryBlock block;
  ASSERT_TRUE(block.Allocate(TMemoryBlock::BytesFromKB(10000, 40000), "Texture Memory"));
  TPictureMEM picture;
  picture.SetPath(TUtf8String("bg.png"));
  picture.SetMemoryBlock(&block);
  picture.SetSize(2000, 2000);
  TLogCapture capture;
  EXPECT_FALSE(picture.InitMemory(true));
  EXPECT_EQ(picture.GetPixels(), nullptr);
  EXPECT_TRUE(capture.HasError("Could not reserve memory (15625 KB) for image 'bg.png'. Largest available memory "
                               "block is 10000 KB. Please increase"));

  // A size of 0 KB takes the second argument instead: 40000 × 1024 = 40960000 bytes. The same
  // picture then fits, and its pixels start at the block's data.
  ASSERT_TRUE(block.Allocate(TMemoryBlock::BytesFromKB(0, 40000), "Texture Memory"));
  EXPECT_EQ(block.Size(), 40960000);
  EXPECT_TRUE(picture.InitMemory(true));
  EXPECT_EQ(picture.GetPixels(), block.Data());
  EXPECT_EQ(picture.GetDataSize(), 16000000);
  // FreePixels only drops the picture's pointer into the block. The block keeps its memory.
  picture.FreePixels();
  EXPECT_EQ(picture.GetPixels(), nullptr);
  EXPECT_NE(block.Data(), nullptr);  // the block is not the picture's to free
}

// 2097152 KB is 2^31 bytes, one more than the largest int32, so it is refused. INT64_MAX / 512 KB
// would overflow even int64 once multiplied by 1024. A refused block stays empty. 0 KB falls back
// to the 40000 KB default and succeeds.
TEST(PictureMemory, MemoryBlockRefusesSizesOutsideInt32WithAClearError) {
  struct Case {
    int64_t kilobytes;
    bool allocated;
  };
  const std::vector<Case> cases = {{0, true}, {5000, true}, {2097152, false}, {INT64_MAX / 512, false}};
  for (const auto& c : cases) {
    TLogCapture capture;
    TMemoryBlock block;
    EXPECT_EQ(block.Allocate(TMemoryBlock::BytesFromKB(c.kilobytes, 40000), "Texture Memory"), c.allocated)
        << c.kilobytes;
    if (!c.allocated) {
      EXPECT_TRUE(block.IsEmpty());
      EXPECT_TRUE(capture.HasError("Cannot allocate the memory block \"Texture Memory\""));
    }
  }
}

// Run in a child whose address space is too small for the picture, so the
// heap really refuses it.
TEST(PictureMemoryDeathTest, FailedHeapBufferNamesTheLargestFreeBlock) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child limits its address space to what it maps now plus 64 MiB. The 256 MiB request
  // (262144 KB) must then fail in the heap. The child exits with 0 only when InitMemory failed and
  // the single log record starts with the message and is followed by a digit, the size of the
  // largest free block.
  EXPECT_EXIT(
      {
        // What the process maps now, plus room for small allocations.
        unsigned long long pages = 0;
        if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
          // The first field of statm is the total program size in pages. If it cannot be read,
          // pages stays 0 and the limit is just the 64 MiB margin.
          if (std::fscanf(statm, "%llu", &pages) != 1) pages = 0;
          std::fclose(statm);
        }
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = pages * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE)) + (64ull << 20);
        setrlimit(RLIMIT_AS, &limit);
        TLogCapture capture;
        TPictureMEM picture;
        picture.SetPath(TUtf8String("huge.png"));
        picture.SetSize(8192, 8192);  // 256 MiB: what a picture may take
        const bool made = picture.InitMemory(true);
        const auto records = capture.Records();
        const std::string prefix = "Could not reserve memory (262144 KB) for image 'huge.png'. Largest available "
                                   "memory block is ";
        const bool named = records.size() == 1 && records[0].text.rfind(prefix, 0) == 0 &&
                           std::isdigit(static_cast<unsigned char>(records[0].text[prefix.size()]));
        std::exit(!made && named ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(PictureMemory, RowOrderAndByteOrderDecideWhereAPixelLives) {
  for (bool bottomUp : {false, true}) {
    for (bool redFirst : {false, true}) {
      TPictureMEM picture;
  // The layout is {red first, bottom-up}, and each of the four combinations is tried.
  MakePicture(picture, 3, 2, true, {redFirst, bottomUp});
      Fill(picture, 0, 0, 0, 255);
      Put(picture, 0, 0, 200, 100, 50, 7);
      // When rows are bottom-up, logical row 0 is the last stored row, which for a height of 2
      // sits one stride in.
      const uint8_t* stored = picture.GetPixels() + (bottomUp ? picture.GetStride() : 0);
      // Byte 0 holds red only in the red-first layout, and blue otherwise.
      EXPECT_EQ(stored[0], redFirst ? 200 : 50);
      EXPECT_EQ(stored[2], redFirst ? 50 : 200);
      // GetPixel answers 0xBBGGRR whatever the layout: blue 50 = 0x32, green 100 = 0x64, red 200 =
      // 0xC8.
      EXPECT_EQ(picture.GetPixel(0, 0), 0x3264C8u);
      // The factor scales each channel: 50→25 (0x19), 100→50 (0x32), 200→100 (0x64).
      EXPECT_EQ(picture.GetPixel(0, 0, 0.5f), 0x193264u);
      EXPECT_EQ(picture.GetAlpha(0, 0), 7);
      // Coordinates outside the picture read as 0, and a row past the end gives nullptr.
      EXPECT_EQ(picture.GetPixel(3, 0), 0u);
      EXPECT_EQ(picture.GetPixel(0, -1), 0u);
      EXPECT_EQ(picture.GetRow(2), nullptr);
    }
  }
  TPictureMEM rgb;
  MakePicture(rgb, 2, 2, false);
  EXPECT_EQ(rgb.GetAlpha(0, 0), 0);
  // Without alpha the stride here is 2 × 3 = 6 bytes.
  EXPECT_EQ(rgb.GetStride(), 6);
}

TEST(PictureMemory, HitMaskCellsAndRowSizes) {
  struct Case {
    int width;
    int rowBytes;
  };
  // Each mask cell covers 4 pixels and each byte holds 8 cells. Width 5 gives 2 cells and 1 byte,
  // 32 gives 8 cells and 1 byte, and 33 gives 9 cells and 2 bytes.
  for (const auto& c : std::vector<Case>{{5, 1}, {33, 2}, {32, 1}, {1, 1}}) EXPECT_EQ(THitMask::RowBytesFor(c.width), c.rowBytes);

  TPictureMEM picture;
  MakePicture(picture, 33, 9, true);
  Fill(picture, 10, 20, 30, 255);
  // Pixel (4,0) is the sample of cell (1,0), the top-left pixel of a 4×4 cell.
  Put(picture, 4, 0, 1, 2, 3, 0);      // cell (1, 0) by alpha
  // An alpha of 127 already counts as transparent.
  Put(picture, 32, 8, 1, 2, 3, 127);   // cell (8, 2) by alpha
  // (5,0) is not the top-left pixel of its cell, so its alpha 0 leaves the mask unchanged.
  Put(picture, 5, 0, 1, 2, 3, 0);      // not a sample pixel
  THitMask mask = picture.BuildHitMask(0, eTransparencyAlpha);
  ASSERT_FALSE(mask.IsEmpty());
  EXPECT_EQ(mask.RowBytes(), 2);
  // The 9 rows make 3 mask rows of 2 bytes each, 6 bytes in all.
  EXPECT_EQ(mask.Bytes().size(), 6u);
  // The bits run from the lowest bit up: cell 1 of row 0 is 0x02, and cell 8 of row 2 is bit 0 of
  // byte 2 × 2 + 1 = 5.
  EXPECT_EQ(mask.Bytes()[0], 0x02);
  EXPECT_EQ(mask.Bytes()[5], 0x01);
  // (7,3) lies in cell (1,0) and (8,3) in cell (2,0).
  EXPECT_TRUE(mask.IsTransparent(7, 3));
  EXPECT_FALSE(mask.IsTransparent(8, 3));
  EXPECT_TRUE(mask.IsTransparent(32, 8));
  // Outside the picture nothing can be hit.
  EXPECT_TRUE(mask.IsTransparent(-1, 0));
  EXPECT_TRUE(mask.IsTransparent(33, 0));
  EXPECT_TRUE(mask.IsTransparent(0, 9));

  // 0x1E140A is the fill colour (red 10, green 20, blue 30) in 0xBBGGRR form. Pixels of that
  // colour become transparent, while the pixel written 1,2,3 at (4,0) stays opaque.
  THitMask keyed = picture.BuildHitMask(0x1E140A, eTransparencyColorKey);
  EXPECT_FALSE(keyed.IsTransparent(4, 0));
  EXPECT_TRUE(keyed.IsTransparent(0, 0));

  TPictureMEM rgb;
  MakePicture(rgb, 8, 8, false);
  // A picture without alpha has no mask for the alpha kind or for no transparency.
  EXPECT_TRUE(rgb.BuildHitMask(0, eTransparencyAlpha).IsEmpty());
  EXPECT_TRUE(rgb.BuildHitMask(0, eTransparencyNone).IsEmpty());
}

TEST(PictureMemory, CopyRegionConvertsByteOrderAndColourKey) {
  TPictureMEM source;
  // The source is bottom-up, blue-first RGB. The RGBA target is top-down, so each copy must
  // reorder both rows and bytes.
  MakePicture(source, 4, 4, false, {false, true});
  Fill(source, 9, 9, 9, 255);
  Put(source, 1, 1, 200, 100, 50, 255);
  Put(source, 2, 1, 1, 2, 3, 255);

  struct Case {
    TRect rect;
    int destX, destY;
    bool answer;
    int probeX, probeY;
    uint32_t color;
  };
  // A zero width or height means the whole source. A negative start is cut to 0, and source x 0
  // still lands at destination 0, so the red pixel at (1,1) stays at (1,1). When the destination
  // point lies outside the target, nothing is written and the call returns false.
  const std::vector<Case> cases = {
      {{0, 0, 0, 0}, 0, 0, true, 1, 1, 0x3264C8},       // whole source
      {{-1, -1, 0, 0}, 0, 0, true, 2, 1, 0x030201},     // whole source
      {{1, 1, 1, 1}, 3, 3, true, 3, 3, 0x3264C8},       // one pixel to a corner
      {{-1, 0, 3, 4}, 0, 0, true, 1, 1, 0x3264C8},      // negative x is cut off
      {{1, 1, 10, 10}, 2, 2, true, 2, 2, 0x3264C8},     // clipped to both pictures
      {{0, 0, 1, 1}, 4, 0, false, 0, 0, 0},            // point outside
  };
  for (const auto& c : cases) {
    TPictureMEM target;
  MakePicture(target, 4, 4, true);
    Fill(target, 0, 0, 0, 0);
    EXPECT_EQ(target.CopyRegion(source, c.rect, c.destX, c.destY), c.answer);
    EXPECT_EQ(target.GetPixel(c.probeX, c.probeY), c.color) << c.rect.x << "," << c.rect.width;
    if (c.answer) {
      // An RGB source gives every copied pixel alpha 255.
      EXPECT_EQ(target.GetAlpha(c.probeX, c.probeY), 255);
    }
  }

  TPictureMEM keyed;
  MakePicture(keyed, 4, 4, true);
  // The key 0x030201 is source pixel (2,1) (red 1, green 2, blue 3). It arrives with alpha 0, and
  // the other pixels stay opaque.
  keyed.SetColorKey(0x030201);
  ASSERT_TRUE(keyed.CopyRegion(source, {0, 0, 0, 0}, 0, 0));
  EXPECT_EQ(keyed.GetAlpha(2, 1), 0);
  EXPECT_EQ(keyed.GetAlpha(1, 1), 255);

  TPictureMEM empty;
  // A target with no pixels refuses the copy.
  EXPECT_FALSE(empty.CopyRegion(source, {0, 0, 0, 0}, 0, 0));
}

TEST(PictureMemory, FillAndCopyAndMirror) {
  TPictureMEM source;
  MakePicture(source, 2, 1, true);
  Put(source, 0, 0, 1, 1, 1, 255);
  Put(source, 1, 0, 2, 2, 2, 128);
  source.SetAlpha();
  TPictureMEM target;
  // A 4×2 target is filled with 50,60,70 (0x463C32) at alpha 0. Then the 2×1 source is copied to
  // (1,1), which puts its pixel (1,0), alpha 128, at (2,1).
  ASSERT_TRUE(target.FillAndCopy(source, 4, 2, 50, 60, 70, {0, 0, 0, 0}, 1, 1));
  EXPECT_EQ(target.GetBytesPerPixel(), 4);
  EXPECT_TRUE(target.HasAlpha());
  EXPECT_EQ(target.GetPixel(0, 0), 0x463C32u);
  EXPECT_EQ(target.GetAlpha(0, 0), 0);
  EXPECT_EQ(target.GetPixel(2, 1), 0x020202u);
  EXPECT_EQ(target.GetAlpha(2, 1), 128);

  // MirrorRows reverses each row from left to right. Row 1, which held [fill, 1, 2, fill], becomes
  // [fill, 2, 1, fill].
  target.MirrorRows();
  EXPECT_EQ(target.GetPixel(1, 1), 0x020202u);
  EXPECT_EQ(target.GetPixel(2, 1), 0x010101u);
  EXPECT_EQ(target.GetPixel(3, 1), 0x463C32u);
}

TEST(PictureMemory, SetPixelDataAdoptsALayout) {
  std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  TPictureMEM picture;
  // The layout flags are: no alpha, bottom-up, red first. The last 3-byte pixel row starts with
  // 7,8,9, which reads as 0x090807.
  picture.SetPixelData(bytes.data(), 2, 2, false, true, true);
  EXPECT_EQ(picture.GetWidth(), 2);
  EXPECT_EQ(picture.GetTransparency(), eTransparencyNone);
  EXPECT_EQ(picture.GetPixel(0, 0), 0x090807u);  // bottom-up: row 0 is stored last
  // This time alpha, top-down and blue first: bytes 1,2,3 are blue, green, red, so the pixel reads
  // 0x010203.
  picture.SetPixelData(bytes.data(), 3, 1, true, false, false);
  EXPECT_EQ(picture.GetTransparency(), eTransparencyAlpha);
  EXPECT_EQ(picture.GetPixel(0, 0), 0x010203u);
  picture.FreePixels();
  EXPECT_EQ(bytes[0], 1);  // borrowed bytes stay
}

TEST(PictureMemory, ResizeScalesInStorageOrder) {
  TPictureMEM source;
  MakePicture(source, 8, 8, true);
  Fill(source, 40, 80, 120, 255);
  // With an even fill of 40,80,120, every scaled pixel reads 0x785028 and keeps alpha 255.
  source.SetTransparency(eTransparencyAlpha, 0);
  TPictureMEM small;
  ASSERT_TRUE(small.ResizeImage(source, 4, 2, false));
  EXPECT_EQ(small.GetWidth(), 4);
  EXPECT_EQ(small.GetBufferHeight(), 2);
  EXPECT_EQ(small.GetBytesPerPixel(), 4);
  EXPECT_TRUE(small.HasAlpha());
  EXPECT_EQ(small.GetPixel(2, 1), 0x785028u);
  EXPECT_EQ(small.GetAlpha(2, 1), 255);

  TPictureMEM none;
  // Resizing from a picture with no pixels fails.
  EXPECT_FALSE(small.ResizeImage(none, 4, 2, false));
}

}  // namespace
