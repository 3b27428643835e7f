// Placing sprites into texture pages: splitting, trimming, one-colour
// pictures, slot reuse, statistics, and the upload layout with its gaps.
#include <gtest/gtest.h>

#include "fake_graphics.h"
#include "recording_statistics.h"
#include "graphicslib/sprite_texture.h"
#include "testsupport/log_capture.h"

namespace {
// Lets a test unpack the texture and CreateSpriteTexture's result in one structured binding; on
// failure the texture may still be set and must still be released.
struct TCreated {
  TSpriteTexture* texture = nullptr;
  bool ok = false;
};

// Always passes 4 bytes per texel and a tightly packed stride of width * 4, so a 3000-wide picture
// gets a stride of 12000; keepWhole is handed on unchanged.
TCreated Create(TFakeGraphics& gfx, const std::vector<uint8_t>& pixels, int width, int height, bool keepWhole = false) {
  TCreated created;
  created.ok = gfx.CreateSpriteTexture(created.texture, pixels.data(), width, height, 4, width * 4, keepWhole);
  return created;
}

// The offset is computed in size_t so that large pictures cannot overflow int. The lowest byte of
// rgba is red, so 0xFF336699 stores 0x99, 0x66, 0x33, then alpha 0xFF.
void SetPixel(std::vector<uint8_t>& pixels, int width, int x, int y, uint32_t rgba) {
  uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
  p[0] = rgba & 0xFF;
  p[1] = (rgba >> 8) & 0xFF;
  p[2] = (rgba >> 16) & 0xFF;
  p[3] = rgba >> 24;
}
}  // namespace

// Every part reserves one gap column and row beyond its source span. The first part covers source
// columns 0 to 2046, which is 2046 + 1 = 2047 wide. The second starts at 2044, so it is 956 + 1 =
// 957 wide. Both are 100 + 1 = 101 high. The edge flags mark the side where each part was cut.
TEST(TexturePagesTest, WideSpriteIsSplitWithOneColumnOverlap) {
  TFakeGraphics gfx(2048);
  auto [texture, ok] = Create(gfx, PatternPixels(3000, 100), 3000, 100);
  ASSERT_TRUE(ok);
  ASSERT_EQ(texture->Parts().size(), 2u);
  const TTexturePart& first = texture->Parts()[0];
  const TTexturePart& second = texture->Parts()[1];
  EXPECT_EQ(first.ReservedArea().width, 2047);
  EXPECT_EQ(first.ReservedArea().height, 101);
  EXPECT_EQ(first.sourceLeft, 0);
  EXPECT_EQ(first.sourceRight, 2046);
  EXPECT_EQ(first.edgeFlags, kEdgeRight);
  EXPECT_EQ(second.ReservedArea().width, 957);
  EXPECT_EQ(second.ReservedArea().height, 101);
  EXPECT_EQ(second.sourceLeft, 2044);
  EXPECT_EQ(second.sourceRight, 3000);
  EXPECT_EQ(second.edgeFlags, kEdgeLeft);
  // The second part does not fit beside the first one in the first page.
  EXPECT_EQ(gfx.GetTexturePageCount(), 1);
  // Too wide to sit beside the first part, the second part goes below it. It starts at the first
  // part's reserved height of 101.
  EXPECT_EQ(second.pageIndex, 0);
  EXPECT_EQ(second.pageTop, 101);
  gfx.ReleaseSpriteTexture(texture);
}

TEST(TexturePagesTest, LoneSpriteTakesItsAreaPlusTheGap) {
  TFakeGraphics gfx(2048);
  auto [texture, ok] = Create(gfx, PatternPixels(100, 100), 100, 100);
  ASSERT_TRUE(ok);
  ASSERT_EQ(texture->Parts().size(), 1u);
  const TTexturePart& part = texture->Parts()[0];
  EXPECT_EQ(part.SourceRect(), (TRect{0, 0, 100, 100}));
  EXPECT_EQ(part.pageLeft, 0);
  EXPECT_EQ(part.pageTop, 0);
  EXPECT_EQ(part.pageRight, 100);
  EXPECT_EQ(part.pageBottom, 100);
  EXPECT_EQ(part.edgeFlags, 0);
  // The used texels include the gap: 101 * 101 = 10201. GetSize counts only the picture's bytes:
  // 100 * 100 * 4 = 40000.
  EXPECT_EQ(gfx.Page(0).usedTexels, 101 * 101);
  EXPECT_EQ(texture->GetSize(), 40000);

  // Uploaded at the page corner: the picture, then a transparent column and row.
  ASSERT_EQ(gfx.uploads.size(), 1u);
  const auto& upload = gfx.uploads[0];
  EXPECT_EQ(upload.x, 0);
  EXPECT_EQ(upload.y, 0);
  EXPECT_EQ(upload.width, 101);
  EXPECT_EQ(upload.height, 101);
  EXPECT_EQ(upload.At(99, 99)[0], 99);
  EXPECT_EQ(upload.At(99, 99)[3], 255);
  EXPECT_EQ(upload.At(100, 50)[3], 0);
  EXPECT_EQ(upload.At(50, 100)[3], 0);
  gfx.ReleaseSpriteTexture(texture);
}

// A part that is not at a page edge is uploaded from one texel before it, so its leading
// transparent gap is written as well. For example, pageLeft 101 gives upload.x 100 and a width of
// 1 + 50 + 1 = 52.
TEST(TexturePagesTest, PartAwayFromTheCornerIsUploadedWithALeadingGap) {
  TFakeGraphics gfx(2048);
  auto a = Create(gfx, PatternPixels(100, 100), 100, 100);
  auto b = Create(gfx, PatternPixels(50, 60), 50, 60);
  ASSERT_TRUE(a.ok && b.ok);
  const TTexturePart& part = b.texture->Parts()[0];
  ASSERT_TRUE(part.pageLeft > 0 || part.pageTop > 0);
  const auto& upload = gfx.uploads[1];
  EXPECT_EQ(upload.x, std::max(part.pageLeft - 1, 0));
  EXPECT_EQ(upload.y, std::max(part.pageTop - 1, 0));
  // Each is 1 exactly when a leading gap column or row comes before the picture in the upload.
  const int firstColumn = part.pageLeft > 0 ? 1 : 0;
  const int firstRow = part.pageTop > 0 ? 1 : 0;
  EXPECT_EQ(upload.width, 51 + firstColumn);
  EXPECT_EQ(upload.height, 61 + firstRow);
  EXPECT_EQ(upload.At(firstColumn, firstRow)[3], 255);
  if (firstColumn) {
    EXPECT_EQ(upload.At(0, firstRow)[3], 0);
  }
  if (firstRow) {
    EXPECT_EQ(upload.At(firstColumn, 0)[3], 0);
  }
  // The last picture texel lies 49 and 59 past the leading gap; its green equals its row.
  EXPECT_EQ(upload.At(firstColumn + 49, firstRow + 59)[1], 59);
  gfx.ReleaseSpriteTexture(a.texture);
  gfx.ReleaseSpriteTexture(b.texture);
}

// The opaque block is 100 x 60 at (10, 10) inside a fully transparent 120 x 80 frame. The block's
// red holds the row and its green the column. Only the block is kept, while the texture still
// reports the picture's full width.
TEST(TexturePagesTest, TransparentFrameIsTrimmed) {
  TFakeGraphics gfx(2048);
  std::vector<uint8_t> pixels(120 * 80 * 4, 0);
  for (int y = 10; y < 70; ++y)
    for (int x = 10; x < 110; ++x) SetPixel(pixels, 120, x, y, 0xFF000000u | (x << 8) | y);
  auto [texture, ok] = Create(gfx, pixels, 120, 80);
  ASSERT_TRUE(ok);
  ASSERT_EQ(texture->Parts().size(), 1u);
  EXPECT_EQ(texture->Parts()[0].SourceRect(), (TRect{10, 10, 100, 60}));
  EXPECT_EQ(texture->GetWidth(), 120);
  EXPECT_EQ(gfx.uploads[0].At(0, 0)[0], 10);  // the first kept pixel's red is its row
  // The ten transparent top rows are trimmed away, not counted as one-colour rows.
  EXPECT_EQ(texture->Uniform().topRows, 0);
  gfx.ReleaseSpriteTexture(texture);
}

// The right 24 columns are made transparent, so only 40 of the 64 columns stay.
TEST(TexturePagesTest, TrailingTransparencyIsTrimmedEvenWithAnOpaqueCorner) {
  TFakeGraphics gfx(2048);
  auto pixels = PatternPixels(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 40; x < 64; ++x) SetPixel(pixels, 64, x, y, 0);
  auto [texture, ok] = Create(gfx, pixels, 64, 64);
  ASSERT_TRUE(ok);
  EXPECT_EQ(texture->Parts()[0].SourceRect(), (TRect{0, 0, 40, 64}));
  gfx.ReleaseSpriteTexture(texture);
}

// A picture of a single opaque colour is stored as that colour and its extent alone. No part and
// no page are created, and its size is 0 bytes.
TEST(TexturePagesTest, OneColourPictureNeedsNoTexels) {
  TFakeGraphics gfx(2048);
  std::vector<uint8_t> pixels(30 * 20 * 4);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) SetPixel(pixels, 30, x, y, 0xFF336699u);
  auto [texture, ok] = Create(gfx, pixels, 30, 20);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(texture->Parts().empty());
  EXPECT_EQ(texture->GetSize(), 0);
  EXPECT_EQ(texture->Uniform().topRows, 20);
  EXPECT_EQ(texture->Uniform().leftColumns, 30);
  EXPECT_EQ(texture->Uniform().colour, 0xFF336699u);
  EXPECT_EQ(gfx.GetTexturePageCount(), 0);
  gfx.ReleaseSpriteTexture(texture);
}

// The blue top 5 rows and left 7 columns are cut. What stays starts at (7, 5) and is 50 - 7 = 43
// wide and 40 - 5 = 35 high.
TEST(TexturePagesTest, OneColourTopRowsAndLeftColumnsAreCut) {
  TFakeGraphics gfx(2048);
  auto pixels = PatternPixels(50, 40);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 50; ++x)
      if (y < 5 || x < 7) SetPixel(pixels, 50, x, y, 0xFF0000FFu);
  auto [texture, ok] = Create(gfx, pixels, 50, 40);
  ASSERT_TRUE(ok);
  EXPECT_EQ(texture->Uniform().topRows, 5);
  EXPECT_EQ(texture->Uniform().leftColumns, 7);
  EXPECT_EQ(texture->Parts()[0].SourceRect(), (TRect{7, 5, 43, 35}));
  gfx.ReleaseSpriteTexture(texture);
}

// With keepWhole the transparent frame stays: the source rectangle is the whole 120 x 80.
TEST(TexturePagesTest, KeepWholeNeitherTrimsNorSpills) {
  TFakeGraphics gfx(512);
  std::vector<uint8_t> framed(120 * 80 * 4, 0);
  for (int y = 10; y < 70; ++y)
    for (int x = 10; x < 110; ++x) SetPixel(framed, 120, x, y, 0xFFFFFFFFu);
  auto whole = Create(gfx, framed, 120, 80, true);
  ASSERT_TRUE(whole.ok);
  EXPECT_EQ(whole.texture->Parts()[0].SourceRect(), (TRect{0, 0, 120, 80}));

  // A page with a large hole: a normal sprite spills into it, a keep-whole one opens a page.
  TFakeGraphics spill(512);
  // The filler reserves 301 x 401 of the 512 page, which leaves 211 columns beside it and 111 rows
  // below it.
  auto filler = Create(spill, PatternPixels(300, 400), 300, 400);
  ASSERT_EQ(spill.GetTexturePageCount(), 1);
  // A 400 x 200 keep-whole picture needs 401 x 201, fits in neither hole, and opens a second page
  // in one piece.
  auto kept = Create(spill, PatternPixels(400, 200), 400, 200, true);
  EXPECT_EQ(spill.GetTexturePageCount(), 2);
  EXPECT_EQ(kept.texture->Parts().size(), 1u);
  // The same picture without keepWhole starts in the first page's hole and is split into several
  // parts.
  auto split = Create(spill, PatternPixels(400, 200), 400, 200);
  EXPECT_EQ(split.texture->Parts()[0].pageIndex, 0);
  EXPECT_GT(split.texture->Parts().size(), 1u);
  // Each texture is released through the graphics object that created it.
  for (auto* t : {whole.texture}) gfx.ReleaseSpriteTexture(t);
  for (auto* t : {filler.texture, kept.texture, split.texture}) spill.ReleaseSpriteTexture(t);
}

// Each 200 x 200 picture reserves 201 x 201. Two of them cannot share a 256 page, so each gets its
// own page.
TEST(TexturePagesTest, ReleasingTheLastPartFreesThePageForReuse) {
  TFakeGraphics gfx(256);
  auto a = Create(gfx, PatternPixels(200, 200), 200, 200);
  auto b = Create(gfx, PatternPixels(200, 200), 200, 200);
  ASSERT_EQ(gfx.GetTexturePageCount(), 2);
  gfx.ReleaseSpriteTexture(a.texture);
  EXPECT_EQ(gfx.deleted, 1);
  EXPECT_FALSE(gfx.Page(0).texture);
  EXPECT_EQ(gfx.Page(0).usedTexels, 0);
  // A 220 x 220 picture takes the freed first slot at its left edge, so the page count stays 2.
  auto c = Create(gfx, PatternPixels(220, 220), 220, 220);
  EXPECT_EQ(gfx.GetTexturePageCount(), 2);
  EXPECT_EQ(c.texture->Parts()[0].pageIndex, 0);
  EXPECT_EQ(c.texture->Parts()[0].pageLeft, 0);
  EXPECT_TRUE(gfx.Page(0).texture);
  gfx.ReleaseSpriteTexture(b.texture);
  gfx.ReleaseSpriteTexture(c.texture);
}

// The input has three bytes per texel, and a stride of 0 is passed. Texel 1's red is input byte 3,
// and every uploaded texel gets alpha 255.
TEST(TexturePagesTest, ThreeByteInputIsExpandedToOpaqueRgba) {
  TFakeGraphics gfx(256);
  std::vector<uint8_t> rgb(10 * 4 * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i);
  TSpriteTexture* texture = nullptr;
  ASSERT_TRUE(gfx.CreateSpriteTexture(texture, rgb.data(), 10, 4, 3, 0, false));
  ASSERT_EQ(gfx.uploads.size(), 1u);
  EXPECT_EQ(gfx.uploads[0].At(1, 0)[0], 3);
  EXPECT_EQ(gfx.uploads[0].At(1, 0)[3], 255);
  EXPECT_EQ(gfx.Page(0).bytesPerTexel, 4);
  gfx.ReleaseSpriteTexture(texture);
}

// Without pixels, the keep-whole texture gets a page of its own that is 640 wide, larger than the
// 256 default. Nothing is uploaded, and the texture's id is the page's texture name.
TEST(TexturePagesTest, TextureWithoutPixelsReservesItsOwnPage) {
  TFakeGraphics gfx(256);
  TSpriteTexture* texture = nullptr;
  ASSERT_TRUE(gfx.CreateSpriteTexture(texture, nullptr, 640, 480, 4, 640 * 4, true));
  ASSERT_EQ(texture->Parts().size(), 1u);
  EXPECT_EQ(texture->Parts()[0].SourceRect(), (TRect{0, 0, 640, 480}));
  EXPECT_EQ(gfx.Page(0).width, 640.0f);
  EXPECT_EQ(gfx.GetTextureId(texture), static_cast<int>(gfx.Page(0).texture->name));
  EXPECT_TRUE(gfx.uploads.empty());
  gfx.ReleaseSpriteTexture(texture);
  EXPECT_FALSE(gfx.Page(0).texture);
}

// Two bytes per texel is refused, yet an empty texture is still handed back. It must still be
// released, and its id is -1.
TEST(TexturePagesTest, UnsupportedTexelSizeFailsAndLeavesAnEmptyTexture) {
  TFakeGraphics gfx(256);
  TSpriteTexture* texture = nullptr;
  std::vector<uint8_t> pixels(16 * 16 * 2, 7);
  EXPECT_FALSE(gfx.CreateSpriteTexture(texture, pixels.data(), 16, 16, 2, 32, false));
  ASSERT_NE(texture, nullptr);
  EXPECT_TRUE(texture->Parts().empty());
  EXPECT_EQ(gfx.GetTextureId(texture), -1);
  gfx.ReleaseSpriteTexture(texture);
}

// The refusal logs the requested size, and no page is made.
TEST(TexturePagesTest, HugeSizesAreRefused) {
  TFakeGraphics gfx(256);
  TLogCapture log;
  TSpriteTexture* texture = nullptr;
  EXPECT_FALSE(gfx.CreateSpriteTexture(texture, nullptr, 50000, 50000, 4, 200000, false));
  EXPECT_TRUE(log.HasError("50000x50000"));
  EXPECT_EQ(gfx.GetTexturePageCount(), 0);
  gfx.ReleaseSpriteTexture(texture);
}

// One preallocated 256 page holds the first 201 x 201 reservation. The second does not fit and
// triggers the warning.
TEST(TexturePagesTest, PreallocatedPagesWarnWhenExhausted) {
  TFakeGraphics gfx(256);
  gfx.PreallocateTextures(1);
  TLogCapture log;
  auto a = Create(gfx, PatternPixels(200, 200), 200, 200);
  EXPECT_EQ(a.texture->Parts()[0].pageIndex, 0);
  EXPECT_EQ(log.Count(LOG_WARNING), 0u);
  auto b = Create(gfx, PatternPixels(200, 200), 200, 200);
  EXPECT_TRUE(log.HasWarning("Preallocated textures are used but no free texture was found."));
  gfx.ReleaseSpriteTexture(a.texture);
  gfx.ReleaseSpriteTexture(b.texture);
}

// Each 1023 x 1023 picture reserves 1024 x 1024, so both fit the first 2048 page. Each page needs
// 2048 * 2048 * 4 bytes = 16384 KB, two pages 32768 KB. The parts use 2 * 1024 * 1024 * 4 bytes =
// 8192 KB, which makes 25 %.
TEST(TexturePagesTest, StatisticsText) {
  TFakeGraphics gfx(2048);
  gfx.PreallocateTextures(2);
  auto a = Create(gfx, PatternPixels(1023, 1023), 1023, 1023);
  auto b = Create(gfx, PatternPixels(1023, 1023), 1023, 1023);
  ASSERT_EQ(b.texture->Parts()[0].pageIndex, 0);
  std::vector<std::string> lines;
  gfx.GetTextureStatistics(lines);
  const std::vector<std::string> expected = {
      "Total Number Of Used Textures: 2 (Unused: 0)", "Total Needed Texture Size: 32768 KB",
      "Total Used Texture Size: 8192 KB", "Average Fill Ratio: 25 %", ""};
  EXPECT_EQ(lines, expected);

  std::vector<std::string> empty;
  TFakeGraphics none(2048);
  // With no pages at all, the ratio line reads 0 %.
  none.GetTextureStatistics(empty);
  EXPECT_EQ(empty[3], "Average Fill Ratio: 0 %");
  gfx.ReleaseSpriteTexture(a.texture);
  gfx.ReleaseSpriteTexture(b.texture);
}

// The retained texture counts as shared, so it is filled blue and outlined. Its 100 x 50 part is
// drawn at half size, 50 x 25, at the given position.
TEST(TexturePagesTest, PageViewDrawsPartsAndAnswersItsText) {
  TFakeGraphics gfx(256);
  auto a = Create(gfx, PatternPixels(100, 50), 100, 50);
  a.texture->Retain();  // shared: drawn blue with an outline
  TPoint position{10, 20};
  std::string text;
  ASSERT_TRUE(gfx.GetTexturePageInfo(0, position, 0x202020, 0.8f, text, 2.0f, -100, -100));
  EXPECT_EQ(position, (TPoint{310, 276}));
  ASSERT_EQ(gfx.sprites.size(), 1u);
  EXPECT_EQ(gfx.sprites[0].dest, (TRectF{10, 20, 128, 128}));
  EXPECT_EQ(gfx.fills[0].rect, (TRect{9, 19, 129, 129}));
  EXPECT_EQ(gfx.fills[1].colour, 0x0000FF);
  EXPECT_EQ(gfx.fills[1].rect, (TRect{10, 20, 50, 25}));
  EXPECT_EQ(gfx.outlines[0].colour, 0xFF00FF);
  // 101 x 51 texels of 65536: 7 %, 256 KB page.
  EXPECT_EQ(text, "Ratio: 7%, Memory Size: 20/256 KB, Byte/Texel: 4");
  // Page index 1 does not exist, so the call answers false.
  EXPECT_FALSE(gfx.GetTexturePageInfo(1, position, 0, 1, text, 1, 0, 0));
  a.texture->Release();
  gfx.ReleaseSpriteTexture(a.texture);
}

TEST(GraphicsInterfaceTest, MemoryBlocksFollowTheSettings) {
  struct TRow {
    int kilobytes;
    int32_t bytes;
  };
  // A size of zero or below falls back to 40000 KB, which is 40960000 bytes. 5000 KB gives 5000 *
  // 1024 = 5120000 bytes. The light map block is fixed in every row.
  for (const TRow& row : {TRow{0, 40960000}, TRow{-3, 40960000}, TRow{5000, 5120000}}) {
    TFakeGraphics gfx(256, row.kilobytes);
    EXPECT_EQ(gfx.GetTextureMemoryBlock()->Size(), row.bytes) << row.kilobytes;
    EXPECT_EQ(gfx.GetLightMapBlock()->Size(), 12288000);
    EXPECT_TRUE(gfx.HasMemoryBlocks());
  }
  bool redFirst = false, bottomUp = true;
  TFakeGraphics gfx(256);
  gfx.GetPixelLayout(redFirst, bottomUp);
  EXPECT_TRUE(redFirst);
  EXPECT_FALSE(bottomUp);
}

TEST(GraphicsInterfaceTest, TextureMemoryBeyondTheIntRangeIsRefused) {
  TLogCapture log;
  // 3000000 KB * 1024 is 3072000000 bytes, beyond the int32 maximum of 2147483647, so no blocks
  // are made and an error is logged.
  TFakeGraphics gfx(256, 3000000);  // about 3 GB
  EXPECT_FALSE(gfx.HasMemoryBlocks());
  EXPECT_GT(log.Count(LOG_ERROR), 0u);
}

TEST(GraphicsInterfaceTest, BlocksAreMeasuredForTheMemoryChart) {
  TRecordingStatistics statistics;
  TFakeGraphics gfx(256, 1024, &statistics);
  // Each block's measurement sits between a begin and an end, in the order texture memory, light
  // map, then the first preloader block.
  const std::vector<std::string> expected = {"begin Texture Memory",  "end", "begin Light Map Block",
                                             "end", "begin Preloader Block 0", "end"};
  EXPECT_EQ(statistics.calls, expected);
}
