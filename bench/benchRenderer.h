// The renderer of a drawing benchmark: made for a window of the game's size,
// with texture pages as large as the driver allows up to 2048 and no wait
// for the display between frames. Null when the window or OpenGL is missing.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <memory>

#include "graphicslib/graphicsOGL.h"
#include "testsupport/gl_test_window.h"

inline std::unique_ptr<TGraphicsOGL> OpenBenchRenderer(const TGLTestWindow& window, int textureMemoryKB) {
  if (!window.Ok()) return nullptr;
  auto gfx = std::make_unique<TGraphicsOGL>(nullptr, false, false, textureMemoryKB, 0, 0, false);
  gfx->SetTexturePageSize(std::min(gfx->QueryMaxTextureSize(), 2048));
  TRect letterbox;
  const TSize size{window.Width(), window.Height()};
  if (!gfx->Init(size, size, letterbox)) return nullptr;
  SDL_GL_SetSwapInterval(0);
  return gfx;
}
