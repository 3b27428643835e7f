// The abstract renderer through which the whole game draws: 38 virtual
// operations (window and frame, texture pages and sprite textures, sprite,
// particle and primitive drawing, screen capture and movie frames), plus what
// every renderer shares: the memory blocks pictures are decoded into, the
// page list with its packing, the render size and letterbox, the texture
// filter settings and the statistics of the debug console. One instance
// lives for the whole run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphicslib/rect_ops.h"
#include "graphicslib/memory_block.h"
#include "graphicslib/texture_page.h"

class TGraphicsStatistics;
class TPictureMEM;
class TSignalSlot;
class TParticleSystem;
class TParticleEmitter;
class TPreloadQueue;
class TSpriteCache;
class TSpriteTexture;

// Kinds of PlayTransition.
enum TTransitionKind : int {
  kTransitionFadeIn = 1,     // from black
  kTransitionFadeOut = 2,    // to black
  kTransitionCrossFade = 4,
  kTransitionSlideLeft = 5,
  kTransitionSlideRight = 6,
  kTransitionIrisClosing = 8,
  kTransitionIrisOpening = 9,
};

class TGraphicsInterface {
 public:
  // Sizes in KB come from the game's settings; 0 or less picks the default.
  // The preload thread count is not used: pictures load on the main thread.
  TGraphicsInterface(int textureMemoryKB, int preloadThreads, int preloadBlockKB,
                     TGraphicsStatistics* statistics = nullptr);

  // The operations, in slot order.
  virtual ~TGraphicsInterface();                                                        // 0
  virtual void* CreateCanvas(void* hostWindow) = 0;                                    // 1
  virtual void SetWindow(void* deviceContext, void* hostWindow) = 0;                   // 2
  virtual bool Init(const TSize& windowSize, const TSize& renderSize, TRect& letterbox) = 0;  // 3
  virtual bool InitGlew() = 0;                                                          // 4
  virtual void SetClearColor(int colour) = 0;                                           // 5
  virtual void ResizeScene(const TSize& windowSize, const TSize& renderSize, TRect& letterbox) = 0;  // 6
  virtual void BeginFrame() = 0;                                                        // 7
  virtual void EndFrame(bool present) = 0;                                              // 8
  virtual void ResetTexturePages();                                                     // 9
  virtual void Present() = 0;                                                           // 10
  virtual bool CreateSpriteTexture(TSpriteTexture*& texture, const uint8_t* pixels, int width, int height,
                                   int bytesPerPixel, int stride, bool keepWhole);      // 11
  virtual void ReleaseSpriteTexture(TSpriteTexture* texture);                           // 12
  virtual bool DestroySpriteTexture(TSpriteTexture*& texture);                          // 13
  virtual bool DrawParticleSystem(TParticleSystem* system, const TPoint& position) = 0;  // 14
  virtual bool DrawParticleEmitter(TParticleEmitter* emitter, TSpriteTexture* texture, int unused,
                                   const TPoint& position, const TSize& screenSize) = 0;  // 15
  virtual void DrawSprite(TSpriteTexture* texture, const TRect& source, const TRectF& dest, float alpha,
                          bool mirrored, int tint, int program) = 0;                    // 16
  virtual void DrawSpriteLightmapped(TSpriteTexture* texture, const TRect& source, const TRectF& dest,
                                     float alpha, bool mirrored, TSpriteTexture* lightMap,
                                     const TPoint& unused) = 0;                        // 17
  virtual bool CreateTexture(int width, int height, int bytesPerTexel, TTexturePage& page) = 0;  // 18
  virtual void DeleteTexture(TTexturePage& page) = 0;                                   // 19
  virtual int GetTextureId(const TSpriteTexture* texture);                              // 20
  virtual void EnableMipmapFilter(unsigned int textureName) = 0;                        // 21
  virtual void SetupTexture(int width, int height, unsigned int textureName) = 0;       // 22
  virtual bool CaptureScreenTexture(TSpriteTexture*& texture) = 0;                      // 23
  virtual void SetLineStyle(bool stipple, bool smooth, float width, int stippleFactor,
                            uint16_t stipplePattern) = 0;                               // 24
  virtual void FillRect(const TRect& rect, int colour, float alpha) = 0;               // 25
  virtual void DrawRect(const TRect& rect, int colour, float alpha) = 0;               // 26
  virtual void DrawLine(const TPoint& a, const TPoint& b, int colour, float alpha) = 0;  // 27
  virtual void DrawLineStrip(const std::vector<TPoint>& points, int colour, float alpha) = 0;  // 28
  virtual void DrawPolygon(const std::vector<TPoint>& points, int colour, float alpha) = 0;  // 29
  virtual void CaptureScreen(bool keep) = 0;                                            // 30
  virtual bool CaptureScreenTo(TPictureMEM& picture) = 0;                               // 31
  virtual TPictureMEM* GetScreenPicture() = 0;                                          // 32
  virtual void ReleaseScreenPicture(bool force) = 0;                                    // 33
  virtual void DrawMovieFrame(const uint8_t* rgbPixels) = 0;                            // 34
  virtual void CreateMovieTexture(int width, int height, bool fit) = 0;                 // 35
  virtual void DeleteMovieTexture() = 0;                                                // 36
  virtual bool CheckLastError() = 0;                                                    // 37

  TGraphicsInterface(const TGraphicsInterface&) = delete;
  TGraphicsInterface& operator=(const TGraphicsInterface&) = delete;

  // Whether the memory blocks could be allocated; start-up stops when not.
  bool HasMemoryBlocks() const { return !textureMemory_.IsEmpty() && !lightMapBlock_.IsEmpty(); }

  int GetRenderWidth() const { return renderWidth_; }
  int GetRenderHeight() const { return renderHeight_; }
  TRect GetLetterbox() const { return letterbox_; }
  bool IsFramebufferInUse() const { return framebufferInUse_; }
  virtual bool IsFullscreen() const { return false; }

  TMemoryBlock* GetTextureMemoryBlock() { return &textureMemory_; }
  TMemoryBlock* GetLightMapBlock() { return &lightMapBlock_; }
  void GetPixelLayout(bool& redFirst, bool& bottomUp) const {
    redFirst = redFirst_;
    bottomUp = bottomUp_;
  }

  // The sprite cache and the preload queue the renderer owns, and the
  // cache's forwarders. A find matches the key exactly; add and release
  // match it ignoring case.
  TSpriteCache& GetSpriteCache() { return *spriteCache_; }
  TPreloadQueue& GetPreloadQueue() { return *preloadQueue_; }
  TSpriteTexture* FindCachedSprite(const std::string& key) const;
  void AddCachedSprite(const std::string& key, TSpriteTexture* texture);
  bool ReleaseCachedSprite(const std::string& key);
  void ClearSpriteCache();
  int GetSpriteCacheCount() const;
  void GetSpriteCacheStatistics(std::vector<std::string>& lines) const;

  // Texture pages. The page size is set once the OpenGL context exists.
  void SetTexturePageSize(int size) { texturePageSize_ = size; }
  int GetTexturePageSize() const { return texturePageSize_; }
  int GetTexturePageCount() const { return static_cast<int>(pages_.size()); }
  const std::vector<std::unique_ptr<TTexturePage>>& GetTexturePages() const { return pages_; }
  void PreallocateTextures(int count);
  bool FindSprite(int width, int height, int bytesPerTexel, TSpriteTexture* texture, bool keepWhole,
                  const uint8_t* pixels, int stride);
  bool FindSpritePart(int width, int height, int bytesPerTexel, TTexturePart& part);
  void FreeTexturePart(const TTexturePart& part);

  void SetTextureFilters(int minificationNearest, int magnificationNearest) {
    minFilterNearest_ = minificationNearest;
    magFilterNearest_ = magnificationNearest;
  }

  // Debug console.
  void GetTextureStatistics(std::vector<std::string>& lines) const;
  bool GetTexturePageInfo(int pageIndex, TPoint& position, int backgroundColour, float backgroundAlpha,
                          std::string& text, float scale, int mouseX, int mouseY);

  void SetStatistics(TGraphicsStatistics* statistics) { statistics_ = statistics; }

  // Plays one scene transition, blocking until its time has passed: 1 fade
  // in from black, 2 fade out to black, 4 cross-fade, 5 and 6 slides to the
  // left and right, 8 and 9 the iris closing and opening; other kinds draw
  // nothing. The live game is kept going through signals to the game
  // control (frame update, paint, interfaces) and the sound engine (fade
  // steps); either may be null. The transition takes over both pictures and
  // releases them. A duration of 0 or less shows the finished state at once.
  void PlayTransition(int kind, int durationMs, TSpriteTexture* oldPicture, TSpriteTexture* newPicture,
                      TSignalSlot* soundEngine, TSignalSlot* gameControl);

 protected:
  // Sends one region of RGBA texels into a page's texture.
  virtual void UploadTextureRegion(const TTexturePage& page, int x, int y, int width, int height,
                                   const uint8_t* rgba) = 0;

  void AddMemoryEntry(int64_t bytes, const char* label);
  void BeginMemoryMeasure(const char* label);
  void EndMemoryMeasure();
  void BeginFrameTiming(int phase);
  void EndFrameTiming(int phase);

  // The scratch rows a part is uploaded from, made once at the largest size.
  uint8_t* UploadBuffer(size_t bytes);

  TMemoryBlock textureMemory_;
  TMemoryBlock lightMapBlock_;
  TMemoryBlock captureBlock_;
  int minFilterNearest_ = 0;
  int magFilterNearest_ = 0;
  int renderWidth_ = 0;
  int renderHeight_ = 0;
  TRect letterbox_;
  int windowWidth_ = 0;
  int windowHeight_ = 0;
  bool framebufferInUse_ = false;
  unsigned int framebuffer_ = 0;
  unsigned int renderbuffer_ = 0;
  bool redFirst_ = true;
  bool bottomUp_ = false;
  bool preallocated_ = false;

 private:
  // Finds room for a k x l reservation in an existing page, or makes a page;
  // k and l may shrink when the part spills into a page's largest hole.
  bool ReservePageArea(int& k, int& l, int bytesPerTexel, bool keepWhole, bool& clippedX, bool& clippedY,
                       TRect& corner, int& pageIndex);
  int TakeEmptyPageSlot();
  void UploadPart(const TTexturePart& part, const uint8_t* pixels, int stride);

  std::vector<std::unique_ptr<TTexturePage>> pages_;
  std::vector<uint8_t> uploadBuffer_;
  int texturePageSize_ = 256;
  TGraphicsStatistics* statistics_ = nullptr;
  // Last, so they go first: cached textures are deleted before the pages.
  std::unique_ptr<TSpriteCache> spriteCache_;
  std::unique_ptr<TPreloadQueue> preloadQueue_;
};
