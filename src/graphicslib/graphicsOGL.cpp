// The renderer's set-up: GLEW, the render size and letterbox, the off-screen
// framebuffer every frame is drawn into, frames and presenting, and the
// OpenGL error check.
#include "graphicslib/graphicsOGL.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <SDL.h>

#include "baselib/log.h"
#include "graphicslib/gl_client_state.h"
#include "graphicslib/letterbox.h"

namespace {
// The frame-time ring's phase for drawing.
constexpr int kPaintTimingPhase = 3;
}  // namespace

TGraphicsOGL::TGraphicsOGL(void* hostWindow, bool useTextureForWidescreen, bool nearestNeighbour,
                           int textureMemoryKB, int preloadThreads, int preloadBlockKB, bool fullscreen,
                           TGraphicsStatistics* statistics)
    : TGraphicsInterface(textureMemoryKB, preloadThreads, preloadBlockKB, statistics),
      nearestNeighbour_(nearestNeighbour),
      fullscreen_(fullscreen),
      hostWindow_(hostWindow) {
  redFirst_ = true;
  bottomUp_ = false;
}

TGraphicsOGL::~TGraphicsOGL() {
  ClearPendingDrawFlush(this);
  // A held screen picture is left alone; otherwise it goes while the capture block it points into
  // still exists, as the block is freed last.
  if (!screenPictureHeld_) ReleaseScreenPicture(true);
  // Without a current context the driver already dropped its objects.
  if (glewReady_ && SDL_GL_GetCurrentContext()) {
    // The objects are deleted only while GLEW is ready and a context is current.
    ClearSpriteCache();
    DeleteMovieTexture();
    DeleteFramebuffer();
  }
  captureBlock_.Free();
}

void* TGraphicsOGL::CreateCanvas(void*) {
  // Only editor hosts embed the renderer in a canvas of theirs.
  return nullptr;
}

void TGraphicsOGL::SetWindow(void* deviceContext, void* hostWindow) {
  deviceContext_ = deviceContext;
  hostWindow_ = hostWindow;
}

bool TGraphicsOGL::InitGlew(bool logErrors) {
  // The first success sets glewReady_; later calls return at once without asking GLEW again.
  if (glewReady_) return true;
  const GLenum error = glewInit();
  // GLEW 2.2 reports a missing GLX display on contexts it cannot query
  // through GLX; the entry points are loaded all the same.
  if (error != GLEW_OK && error != GLEW_ERROR_NO_GLX_DISPLAY) {
    if (logErrors) {
      LOG_ERR("GLEW initialization error: ");
      LOG_ERR("%s", reinterpret_cast<const char*>(glewGetErrorString(error)));
    }
    return false;
  }
  // Checked after glewInit, because Has asks GLEW and needs it initialised.
  if (!features_.Has("GL_VERSION_2_0")) {
    LOG_ERR("OpenGL 2.0 not supported. Make sure you have the latest video card driver installed and that hardware "
            "acceleration is turned on.");
    return false;
  }
  glewReady_ = true;
  // Vertical sync is switched on only when SDL has a current OpenGL window.
  if (SDL_GL_GetCurrentWindow()) {
    SDL_GL_SetSwapInterval(0);
    SDL_GL_SetSwapInterval(1);
  }
  return true;
}

bool TGraphicsOGL::Init(const TSize& windowSize, const TSize& renderSize, TRect& letterbox) {
  if (!HasMemoryBlocks()) return false;  // already logged by the allocation
  // Read before ResizeScene, whose MakeFramebuffer compares the render size against it.
  maxTextureSize_ = features_.MaxTextureSize();
  // Room for one full texture page at 4 bytes per texel: a 2048 page needs 2048 * 2048 * 4 = 16
  // 777 216 bytes.
  UploadBuffer(static_cast<size_t>(GetTexturePageSize()) * GetTexturePageSize() * 4);
  BeginMemoryMeasure("Graphics Init");
  const bool ready = InitGlew(true);
  if (ready) {
    LOG_MSG("Initializing graphics interface. Surface size: %dx%d, render size: %dx%d", windowSize.width,
            windowSize.height, renderSize.width, renderSize.height);
    // A fresh context may hold any states, so the cache forgets its own before anything is drawn.
    InvalidateClientState();
    // From here every client-state change first draws the queued sprites; the destructor removes
    // this hook with ClearPendingDrawFlush(this).
    SetPendingDrawFlush([](void* self) { static_cast<TGraphicsOGL*>(self)->FlushSprites(); }, this);
    SetClearColor(0);
    ResizeScene(windowSize, renderSize, letterbox);
  }
  EndMemoryMeasure();
  return ready;
}

void TGraphicsOGL::SetClearColor(int colour) {
  // Red sits in the lowest byte: 0x0000FF gives red 1, green 0, blue 0. The three values are kept
  // so ResizeScene can apply them again.
  clearRed_ = static_cast<float>(colour & 255) / 255.0f;
  clearGreen_ = static_cast<float>((colour >> 8) & 255) / 255.0f;
  clearBlue_ = static_cast<float>((colour >> 16) & 255) / 255.0f;
  glClearColor(clearRed_, clearGreen_, clearBlue_, 1.0f);
}

void TGraphicsOGL::SetOrtho(float width, float height) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Bottom is height and top is 0, so y = 0 is the top row and y grows downward.
  gluOrtho2D(0, width, height, 0);
  glMatrixMode(GL_MODELVIEW);
}

void TGraphicsOGL::DeleteFramebuffer() {
  // The window's framebuffer is bound first so the deleted one is not left bound; the names and
  // framebufferInUse_ are reset even when nothing existed, so frames then go straight to the
  // window.
  if (framebuffer_ || renderbuffer_) {
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    if (framebuffer_) glDeleteFramebuffersEXT(1, &framebuffer_);
    if (renderbuffer_) glDeleteRenderbuffersEXT(1, &renderbuffer_);
  }
  framebuffer_ = renderbuffer_ = 0;
  framebufferInUse_ = false;
}

void TGraphicsOGL::MakeFramebuffer() {
  // These sides serve only the texture-limit check; the renderbuffer itself gets the exact render
  // size.
  const int sideX = PowerOfTwoAtLeast(renderWidth_);
  const int sideY = PowerOfTwoAtLeast(renderHeight_);
  // The object draws off-screen and the blit copies to the window in EndFrame; without either,
  // framebufferInUse_ stays false and frames go to the window through the letterbox viewport.
  if (!features_.Has("GL_EXT_framebuffer_object") || !features_.Has("GL_EXT_framebuffer_blit")) {
    LOG_WARN("Framebuffers not supported. Make sure your OpenGL driver is up-to-date.");
    return;
  }
  if (sideX > maxTextureSize_ || sideY > maxTextureSize_) {
    LOG_WARN("Maximum texture size (%dx%d) is too low for widescreen support.", maxTextureSize_, maxTextureSize_);
    return;
  }
  // Set before creation; an incomplete framebuffer clears it again through DeleteFramebuffer.
  framebufferInUse_ = true;
  glGenFramebuffersEXT(1, &framebuffer_);
  glGenRenderbuffersEXT(1, &renderbuffer_);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer_);
  glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, renderbuffer_);
  glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_RGB, renderWidth_, renderHeight_);
  glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, renderbuffer_);
  LOG_MSG("Using Framebuffer without texture.");
  const GLenum status = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
  if (status != GL_FRAMEBUFFER_COMPLETE_EXT) {
    if (status == GL_FRAMEBUFFER_UNSUPPORTED_EXT)
      LOG_ERR("OpenGL init: Framebuffer unsupported.");
    else
      LOG_ERR("OpenGL init: invalid Framebuffer.");
    DeleteFramebuffer();
    return;
  }
  // Left unbound after the check; BeginFrame binds it for each frame.
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

void TGraphicsOGL::ResizeScene(const TSize& windowSize, const TSize& renderSize, TRect& letterbox) {
  // Queued sprites were laid out for the old size and viewport, so they are drawn first.
  FlushSprites();
  letterbox_ = ComputeLetterbox(windowSize, renderSize);
  letterbox = letterbox_;
  renderWidth_ = renderSize.width;
  renderHeight_ = renderSize.height;
  drawingWidth_ = static_cast<float>(renderWidth_);
  drawingHeight_ = static_cast<float>(renderHeight_);
  windowWidth_ = windowSize.width;
  windowHeight_ = windowSize.height;

  // Every frame is drawn off-screen, also when the window has the game's
  // size, so that captures always read the game's own picture.
  DeleteFramebuffer();
  if (renderWidth_ > 0 && renderHeight_ > 0) MakeFramebuffer();

  // The capture block holds RGB at 3 bytes per pixel: 1280 x 720 needs 2 764 800 bytes.
  int captureWidth = 0, captureHeight = 0;
  GetCaptureSize(captureWidth, captureHeight);
  const int64_t captureBytes =
      captureWidth > 0 && captureHeight > 0 ? int64_t(captureWidth) * 3 * captureHeight : 0;
  // The screen picture points into the block: keep it while its size holds,
  // and drop the screen picture before the block goes.
  if (captureBytes != (captureBlock_.IsEmpty() ? 0 : captureBlock_.Size())) {
    ReleaseScreenPicture(true);
    captureBlock_.Free();
    rowBuffer_.clear();
    textureCapture_.clear();
    textureCapture_.shrink_to_fit();
    if (captureBytes > 0 && captureBlock_.Allocate(captureBytes, "Screen Capture")) {
      // One RGB row of the capture width.
      rowBuffer_.resize(static_cast<size_t>(captureWidth) * 3);
      textureCapture_.resize(static_cast<size_t>(captureBytes));
    }
  }

  // Without the framebuffer, drawing goes straight to the window, into the letterbox with y
  // counted from the bottom: a window 1080 high with letterbox y 60 and height 960 gives a
  // viewport y of 60.
  if (!framebufferInUse_)
    glViewport(letterbox_.x, windowHeight_ - letterbox_.y - letterbox_.height, letterbox_.width, letterbox_.height);
  else
    glViewport(0, 0, renderWidth_, renderHeight_);

  // Either way the projection has the game's render size, so drawing code always works in game
  // coordinates.
  SetOrtho(static_cast<float>(renderWidth_), static_cast<float>(renderHeight_));
  glLoadIdentity();
  glDisable(GL_LIGHTING);
  glShadeModel(GL_FLAT);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_DEPTH_TEST);
  glClearColor(clearRed_, clearGreen_, clearBlue_, 1.0f);
  // Forgetting first makes SetClientState issue every call, whatever the cache believed before.
  InvalidateClientState();
  SetClientState(true, false, false, false);
  ForgetBoundTexture();
}

void TGraphicsOGL::BeginFrame() {
  // Quads still queued from before this frame are drawn before the framebuffer is bound and
  // cleared.
  FlushSprites();
  inFrame_ = true;
  ForgetBoundTexture();
  EndFrameTiming(kPaintTimingPhase);
  BeginFrameTiming(kPaintTimingPhase);
  if (framebufferInUse_) {
    // Viewport and projection are set again here because EndFrame switched them to the window's
    // size.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer_);
    glViewport(0, 0, static_cast<GLsizei>(drawingWidth_), static_cast<GLsizei>(drawingHeight_));
    SetOrtho(drawingWidth_, drawingHeight_);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  glClear(GL_COLOR_BUFFER_BIT);
}

void TGraphicsOGL::EndFrame(bool present) {
  // The queued quads must reach the off-screen picture before it is unbound and copied.
  FlushSprites();
  glFlush();
  ForgetBoundTexture();
  if (framebufferInUse_) {
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    // Clears the window, so the bars around the letterbox get the clear colour.
    glClear(GL_COLOR_BUFFER_BIT);
    glViewport(0, 0, windowWidth_, windowHeight_);
    SetOrtho(static_cast<float>(windowWidth_), static_cast<float>(windowHeight_));
    // The read target is the off-screen picture while the draw target stays the window, bound by
    // the call above.
    glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, framebuffer_);
    // Window rows count from the bottom.
    const int bottom = windowHeight_ - letterbox_.y - letterbox_.height;
    // Scales the whole drawing size onto the letterbox rectangle; nearestNeighbour_ picks
    // GL_NEAREST for hard pixel edges, otherwise GL_LINEAR smooths them.
    glBlitFramebufferEXT(0, 0, static_cast<GLint>(drawingWidth_), static_cast<GLint>(drawingHeight_), letterbox_.x,
                         bottom, letterbox_.x + letterbox_.width, bottom + letterbox_.height, GL_COLOR_BUFFER_BIT,
                         nearestNeighbour_ ? GL_NEAREST : GL_LINEAR);
    // Puts both the read and the draw binding back on the window.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  }
  // Without present, the swap waits for a later Present, so more can still be drawn over the
  // window's picture.
  if (present) Present();
}

void TGraphicsOGL::Present() {
  // Sprites drawn after the frame was ended (the debug console's text) are
  // still queued: they belong to this picture, not the next off-screen one.
  FlushSprites();
  // inFrame_ is cleared only here, after the last queued sprites are drawn.
  inFrame_ = false;
  if (SDL_Window* window = SDL_GL_GetCurrentWindow()) SDL_GL_SwapWindow(window);
}

bool TGraphicsOGL::CheckLastError() {
  // Flushing first makes errors raised by the queued draws show up in this check.
  FlushSprites();
  bool any = false;
  // A lost context may report errors forever; a frame never has this many.
  for (int i = 0; i < 64; ++i) {
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR) break;
    any = true;
    if (const GLubyte* text = gluErrorString(error))
      LOG_WARN("An OpenGL error occured: %s", reinterpret_cast<const char*>(text));
    else
      LOG_WARN("An unknown OpenGL error occured. %d", static_cast<int>(error));
  }
  // True when at least one error was read and logged.
  return any;
}
