// The OpenGL renderer: draws the game at its own render size into an
// off-screen framebuffer and shows it letterboxed in the window, with sprites
// from texture pages (alpha, tint, mirroring), primitives, a light-map
// shader, screen capture from the framebuffer and movie frames. Needs an
// OpenGL 2.0 compatibility context made current by the player shell.
#pragma once

#include <memory>
#include <vector>

#include "graphicslib/gl_features.h"
#include "graphicslib/graphics_interface.h"
#include "graphicslib/lightmap_shader.h"
#include "graphicslib/picture_mem.h"
#include "graphicslib/sprite_batch.h"

// Where the tiles of a particle texture lie in its page: the texture window
// and the size of one tile, in texture coordinates.
struct TTileWindow {
  float left = 0, top = 0;
  float tileWidth = 0, tileHeight = 0;
};

// The texture a movie's frames are streamed into.
struct TMovieTexture {
  int frameWidth = 0;
  int frameHeight = 0;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float u = 0, v = 0;
  int side = 0;
  unsigned int name = 0;
  bool fit = true;
  // The frame's last column, repeated beside it so filtering at the right
  // edge of a scaled movie never reaches the texture's unused texels.
  std::vector<uint8_t> edgeColumn;
};

class TGraphicsOGL : public TGraphicsInterface {
 public:
  // The widescreen-texture choice is accepted and not acted on; the player
  // passes no host window.
  TGraphicsOGL(void* hostWindow, bool useTextureForWidescreen, bool nearestNeighbour, int textureMemoryKB,
               int preloadThreads, int preloadBlockKB, bool fullscreen, TGraphicsStatistics* statistics = nullptr);
  ~TGraphicsOGL() override;

  void* CreateCanvas(void* hostWindow) override;
  void SetWindow(void* deviceContext, void* hostWindow) override;
  bool Init(const TSize& windowSize, const TSize& renderSize, TRect& letterbox) override;
  bool InitGlew() override { return InitGlew(false); }
  void SetClearColor(int colour) override;
  void ResizeScene(const TSize& windowSize, const TSize& renderSize, TRect& letterbox) override;
  void BeginFrame() override;
  void EndFrame(bool present) override;
  void Present() override;
  bool DrawParticleSystem(TParticleSystem* system, const TPoint& position) override;
  bool DrawParticleEmitter(TParticleEmitter* emitter, TSpriteTexture* texture, int unused, const TPoint& position,
                           const TSize& screenSize) override;
  void DrawSprite(TSpriteTexture* texture, const TRect& source, const TRectF& dest, float alpha, bool mirrored,
                  int tint, int program) override;
  void DrawSpriteLightmapped(TSpriteTexture* texture, const TRect& source, const TRectF& dest, float alpha,
                             bool mirrored, TSpriteTexture* lightMap, const TPoint& unused) override;
  bool CreateTexture(int width, int height, int bytesPerTexel, TTexturePage& page) override;
  void DeleteTexture(TTexturePage& page) override;
  void EnableMipmapFilter(unsigned int textureName) override;
  void SetupTexture(int width, int height, unsigned int textureName) override;
  bool CaptureScreenTexture(TSpriteTexture*& texture) override;
  void SetLineStyle(bool stipple, bool smooth, float width, int stippleFactor, uint16_t stipplePattern) override;
  void FillRect(const TRect& rect, int colour, float alpha) override;
  void DrawRect(const TRect& rect, int colour, float alpha) override;
  void DrawLine(const TPoint& a, const TPoint& b, int colour, float alpha) override;
  void DrawLineStrip(const std::vector<TPoint>& points, int colour, float alpha) override;
  void DrawPolygon(const std::vector<TPoint>& points, int colour, float alpha) override;
  void CaptureScreen(bool keep) override;
  bool CaptureScreenTo(TPictureMEM& picture) override;
  TPictureMEM* GetScreenPicture() override { return &screenPicture_; }
  void ReleaseScreenPicture(bool force) override;
  void DrawMovieFrame(const uint8_t* rgbPixels) override;
  void CreateMovieTexture(int width, int height, bool fit) override;
  void DeleteMovieTexture() override;
  bool CheckLastError() override;

  bool IsFullscreen() const override { return fullscreen_; }
  // The frame drawn so far, RGB, bottom row first; null without capture memory.
  uint8_t* ReadFrame(int& width, int& height);
  bool IsExtensionSupported(const char* name) const { return features_.IsExtensionSupported(name); }
  // The largest texture side the driver (or the override) allows; the shell
  // sizes the texture pages from it. The context must be current.
  int QueryMaxTextureSize() const { return features_.MaxTextureSize(); }
  // Lets tests lower limits and hide features before Init.
  TGLFeatures& Features() { return features_; }
  const TMovieTexture* GetMovieTexture() const { return movieTexture_.get(); }

  // A filled quad with float corners; draws the one-colour borders of sprites.
  void FillRectF(float x, float y, float width, float height, int colour, float alpha);
  // Draws the sprite quads queued so far. Everything that draws through the
  // client state cache does this first; direct OpenGL drawing must call it.
  void FlushSprites();

 protected:
  void UploadTextureRegion(const TTexturePage& page, int x, int y, int width, int height,
                           const uint8_t* rgba) override;

 private:
  bool InitGlew(bool logErrors);
  // The size a capture reads: the game's size with the framebuffer, else
  // the letterbox.
  void GetCaptureSize(int& width, int& height) const;
  // Reads the frame drawn so far, bottom row first, into room for the
  // capture size.
  void ReadFrameInto(uint8_t* destination, int& width, int& height);
  void MakeFramebuffer();
  void DeleteFramebuffer();
  void SetOrtho(float width, float height);
  void BindTexture(unsigned int name);
  void ApplyTextureFilters(bool mipmap);
  // The one-colour border as fills; with the light-map program's uniforms
  // it is drawn through that program.
  void DrawUniformBorder(const TSpriteTexture& texture, const TRect& source, const TRectF& dest, bool mirrored,
                         int tint, float alpha, const TLightmapUniforms* lit);
  void DrawOutline(const std::vector<TPoint>& points, int colour, float alpha, bool closed);
  void PlaceMovieRectangle();
  void UploadMovieEdges(const uint8_t* rgbPixels);

  // Particle drawing (graphicsOGL_particles.cpp).
  struct TParticleCamera {
    float distance = 3.0f;     // from the camera to the particle plane, in world units
    float zoom = 2.0f / 3.0f;  // half the height it sees there per world unit of distance
  };
  void LoadParticleCamera();
  bool SetupParticleState(const TParticleEmitter& emitter, TSpriteTexture* texture, bool& textured);
  void ResetParticleState();
  void DrawTileQuads(TParticleEmitter& emitter, const TTileWindow& window, bool textured);
  void DrawTrailLines(const TParticleEmitter& emitter);
  void DrawTileBlendQuads(const TParticleEmitter& emitter, const TTileWindow& window);

  bool nearestNeighbour_;
  bool fullscreen_;
  bool glewReady_ = false;
  void* hostWindow_;
  void* deviceContext_ = nullptr;
  int maxTextureSize_ = 2048;
  TPictureMEM screenPicture_;
  bool screenPictureHeld_ = false;
  std::vector<uint8_t> rowBuffer_;
  // The texture capture of the transitions reads and flips here, never in
  // the block the screen picture lives in.
  std::vector<uint8_t> textureCapture_;
  float drawingWidth_ = 0;
  float drawingHeight_ = 0;
  float clearRed_ = 0, clearGreen_ = 0, clearBlue_ = 0;
  std::unique_ptr<TMovieTexture> movieTexture_;
  bool inFrame_ = false;
  TGLFeatures features_;
  TLightmapShader lightmapShader_;
  TSpriteBatch spriteBatch_;
  bool flushingSprites_ = false;
  TParticleCamera particleCamera_;
  // What the two-tile setup changed on texture unit 1 and the shared page
  // texture, for the reset to put back.
  struct TTileBlendSaved {
    bool active = false;
    unsigned int texture = 0;
    int minFilter = 0, magFilter = 0, wrapS = 0, wrapT = 0;
  };
  TTileBlendSaved tileBlendSaved_;
  int savedBlendSource_ = 0;
  int savedBlendDestination_ = 0;
  std::vector<uint32_t> particleVertices_;  // interleaved colour bytes and floats
};
