// Test helper: a renderer without OpenGL that records every draw (sprites
// with picture, source and destination rectangle, alpha, tint and mirroring;
// fills, outlines, lines, polygons, particles, movie frames) as records and
// as text lines, so a test can compare whole frames. Pictures are named by a
// hash of their pixels and their size, so the log does not depend on the
// order textures were made in. Screen captures succeed (a picture of the
// render size in one colour) or fail, as the test sets.
//
// It installs itself as the process-wide renderer while it lives: make it
// before and destroy it after every picture drawn through it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphicslib/graphics_instance.h"
#include "graphicslib/graphics_interface.h"
#include "graphicslib/picture_mem.h"
#include "graphicslib/sprite_texture.h"

// Stands in for the process-wide renderer with no OpenGL behind it. Texture creation still runs
// through the base class, and each texture pointer it yields is named in `names_`. Every draw
// override builds one `TDraw` through RecordSprite, RecordRect, RecordPoints or Record and appends
// it to the public `draws`, which tests read directly or through Lines and Sprites. Both capture
// paths fill a render-sized picture with one colour, or fail, as SetCaptureSucceeds decides.
// Frame, present and capture counters run on their own and are not touched by Clear.
class TRecordingGraphics : public TGraphicsInterface {
 public:
  // Sprites() keeps only eSprite, so lightmapped sprites are left out of it.
  enum TDrawKind { eSprite, eSpriteLightmapped, eFill, eOutline, eLine, eLineStrip, ePolygon, eParticles, eMovieFrame };

  struct TDraw {
    TDrawKind kind = eSprite;
    // Only sprite records set this; the `picture` string keeps the name after the texture is
    // destroyed.
    const TSpriteTexture* texture = nullptr;
    std::string picture;  // the texture's name: its pixel hash and size
    TRect source;  // a fill's or outline's rectangle too
    TRectF dest;
    float alpha = 1.0f;
    // Stays -1 for lightmapped sprites and for every draw that is not a sprite.
    int tint = -1;
    bool mirrored = false;
    // Set only by fills, outlines, lines, strips and polygons.
    int colour = 0;
    std::vector<TPoint> points;
    // The record as one line of text.
    std::string text;
  };

  // `previous_` is read before SetGraphics(this), so the destructor can put back whatever renderer
  // was installed before this one.
  explicit TRecordingGraphics(int renderWidth = 640, int renderHeight = 480)
      : TGraphicsInterface(16 * 1024, 0, 0), previous_(GetGraphics()) {
    SetTexturePageSize(1024);
    renderWidth_ = renderWidth;
    renderHeight_ = renderHeight;
    // The letterbox always covers the whole render area from the origin, so draws are never offset
    // or scaled.
    letterbox_ = {0, 0, renderWidth, renderHeight};
    SetGraphics(this);
  }
  ~TRecordingGraphics() override {
    // The cache is emptied while this is still the installed renderer.
    ClearSpriteCache();
    // The previous renderer is put back only if nothing replaced this one in the meantime, so
    // destroying recorders out of order leaves the later one installed.
    if (GetGraphics() == this) SetGraphics(previous_);
  }

  // What was drawn since the last Clear.
  std::vector<TDraw> draws;
  // The draws as text lines, one per draw.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const TDraw& draw : draws) lines.push_back(draw.text);
    return lines;
  }
  std::vector<TDraw> Sprites() const {
    std::vector<TDraw> sprites;
    for (const TDraw& draw : draws)
      if (draw.kind == eSprite) sprites.push_back(draw);
    return sprites;
  }
  // Only the records are dropped; captureCount, frameCount and presentCount keep counting.
  void Clear() { draws.clear(); }

  // Captures succeed with a picture of this colour (0xBBGGRR), or fail.
  void SetCaptureSucceeds(bool succeeds, int colour = 0x404040) {
    captureSucceeds_ = succeeds;
    captureColour_ = colour;
  }
  // Counts attempts, failed ones included. CaptureScreen counts once, through CaptureScreenTo.
  int captureCount = 0;
  int frameCount = 0;
  int presentCount = 0;
  // Runs after every presented frame; a blocking transition needs it to move
  // a fixed clock on.
  std::function<void()> onPresent;

  // The name of a texture, as the draw records give it.
  std::string NameOf(const TSpriteTexture* texture) const {
    // A texture that was never named, or a null one, shows as "?"; a missing light map prints "
    // light ?".
    auto it = names_.find(texture);
    return it == names_.end() ? std::string("?") : it->second;
  }

  // The renderer's operations.
  void* CreateCanvas(void*) override { return nullptr; }
  void SetWindow(void*, void*) override {}
  // The window size is ignored; only the render size matters.
  bool Init(const TSize&, const TSize& renderSize, TRect& letterbox) override {
    renderWidth_ = renderSize.width;
    renderHeight_ = renderSize.height;
    letterbox = letterbox_ = {0, 0, renderSize.width, renderSize.height};
    return true;
  }
  bool InitGlew() override { return true; }
  void SetClearColor(int) override {}
  void ResizeScene(const TSize& windowSize, const TSize& renderSize, TRect& letterbox) override {
    Init(windowSize, renderSize, letterbox);
  }
  void BeginFrame() override { ++frameCount; }
  // frameCount and presentCount are counted separately, so EndFrame(false) leaves presentCount
  // behind frameCount.
  void EndFrame(bool present) override {
    if (present) Present();
  }
  void Present() override {
    ++presentCount;
    if (onPresent) onPresent();
  }
  bool CreateSpriteTexture(TSpriteTexture*& texture, const uint8_t* pixels, int width, int height, int bytesPerPixel,
                           int stride, bool keepWhole) override {
    const bool made = TGraphicsInterface::CreateSpriteTexture(texture, pixels, width, height, bytesPerPixel, stride,
                                                              keepWhole);
    // The name is stored whenever a texture pointer came back, even if `made` is false.
    if (texture) names_[texture] = PictureName(pixels, width, height, bytesPerPixel, stride);
    return made;
  }
  bool DestroySpriteTexture(TSpriteTexture*& texture) override {
    // The entry is erased before the base call, which takes the pointer by reference and may
    // change it.
    names_.erase(texture);
    return TGraphicsInterface::DestroySpriteTexture(texture);
  }
  bool DrawParticleSystem(TParticleSystem*, const TPoint& position) override {
    Record(eParticles, "particles at " + Point(position));
    return true;
  }
  bool DrawParticleEmitter(TParticleEmitter*, TSpriteTexture*, int, const TPoint& position, const TSize&) override {
    Record(eParticles, "emitter at " + Point(position));
    return true;
  }
  void DrawSprite(TSpriteTexture* texture, const TRect& source, const TRectF& dest, float alpha, bool mirrored,
                  int tint, int) override {
    // The last argument is ignored; the tint is kept.
    RecordSprite(eSprite, "sprite ", texture, source, dest, alpha, mirrored, tint, "");
  }
  void DrawSpriteLightmapped(TSpriteTexture* texture, const TRect& source, const TRectF& dest, float alpha,
                             bool mirrored, TSpriteTexture* lightMap, const TPoint&) override {
    // Lightmapped records carry no tint, and the light map's position is ignored.
    RecordSprite(eSpriteLightmapped, "lightmapped ", texture, source, dest, alpha, mirrored, -1,
                 " light " + NameOf(lightMap));
  }
  bool CreateTexture(int width, int height, int bytesPerTexel, TTexturePage& page) override {
    // Texture names count up from 1 and name no GL object.
    page.texture = std::make_unique<TGLTexture>(TGLTexture{++lastTextureName_, width, height, bytesPerTexel});
    return true;
  }
  void DeleteTexture(TTexturePage& page) override { page.texture.reset(); }
  void EnableMipmapFilter(unsigned int) override {}
  void SetupTexture(int, int, unsigned int) override {}
  bool CaptureScreenTexture(TSpriteTexture*& texture) override {
    // The texture is cleared first, so a failed capture always hands back null.
    texture = nullptr;
    ++captureCount;
    if (!captureSucceeds_) return false;
    // Widened to size_t before multiplying; 640 x 480 gives 1,228,800 bytes of RGBA.
    std::vector<uint8_t> pixels(static_cast<size_t>(renderWidth_) * renderHeight_ * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
      // The colour is 0xBBGGRR, so its low byte becomes the red byte; 0x404040 fills R, G and B
      // with 0x40.
      pixels[i] = captureColour_ & 0xFF;
      pixels[i + 1] = (captureColour_ >> 8) & 0xFF;
      pixels[i + 2] = (captureColour_ >> 16) & 0xFF;
      pixels[i + 3] = 255;
    }
    // The capture goes through this class's own CreateSpriteTexture, so it is named by pixel hash
    // like any other picture.
    return CreateSpriteTexture(texture, pixels.data(), renderWidth_, renderHeight_, 4, renderWidth_ * 4, true);
  }
  void SetLineStyle(bool, bool, float, int, uint16_t) override {}
  void FillRect(const TRect& rect, int colour, float alpha) override { RecordRect(eFill, "fill ", rect, colour, alpha); }
  void DrawRect(const TRect& rect, int colour, float alpha) override {
    RecordRect(eOutline, "rect ", rect, colour, alpha);
  }
  void DrawLine(const TPoint& a, const TPoint& b, int colour, float alpha) override {
    RecordPoints(eLine, "line", {a, b}, colour, alpha);
  }
  void DrawLineStrip(const std::vector<TPoint>& points, int colour, float alpha) override {
    RecordPoints(eLineStrip, "strip", points, colour, alpha);
  }
  void DrawPolygon(const std::vector<TPoint>& points, int colour, float alpha) override {
    RecordPoints(ePolygon, "polygon", points, colour, alpha);
  }
  void CaptureScreen(bool) override {
    // The old picture is dropped first, so a failed capture leaves GetScreenPicture returning
    // null.
    screen_.reset();
    auto picture = std::make_unique<TPictureMEM>();
    if (CaptureScreenTo(*picture)) screen_ = std::move(picture);
  }
  bool CaptureScreenTo(TPictureMEM& picture) override {
    ++captureCount;
    if (!captureSucceeds_) return false;
    picture.SetSize(renderWidth_, renderHeight_);
    // A failed allocation still counts as a capture.
    if (!picture.InitMemory(false)) return false;
    for (int y = 0; y < renderHeight_; ++y) {
      uint8_t* row = picture.GetRow(y);
      // WritePixel returns the row pointer moved past the pixel it wrote.
      for (int x = 0; x < renderWidth_; ++x)
        row = picture.WritePixel(row, captureColour_ & 0xFF, (captureColour_ >> 8) & 0xFF,
                                 (captureColour_ >> 16) & 0xFF, 255);
    }
    return true;
  }
  TPictureMEM* GetScreenPicture() override { return screen_.get(); }
  void ReleaseScreenPicture(bool) override { screen_.reset(); }
  void DrawMovieFrame(const uint8_t*) override { Record(eMovieFrame, "movie frame"); }
  void CreateMovieTexture(int, int, bool) override {}
  void DeleteMovieTexture() override {}
  bool CheckLastError() override { return false; }

 protected:
  void UploadTextureRegion(const TTexturePage&, int, int, int, int, const uint8_t*) override {}

 private:
  static std::string Number(float value) {
    char text[32];
    // Three decimals, so 0.5 prints as "0.500" and float noise below that rounds away from the
    // text.
    std::snprintf(text, sizeof(text), "%.3f", value);
    return text;
  }
  static std::string Point(const TPoint& p) { return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")"; }
  static std::string Rect(const TRect& r) {
    return "(" + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
           std::to_string(r.height) + ")";
  }
  static std::string RectF(const TRectF& r) {
    return "(" + Number(r.x) + "," + Number(r.y) + "," + Number(r.width) + "," + Number(r.height) + ")";
  }
  // FNV-1a over the rows, then the size.
  static std::string PictureName(const uint8_t* pixels, int width, int height, int bytesPerPixel, int stride) {
    // FNV-1a hashing: offset basis 2166136261, prime 16777619. Each row hashes only width *
    // bytesPerPixel bytes and skips the stride padding, so the same pixels stored at different
    // strides get the same name. Null pixels leave the hash at the basis, and only the size then
    // tells such pictures apart.
    uint32_t hash = 2166136261u;
    if (pixels)
      for (int y = 0; y < height; ++y)
        for (int i = 0; i < width * bytesPerPixel; ++i) {
          hash ^= pixels[static_cast<size_t>(y) * stride + i];
          hash *= 16777619u;
        }
    char text[48];
    // For example, "#" followed by eight hex digits, then ":32x16".
    std::snprintf(text, sizeof(text), "#%08x:%dx%d", hash, width, height);
    return text;
  }
  void RecordSprite(TDrawKind kind, const char* name, const TSpriteTexture* texture, const TRect& source,
                    const TRectF& dest, float alpha, bool mirrored, int tint, const std::string& more) {
    TDraw draw;
    draw.kind = kind;
    draw.texture = texture;
    draw.picture = NameOf(texture);
    draw.source = source;
    draw.dest = dest;
    draw.alpha = alpha;
    draw.tint = tint;
    draw.mirrored = mirrored;
    // For example: "sprite #<hash>:32x32 src (0,0,32,32) dst (10.000,20.000,32.000,32.000) alpha
    // 1.000 tint -1", with " mirrored" last when set.
    draw.text = name + draw.picture + " src " + Rect(source) + " dst " + RectF(dest) + " alpha " + Number(alpha) +
                " tint " + std::to_string(tint) + more + (mirrored ? " mirrored" : "");
    draws.push_back(std::move(draw));
  }
  // A rectangle's record keeps it in the source field.
  void RecordRect(TDrawKind kind, const char* name, const TRect& rect, int colour, float alpha) {
    TDraw draw;
    draw.kind = kind;
    draw.source = rect;
    draw.colour = colour;
    draw.alpha = alpha;
    draw.text = name + Rect(rect) + " colour " + std::to_string(colour) + " alpha " + Number(alpha);
    draws.push_back(std::move(draw));
  }
  // Particle and movie-frame records carry nothing but their kind and text.
  void Record(TDrawKind kind, std::string text) {
    TDraw draw;
    draw.kind = kind;
    draw.text = std::move(text);
    draws.push_back(std::move(draw));
  }
  void RecordPoints(TDrawKind kind, const char* name, const std::vector<TPoint>& points, int colour, float alpha) {
    TDraw draw;
    draw.kind = kind;
    draw.points = points;
    draw.colour = colour;
    draw.alpha = alpha;
    draw.text = name;
    // Points keep their order; a line gives "line (0,0) (5,5) colour 255 alpha 1.000".
    for (const TPoint& p : points) draw.text += " " + Point(p);
    draw.text += " colour " + std::to_string(colour) + " alpha " + Number(alpha);
    draws.push_back(std::move(draw));
  }

  TGraphicsInterface* previous_;
  // Keyed by texture pointer; CreateSpriteTexture fills it and DestroySpriteTexture erases from
  // it.
  std::map<const TSpriteTexture*, std::string> names_;
  // Owns the last picture CaptureScreen took; ReleaseScreenPicture and the next capture drop it.
  std::unique_ptr<TPictureMEM> screen_;
  bool captureSucceeds_ = true;
  int captureColour_ = 0x404040;
  unsigned int lastTextureName_ = 0;
};
