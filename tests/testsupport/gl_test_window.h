// Test harness for drawing tests: an SDL window (hidden unless asked) with an
// OpenGL 2.0 compatibility context, and read-back of the window's pixels.
// Drawing tests run inside Xvfb with Mesa's software renderer.
#pragma once

#include <GL/glew.h>
#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

class TGLTestWindow {
 public:
  TGLTestWindow(int width, int height, bool shown = false) : width_(width), height_(height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error_ = SDL_GetError();
      return;
    }
    videoStarted_ = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    const Uint32 flags = SDL_WINDOW_OPENGL | (shown ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
    window_ = SDL_CreateWindow("test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height, flags);
    if (!window_) {
      error_ = SDL_GetError();
      return;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
      error_ = SDL_GetError();
      return;
    }
    SDL_GL_MakeCurrent(window_, context_);
  }
  ~TGLTestWindow() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  TGLTestWindow(const TGLTestWindow&) = delete;
  TGLTestWindow& operator=(const TGLTestWindow&) = delete;

  bool Ok() const { return context_ != nullptr; }
  const std::string& Error() const { return error_; }
  static bool HasDisplay() { return std::getenv("DISPLAY") != nullptr; }
  SDL_Window* Window() const { return window_; }

  // The window's back buffer as 0xBBGGRR values, top row first.
  std::vector<uint32_t> ReadWindow() const {
    std::vector<uint8_t> rgb(static_cast<size_t>(width_) * height_ * 3);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    std::vector<uint32_t> pixels(static_cast<size_t>(width_) * height_);
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        const uint8_t* p = &rgb[(static_cast<size_t>(height_ - 1 - y) * width_ + x) * 3];
        pixels[static_cast<size_t>(y) * width_ + x] = p[0] | (p[1] << 8) | (p[2] << 16);
      }
    return pixels;
  }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  int width_;
  int height_;
  bool videoStarted_ = false;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  std::string error_;
};

// Colour channels of a 0xBBGGRR value.
inline int Red(uint32_t c) { return c & 255; }
inline int Green(uint32_t c) { return (c >> 8) & 255; }
inline int Blue(uint32_t c) { return (c >> 16) & 255; }

// Whether every channel of actual lies within tolerance of expected: drivers
// may round blended and filtered colours differently.
inline bool IsNearColour(uint32_t actual, uint32_t expected, int tolerance = 3) {
  return std::abs(Red(actual) - Red(expected)) <= tolerance && std::abs(Green(actual) - Green(expected)) <= tolerance &&
         std::abs(Blue(actual) - Blue(expected)) <= tolerance;
}
