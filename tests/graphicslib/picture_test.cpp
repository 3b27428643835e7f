// Pictures on a renderer without OpenGL: loading from the containers (every
// entry encoding, bounded by the entry), the sprite cache on the second
// load, failure flags, draw rectangles with scroll and parallax, hit tests,
// saving, and the preload queue.
#include "graphicslib/picture.h"

#include <gtest/gtest.h>
#include <png.h>

#include "baselib/composedentry.h"
#include "baselib/file.h"
#include "fake_graphics.h"
#include "graphicslib/graphics_instance.h"
#include "graphicslib/paint_control.h"
#include "graphicslib/preload_queue.h"
#include "graphicslib/sprite_texture.h"
#include "picture_container.h"
#include "picture_fixtures.h"
#include "testsupport/log_capture.h"

namespace {
using fixtures::Bytes;
using fixtures::TRgbaImage;

// An opaque picture whose left half is transparent, for hit tests.
TRgbaImage HalfTransparent(int width, int height) {
  // The gradient is made without alpha, so every pixel starts opaque. Then columns x < width / 2
  // get alpha 0, which for width 16 is columns 0 to 7.
  TRgbaImage image = fixtures::Gradient(width, height, false);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width / 2; ++x) image.At(x, y)[3] = 0;
  return image;
}

// An 8-bit, non-interlaced RGBA PNG.
Bytes Png(const TRgbaImage& image) { return fixtures::EncodePng(image, PNG_COLOR_TYPE_RGBA, 8, false); }

// The sprite gets the given kind with colour key 0.
TSprite SpriteOf(const std::string& path, int kind = eTransparencyNone, TPoint position = {}) {
  TSprite sprite;
  sprite.SetPath(TUtf8String(path));
  sprite.SetTransparency(kind, 0);
  sprite.SetPosition(position, -1);
  return sprite;
}

// Whether the decoded pixels of the picture equal the image (alpha of kind 2).
::testing::AssertionResult SamePixels(const TPictureIO& picture, const TRgbaImage& image) {
  // The decoded buffer must match the image's size before any pixel is compared.
  if (picture.GetBufferWidth() != image.width || picture.GetBufferHeight() != image.height)
    return ::testing::AssertionFailure() << "size " << picture.GetBufferWidth() << "x" << picture.GetBufferHeight();
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* p = image.At(x, y);
      // GetPixel keeps red in the lowest byte, so the expected value is put together as R | G << 8
      // | B << 16.
      const uint32_t expected = p[0] | (p[1] << 8) | (p[2] << 16);
      if (picture.GetPixel(x, y) != expected || picture.GetAlpha(x, y) != p[3])
        return ::testing::AssertionFailure() << "pixel " << x << "," << y;
    }
  return ::testing::AssertionSuccess();
}

class PictureTest : public ::testing::Test {
 protected:
  // Every test draws through a fake renderer into a 640×480 view that is made current.
  void SetUp() override {
    SetGraphics(&gfx_);
    view_.InitSize(640, 480);
    view_.SetCurrent();
  }
  void TearDown() override {
    // The sprite cache is cleared so that textures cached in one test cannot serve the loads of
    // the next.
    gfx_.ClearSpriteCache();
    SetGraphics(nullptr);
  }

  TFakeGraphics gfx_{2048, 4096};
  TPaintControl view_;
  TScratchDir dir_;
};
}  // namespace

TEST_F(PictureTest, SecondLoadOfAContainerPictureIsACacheHitThatReadsNothing) {
  const TRgbaImage image = fixtures::Gradient(32, 16, true);
  TPictureContainer container({{"bg.png", Png(image)}});
  TPictureIO first(SpriteOf(container.Name(0)), false);
  // eLoadCacheFirst looks in the sprite cache before it reads the file.
  ASSERT_TRUE(first.Load(container.Name(0), TPictureIO::eLoadCacheFirst));
  TSpriteTexture* texture = first.GetSpriteTexture();
  ASSERT_NE(texture, nullptr);
  // One reference is held by the picture and one by the cache.
  EXPECT_EQ(texture->GetRefCount(), 2);  // the picture and the cache
  EXPECT_EQ(first.GetPixels(), nullptr);  // uploaded pixels are dropped
  const size_t uploads = gfx_.uploads.size();

  // With the container file emptied, only the cache can still serve it.
  container.Truncate();
  TPictureIO second(SpriteOf(container.Name(0)), false);
  ASSERT_TRUE(second.Load(container.Name(0), TPictureIO::eLoadCacheFirst));
  EXPECT_EQ(second.GetSpriteTexture(), texture);
  EXPECT_EQ(texture->GetRefCount(), 3);
  EXPECT_EQ(second.GetWidth(), 32);
  EXPECT_EQ(second.GetHeight(), 16);
  // No new upload took place.
  EXPECT_EQ(gfx_.uploads.size(), uploads);

  // Another transparency is another key: it must read, and cannot.
  TPictureIO keyed(SpriteOf(container.Name(0), eTransparencyColorKey), false);
  // A colour-keyed load has its own cache key. It must read the truncated entry, so it fails and
  // sets the failure flag.
  EXPECT_FALSE(keyed.Load(container.Name(0), TPictureIO::eLoadCacheFirst));
  EXPECT_TRUE(keyed.IsLoadFailed());

  // Unload gives back the picture's reference and clears its size.
  second.Unload();
  EXPECT_EQ(texture->GetRefCount(), 2);
  EXPECT_EQ(second.GetWidth(), 0);
}

TEST_F(PictureTest, UndefinedKindBecomesAlphaAndStillFindsTheCachedTexture) {
  TPictureContainer container({{"bg.png", Png(fixtures::Gradient(8, 8, true))}});
  TPictureIO first(SpriteOf(container.Name(0), eTransparencyUndefined), false);
  ASSERT_TRUE(first.EnsureLoaded());
  EXPECT_EQ(first.GetTransparency(), eTransparencyAlpha);
  EXPECT_TRUE(first.HasAlpha());
  // Key format: path_0_kind_colourkey_keepwhole. Here the undefined kind is stored as alpha (2)
  // once the RGBA PNG is read.
  EXPECT_EQ(first.GetCacheKey(), container.Name(0) + "_0_2_0_0");

  container.Truncate();
  // A second undefined picture resolves to the same key, so it finds the cached texture without
  // reading the truncated entry.
  TPictureIO second(SpriteOf(container.Name(0), eTransparencyUndefined), false);
  ASSERT_TRUE(second.EnsureLoaded());
  EXPECT_EQ(second.GetSpriteTexture(), first.GetSpriteTexture());
  EXPECT_EQ(second.GetTransparency(), eTransparencyAlpha);
  EXPECT_TRUE(second.HasAlpha());
}

TEST_F(PictureTest, CacheKeysNameTransparencyColourKeyAndKeepWhole) {
  struct Row {
    int kind;
    int colorKey;
    bool keepWhole;
    std::string key;
  };
  // The colour key appears in the key only for the colour-key kind: 0xFF00FF is 16711935. The
  // other kinds write 0 even when a key is set.
  const std::vector<Row> rows = {
      {eTransparencyNone, 0x123456, false, "a/b.png_0_0_0_0"},
      {eTransparencyColorKey, 0xFF00FF, false, "a/b.png_0_1_16711935_0"},
      {eTransparencyAlpha, 0x123456, true, "a/b.png_0_2_0_1"},
  };
  for (const Row& row : rows) {
    TSprite sprite = SpriteOf("a/b.png", row.kind);
    sprite.SetTransparency(row.kind, row.colorKey);
    TPictureIO picture(sprite, false);
    // LoadKeepWhole fails because there is no such file, yet the keep-whole flag stays set, so the
    // key ends in _1. The key is built from the sprite's path, which uses a forward slash.
    if (row.keepWhole) picture.LoadKeepWhole("a\\b.png");  // fails: no such file; the flag stays
    EXPECT_EQ(picture.GetCacheKey(), row.key);
  }
}

TEST_F(PictureTest, EveryEntryEncodingDecodesToThePicture) {
  const TRgbaImage image = fixtures::Gradient(24, 20, true);
  // Each storage flag, and the two combinations shown, must decode to the same pixels. A lossless
  // WebP with the picture-header flag is added as well.
  const std::vector<uint32_t> flags = {0, kEntryPictureHeader, kEntryZlib, kEntryScrambled,
                                       kEntryScrambled | kEntryPictureHeader, kEntryChunked, kEntryHeadScrambled};
  std::vector<TPictureEntry> entries;
  for (uint32_t f : flags) entries.push_back({"pic.png", Png(image), f});
  entries.push_back({"pic.webp", fixtures::EncodeWebP(image, true), kEntryPictureHeader});
  TPictureContainer container(entries);
  for (size_t i = 0; i < entries.size(); ++i) {
    TPictureIO picture(SpriteOf(container.Name(i), eTransparencyAlpha), false);
    ASSERT_TRUE(picture.Load(container.Name(i), TPictureIO::eLoadDecodeOnly)) << container.Name(i);
    EXPECT_TRUE(SamePixels(picture, image)) << container.Name(i);
  }
}

TEST_F(PictureTest, ScrambledHeaderIsReallyScrambledInTheContainer) {
  // The header-protected entry read raw is no longer a valid PNG header.
  const Bytes png = Png(fixtures::Gradient(24, 20, true));
  TPictureContainer container({{"pic.png", png, kEntryPictureHeader}});
  TFile window;
  ASSERT_TRUE(TComposedFileManager::OpenFileOrEntry(window, container.Name(0)));
  // Bytes 16 to 23 of a PNG hold the IHDR width and height. Read raw from the entry, they must
  // differ from the original.
  Bytes raw(png.size());
  ASSERT_EQ(window.Read(raw.data(), static_cast<int64_t>(raw.size())), static_cast<int64_t>(png.size()));
  EXPECT_NE(Bytes(raw.begin() + 16, raw.begin() + 24), Bytes(png.begin() + 16, png.begin() + 24));
}

TEST_F(PictureTest, CodecsReadOnlyTheirEntryNeverTheNextOne) {
  // Each picture is split in two entries: the first is a truncated file whose
  // missing part lies right behind it in the container.
  const Bytes png = Png(fixtures::Gradient(40, 40, false));
  std::vector<uint8_t> palette(768);
  // The values wrap modulo 256. Any palette works, because the load must fail.
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>(i * 7);
  const Bytes pcx = fixtures::EncodePcxPalette(4, 4, std::vector<uint8_t>(16, 3), palette, 4);
  const size_t pngCut = png.size() / 2;
  // The last 769 bytes of a 256-colour PCX are the palette marker and the 768 palette bytes. They
  // move to the next entry, d.pcx.
  const size_t pcxCut = pcx.size() - 769;
  TPictureContainer container({{"a.png", Bytes(png.begin(), png.begin() + pngCut)},
                               {"b.png", Bytes(png.begin() + pngCut, png.end())},
                               {"c.pcx", Bytes(pcx.begin(), pcx.begin() + pcxCut)},
                               {"d.pcx", Bytes(pcx.begin() + pcxCut, pcx.end())}});
  TLogCapture log;
  // Entries 0 and 2 are truncated files whose missing bytes sit right behind them in the
  // container. A codec that read past its entry would find those bytes and succeed.
  for (size_t i : {0u, 2u}) {
    TPictureIO picture(SpriteOf(container.Name(i)), false);
    EXPECT_FALSE(picture.Load(container.Name(i), TPictureIO::eLoadCacheFirst)) << container.Name(i);
    EXPECT_TRUE(picture.IsLoadFailed());
    EXPECT_EQ(picture.GetSpriteTexture(), nullptr);
  }
}

TEST_F(PictureTest, MissingFileFailsOnceUntilTheValueChanges) {
  const std::string path = (dir_.Path() / "late.png").string();
  TPictureIO picture(SpriteOf(path), false);
  TLogCapture log;
  // Draw tries to load the missing file, marks the picture as failed, and logs nothing.
  picture.Draw(1.0f, 0xFFFFFF);
  EXPECT_TRUE(picture.IsLoadFailed());
  EXPECT_EQ(log.Count(LOG_ERROR) + log.Count(LOG_WARNING), 0u);  // nothing logged for a missing file

  // The file appears; a failed picture does not try again...
  const Bytes png = Png(fixtures::Gradient(4, 4, false));
  WriteBytes(path, png);
  // The failure flag stops Draw from trying again, even though the file now exists.
  picture.Draw(1.0f, 0xFFFFFF);
  EXPECT_EQ(picture.GetSpriteTexture(), nullptr);
  // ...an equal value keeps the flag, a different one clears it.
  picture.CopyFrom(SpriteOf(path));
  EXPECT_TRUE(picture.IsLoadFailed());
  // Only a different position makes a different value here, and it clears the flag.
  picture.CopyFrom(SpriteOf(path, eTransparencyNone, {1, 1}));
  EXPECT_FALSE(picture.IsLoadFailed());
  picture.Draw(1.0f, 0xFFFFFF);
  EXPECT_NE(picture.GetSpriteTexture(), nullptr);
  // The two draws made while the picture was failed sent nothing to the renderer.
  EXPECT_EQ(gfx_.sprites.size(), 1u);
}

TEST_F(PictureTest, FailedUploadLeavesNoTextureAndMarksThePicture) {
  // A renderer whose page textures cannot be made.
  struct TNoPages : TFakeGraphics {
    // Every page texture fails to be made.
    bool CreateTexture(int, int, int, TTexturePage& page) override {
      page.texture.reset();
      return false;
    }
  } noPages;
  SetGraphics(&noPages);
  TPictureContainer container({{"bg.png", Png(fixtures::Gradient(16, 16, false))}});
  const size_t texturesBefore = TSpriteTexture::AllTextures().size();
  TPictureIO picture(SpriteOf(container.Name(0)), false);
  EXPECT_FALSE(picture.EnsureLoaded());
  EXPECT_TRUE(picture.IsLoadFailed());
  EXPECT_EQ(picture.GetSpriteTexture(), nullptr);
  // A failed upload leaves no cache entry and registers no texture.
  EXPECT_EQ(noPages.GetSpriteCacheCount(), 0);
  EXPECT_EQ(TSpriteTexture::AllTextures().size(), texturesBefore);
  // The checks above are all EXPECTs, so the shared renderer is always restored here before
  // TearDown runs.
  SetGraphics(&gfx_);
}

TEST_F(PictureTest, ExtensionChoosesTheCodecByItsFirstThreeLetters) {
  const TRgbaImage image = fixtures::Gradient(6, 6, false);
  struct Row {
    std::string name;
    Bytes bytes;
    bool loads;
  };
  // Only the first three letters of the extension choose the codec, with case ignored. So "Png",
  // "web" and "jpg" load, while "jpe" and "txt" do not, even when the bytes are a valid PNG.
  const std::vector<Row> rows = {
      {"a.Png", Png(image), true},
      {"b.webp", fixtures::EncodeWebP(image, true), true},
      {"c.jpeg", fixtures::EncodeJpeg(image, fixtures::TJpegKind::Color, 90), false},
      {"d.jpg", fixtures::EncodeJpeg(image, fixtures::TJpegKind::Color, 90), true},
      {"e.txt", Png(image), false},
  };
  for (const Row& row : rows) {
    const std::string path = (dir_.Path() / row.name).string();
    WriteBytes(path, row.bytes);
    TPictureIO picture(SpriteOf(path), false);
    EXPECT_EQ(picture.EnsureLoaded(), row.loads) << row.name;
  }
}

TEST_F(PictureTest, EnsureSizeReadsOnlyTheHeader) {
  TPictureContainer container({{"bg.png", Png(fixtures::Gradient(30, 12, false))}});
  TPictureIO picture(SpriteOf(container.Name(0), eTransparencyUndefined), false);
  // Only the header is read. That is enough for the size, and for turning the undefined kind into
  // alpha for an RGBA PNG, without making a texture or an upload.
  EXPECT_TRUE(picture.EnsureSize());
  EXPECT_EQ(picture.GetWidth(), 30);
  EXPECT_EQ(picture.GetHeight(), 12);
  EXPECT_EQ(picture.GetTransparency(), eTransparencyAlpha);
  EXPECT_EQ(picture.GetSpriteTexture(), nullptr);
  EXPECT_TRUE(gfx_.uploads.empty());

  TSprite other = SpriteOf(container.Name(0), eTransparencyUndefined);
  // ReadHeaderFor writes the header's size and kind into another sprite.
  EXPECT_TRUE(picture.ReadHeaderFor(other));
  EXPECT_EQ(other.GetWidth(), 30);
  EXPECT_EQ(other.GetTransparency(), eTransparencyAlpha);
}

TEST_F(PictureTest, EnsureSizeFindsHeadersFarIntoTheFile) {
  // A GIF whose image descriptor follows 20 KB of comments, and small
  // pictures of every format.
  fixtures::TGifSpec gif{5, 3, std::vector<uint8_t>(15, 1), {0, 0, 0, 255, 255, 255}, {}, false, {}, 0};
  // 100 comments of 200 bytes each put about 20 KB ahead of the image descriptor.
  for (int i = 0; i < 100; ++i) {
    const Bytes comment = fixtures::GifComment(std::string(200, 'c'));
    gif.extensions.insert(gif.extensions.end(), comment.begin(), comment.end());
  }
  const TRgbaImage image = fixtures::Gradient(7, 9, false);
  TPictureContainer container(
      {{"long.gif", fixtures::EncodeGif(gif)},
       {"a.png", Png(image)},
       {"b.jpg", fixtures::EncodeJpeg(image, fixtures::TJpegKind::Color, 90)},
       {"c.webp", fixtures::EncodeWebP(image, false)},
       {"d.pcx", fixtures::EncodePcxRgb(image, 8)}});
  const std::vector<TSize> sizes = {{5, 3}, {7, 9}, {7, 9}, {7, 9}, {7, 9}};
  for (size_t i = 0; i < sizes.size(); ++i) {
    TPictureIO picture(SpriteOf(container.Name(i)), false);
    // The return value is not checked. The size that was found is what counts.
    picture.EnsureSize();
    EXPECT_EQ(TSize(picture.GetWidth(), picture.GetHeight()), sizes[i]) << container.Name(i);
  }
}

TEST_F(PictureTest, DrawRectanglesFollowScrollParallaxOffsetScaleAndMirror) {
  struct Row {
    const char* what;
    TPoint scroll, offset;
    TPoint position;
    int factor;
    float scale;
    bool mirrored;
    TRect source;
    TRectF dest;
  };
  // The rows fit a shift of scroll × (100 + factor) / 100. With factor 100 the shift is 200: 150 −
  // 200 = −50, so 50 columns are cut from the left. Factor −100 does not scroll at all. Mirrored,
  // the 20 columns cut on screen come from the right of the source, so source x stays 0. A scale
  // of 50 halves the size. The offset adds to the position. At 600 only 40 of the 100 columns fit
  // the 640 view, and at 700 both rectangles are zero.
  const std::vector<Row> rows = {
      {"factor 0", {100, 0}, {0, 0}, {150, 10}, 0, 100, false, {0, 0, 100, 50}, {50, 10, 100, 50}},
      {"factor 100 cuts 50", {100, 0}, {0, 0}, {150, 10}, 100, 100, false, {50, 0, 50, 50}, {0, 10, 50, 50}},
      {"factor -100", {100, 0}, {0, 0}, {150, 10}, -100, 100, false, {0, 0, 100, 50}, {150, 10, 100, 50}},
      {"mirrored, left 20 cut", {0, 0}, {0, 0}, {-20, 0}, 0, 100, true, {0, 0, 80, 50}, {0, 0, 80, 50}},
      {"half scale", {0, 0}, {0, 0}, {10, 10}, 0, 50, false, {0, 0, 100, 50}, {10, 10, 50, 25}},
      {"offset", {0, 0}, {30, 40}, {10, 10}, 0, 100, false, {0, 0, 100, 50}, {40, 50, 100, 50}},
      {"right edge cut", {0, 0}, {0, 0}, {600, 0}, 0, 100, false, {0, 0, 40, 50}, {600, 0, 40, 50}},
      {"outside", {0, 0}, {0, 0}, {700, 0}, 0, 100, false, {0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (const Row& row : rows) {
    TPaintControl control;
    control.InitSize(640, 480);
    control.SetScrollPosition(row.scroll);
    control.SetOffset(row.offset.x, row.offset.y);
    control.SetCurrent();
    TSprite sprite = SpriteOf("p.png", eTransparencyNone, row.position);
    // The row's scale replaces the −1 set by SpriteOf.
    sprite.SetPosition(row.position, row.scale);
    if (row.mirrored) sprite.SetMirrored();
    TPictureIO picture(sprite, false);
    // The size is set directly, so ComputeDrawRects needs no file.
    picture.SetSize(100, 50);
    picture.SetScrollFactor(row.factor, row.factor);
    TRect source;
    TRectF dest;
    picture.ComputeDrawRects(source, dest);
    EXPECT_EQ(source, row.source) << row.what;
    EXPECT_EQ(dest, row.dest) << row.what;
  }
}

TEST_F(PictureTest, DrawSendsTheRectanglesAndSkipsPicturesOutsideTheView) {
  TPictureContainer container({{"bg.png", Png(fixtures::Gradient(64, 32, false))}});
  TPictureIO picture(SpriteOf(container.Name(0), eTransparencyNone, {10, 20}), false);
  picture.Draw(0.5f, 0x00FF00);
  ASSERT_EQ(gfx_.sprites.size(), 1u);
  // The whole picture is drawn at its position, at its native size.
  EXPECT_EQ(gfx_.sprites[0].source, (TRect{0, 0, 64, 32}));
  EXPECT_EQ(gfx_.sprites[0].dest, (TRectF{10, 20, 64, 32}));
  EXPECT_EQ(gfx_.sprites[0].tint, 0x00FF00);
  EXPECT_EQ(picture.GetLastDrawRect(), (TRect{10, 20, 64, 32}));

  // A part is drawn at the picture's position, at the part's size.
  picture.DrawPart({16, 8, 20, 10}, 1.0f, 0xFFFFFF);
  ASSERT_EQ(gfx_.sprites.size(), 2u);
  EXPECT_EQ(gfx_.sprites[1].source, (TRect{16, 8, 20, 10}));
  EXPECT_EQ(gfx_.sprites[1].dest, (TRectF{10, 20, 20, 10}));

  // DrawInRect stretches the picture to the given rectangle.
  picture.DrawInRect({1, 2, 300, 200}, 1.0f, 0xFFFFFF);
  EXPECT_EQ(gfx_.sprites[2].dest, (TRectF{1, 2, 300, 200}));

  picture.CopyFrom(SpriteOf(container.Name(0), eTransparencyNone, {900, 20}));
  // At x 900 the picture lies outside the 640 view, so no sprite is sent. The last draw rectangle
  // is still updated.
  picture.Draw(1.0f, 0xFFFFFF);
  EXPECT_EQ(gfx_.sprites.size(), 3u);
  EXPECT_EQ(picture.GetLastDrawRect(), (TRect{900, 20, 64, 32}));
}

TEST_F(PictureTest, HitTestsAnswerTransparentOutsideThePicture) {
  TPictureContainer container({{"half.png", Png(HalfTransparent(16, 8))}});
  // The second argument asks for a hit mask. HalfTransparent(16, 8) makes columns 0 to 7
  // transparent.
  TPictureIO withMask(SpriteOf(container.Name(0), eTransparencyAlpha), true);
  ASSERT_TRUE(withMask.EnsureLoaded());
  struct Row {
    int x, y;
    bool transparent;
  };
  // A result of true means transparent. Every point outside the 16×8 picture is transparent.
  const std::vector<Row> rows = {{0, 0, true},  {7, 7, true},   {8, 0, false}, {15, 7, false},
                                 {-1, 0, true}, {16, 0, true}, {9, 8, true},  {9, -1, true}};
  for (const Row& row : rows) EXPECT_EQ(withMask.HitTest(row.x, row.y), row.transparent) << row.x << "," << row.y;

  // Without a mask every point counts as opaque.
  TPictureIO withoutMask(SpriteOf(container.Name(0), eTransparencyNone), false);
  // Without a mask even (100,100), outside the picture, counts as opaque.
  ASSERT_TRUE(withoutMask.EnsureLoaded());
  EXPECT_FALSE(withoutMask.HitTest(0, 0));
  EXPECT_FALSE(withoutMask.HitTest(100, 100));
}

// A picture that takes its texture from the sprite cache answers hit tests
// the same whatever picture of the same file loaded it first.
TEST_F(PictureTest, HitTestsDoNotDependOnWhichPictureLoadedFirst) {
  TPictureContainer container({{"half.png", Png(HalfTransparent(16, 8))}});
  // The picture is sampled every 4 pixels and written as one letter per point: T for transparent,
  // o for opaque.
  auto hits = [](const TPictureIO& picture) {
    std::string cells;
    for (int y = 0; y < 8; y += 4)
      for (int x = 0; x < 16; x += 4) cells += picture.HitTest(x, y) ? 'T' : 'o';
    return cells;
  };
  for (int kind : {eTransparencyAlpha, eTransparencyColorKey}) {
    SCOPED_TRACE(kind);
    std::string alone;
    {
      // The first run loads the picture with a mask straight from the file, for reference.
      TPictureIO picture(SpriteOf(container.Name(0), kind), true);
      ASSERT_TRUE(picture.EnsureLoaded());
      alone = hits(picture);
    }
    gfx_.ClearSpriteCache();
    // The reference must contain a transparent cell, or the comparison below would prove nothing.
    EXPECT_NE(alone.find('T'), std::string::npos);
    // This picture loads and caches the texture without making a mask.
    TPictureIO first(SpriteOf(container.Name(0), kind), false);
    ASSERT_TRUE(first.EnsureLoaded());
    TPictureIO second(SpriteOf(container.Name(0), kind), true);
    ASSERT_TRUE(second.EnsureLoaded());
    ASSERT_EQ(second.GetSpriteTexture(), first.GetSpriteTexture());  // from the cache
    // The masked picture, although it took its texture from the cache, must still answer as the
    // reference did.
    EXPECT_EQ(hits(second), alone);
    gfx_.ClearSpriteCache();
  }
}

TEST_F(PictureTest, SavedPngAndWebPReadBack) {
  const TRgbaImage image = fixtures::Gradient(20, 10, true);
  TPictureContainer container({{"src.png", Png(image)}});
  TPictureIO picture(SpriteOf(container.Name(0), eTransparencyAlpha), false);
  ASSERT_TRUE(picture.Load(container.Name(0), TPictureIO::eLoadDecodeOnly));
  for (bool webp : {false, true}) {
    const std::string path = (dir_.Path() / (webp ? "out.webp" : "out.png")).string();
    ASSERT_TRUE(picture.SaveToFile(path, webp));
    TPictureIO back(SpriteOf(path, eTransparencyAlpha), false);
    ASSERT_TRUE(back.Load(path, TPictureIO::eLoadDecodeOnly));
    EXPECT_EQ(back.GetWidth(), 20);
    EXPECT_EQ(back.GetHeight(), 10);
    // The WebP is checked only for its size.
    if (!webp) {
      EXPECT_TRUE(SamePixels(back, image));
    }
  }
}

TEST_F(PictureTest, PreloadQueueWithoutPreloadersQueuesAndCancels) {
  TPreloadQueue& queue = gfx_.GetPreloadQueue();
  // The renderer's own queue has no preload threads, so nothing is decoded in the background.
  EXPECT_EQ(queue.GetThreadCount(), 0);
  TPictureContainer container({{"a.png", Png(fixtures::Gradient(8, 8, false))},
                               {"b.png", Png(fixtures::Gradient(9, 8, false))},
                               {"c.png", Png(fixtures::Gradient(10, 8, false))}});
  TPictureIO a(SpriteOf(container.Name(0)), false), b(SpriteOf(container.Name(1)), false),
      c(SpriteOf(container.Name(2)), false);
  queue.Enqueue({&a, &b, &c});
  for (TPictureIO* p : {&a, &b, &c}) EXPECT_EQ(p->GetPreloadState(), TPictureIO::ePreloadQueued);
  std::vector<TPictureIO*> finished;
  // Without threads no request has finished.
  queue.TakeFinished(finished);
  EXPECT_TRUE(finished.empty());

  // Drawing loads at once on this thread; releasing leaves the queue.
  a.Draw(1.0f, 0xFFFFFF);
  EXPECT_NE(a.GetSpriteTexture(), nullptr);
  // Releasing takes a out of the queue, which leaves the requests for b and c.
  a.Release();
  EXPECT_EQ(a.GetPreloadState(), TPictureIO::ePreloadNone);
  EXPECT_EQ(queue.GetRequestCount(), 2u);

  // A cached picture takes its texture and is not queued.
  TPictureIO again(SpriteOf(container.Name(0)), false);
  // The texture is already cached, so EnqueueOne hands it over at once and adds no request.
  EXPECT_TRUE(queue.EnqueueOne(&again));
  EXPECT_NE(again.GetSpriteTexture(), nullptr);
  EXPECT_EQ(again.GetPreloadState(), TPictureIO::ePreloadNone);
  EXPECT_EQ(queue.GetRequestCount(), 2u);

  // Cancelling a list with nothing pending changes nothing.
  queue.Cancel({&again});
  EXPECT_EQ(queue.GetRequestCount(), 2u);
  queue.Cancel({&b, &c});
  EXPECT_EQ(queue.GetRequestCount(), 0u);
  // Cancelled pictures end in ePreloadDone, not ePreloadNone.
  EXPECT_EQ(b.GetPreloadState(), TPictureIO::ePreloadDone);
}

TEST_F(PictureTest, PreloaderDecodesAheadAndTheMainThreadUploads) {
  TPictureContainer container({{"a.png", Png(fixtures::Gradient(8, 8, false))},
                               {"b.png", Png(fixtures::Gradient(9, 8, false))}});
  TPreloadQueue queue;
  // One preload thread decodes. Textures are made only when the main thread calls UploadFinished.
  queue.StartThreads(1, 1 << 20);
  TPictureIO a(SpriteOf(container.Name(0)), false), b(SpriteOf(container.Name(1)), false);
  queue.Enqueue({&a, &b});
  std::vector<TPictureIO*> uploaded;
  // UploadFinished is polled for up to 400 × 5 ms, 2 seconds, until both pictures have textures.
  for (int i = 0; i < 400 && (!a.GetSpriteTexture() || !b.GetSpriteTexture()); ++i) {
    queue.UploadFinished();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_NE(a.GetSpriteTexture(), nullptr);
  EXPECT_NE(b.GetSpriteTexture(), nullptr);
  EXPECT_EQ(b.GetPreloadState(), TPictureIO::ePreloadDone);
  EXPECT_EQ(b.GetWidth(), 9);
}

TEST_F(PictureTest, FailedUploadLeavesNoTextureAndMarksThePictureFailed) {
  TPictureContainer container({{"a.png", Png(fixtures::Gradient(8, 8, false))}});
  // A page size of 2 is too small, so the upload fails and the error is logged.
  gfx_.SetTexturePageSize(2);  // no part with its gap fits a page this small
  TLogCapture log;
  TPictureIO picture(SpriteOf(container.Name(0)), false);
  EXPECT_FALSE(picture.Load(container.Name(0), TPictureIO::eLoadCacheFirst));
  EXPECT_TRUE(picture.IsLoadFailed());
  EXPECT_EQ(picture.GetSpriteTexture(), nullptr);
  // Nothing is cached after the failed upload.
  EXPECT_EQ(gfx_.GetSpriteCacheCount(), 0);
  EXPECT_TRUE(log.HasError("Texture page size 2 is too small for sprite parts"));
}

TEST_F(PictureTest, RenderTextureHoldsATextureOnlyWhenTheRendererMadeOne) {
  struct Row {
    int bytesPerPixel;
    bool made;
  };
  // The renderer makes textures for 4 and 3 bytes per pixel but not for 2. A negative id means no
  // texture, and then the picture holds none.
  for (const Row& row : std::vector<Row>{{4, true}, {3, true}, {2, false}}) {
    TPictureIO picture;
    const int id = picture.CreateRenderTexture(16, 8, row.bytesPerPixel, false);
    EXPECT_EQ(id >= 0, row.made) << row.bytesPerPixel;
    EXPECT_EQ(picture.GetSpriteTexture() != nullptr, row.made) << row.bytesPerPixel;
    if (row.made) {
      EXPECT_EQ(picture.GetWidth(), 16);
    }
  }
}
