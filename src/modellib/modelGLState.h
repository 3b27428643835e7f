// The OpenGL state the model renderer changes inside the game's context,
// saved before and put back after: the framebuffer bindings (set-up, hit
// tests, the passes), and for a whole draw everything the passes touch, so
// the 2-D renderer finds its context as it left it: viewport, clear colour,
// face culling and winding, depth and blending, program, texture units and
// polygon mode. The renderer's own cache of client arrays and the bound
// texture is told to forget what it knew.
#pragma once

#include <array>

class TSavedFramebuffers {
 public:
  TSavedFramebuffers();
  ~TSavedFramebuffers();
  TSavedFramebuffers(const TSavedFramebuffers&) = delete;
  TSavedFramebuffers& operator=(const TSavedFramebuffers&) = delete;

 private:
  int drawFramebuffer_ = 0;
  int readFramebuffer_ = 0;
  int renderbuffer_ = 0;
};

class TModelPassState {
 public:
  // Draws what the renderer queued, then saves.
  TModelPassState();
  ~TModelPassState();
  TModelPassState(const TModelPassState&) = delete;
  TModelPassState& operator=(const TModelPassState&) = delete;

 private:
  TSavedFramebuffers framebuffers_;
  std::array<int, 4> viewport_{};
  std::array<float, 4> clearColour_{};
  std::array<int, 2> polygonMode_{};
  int frontFace_ = 0;
  int cullFaceMode_ = 0;
  int depthFunction_ = 0;
  int blendSource_ = 0;
  int blendDestination_ = 0;
  int blendSourceAlpha_ = 0;
  int blendDestinationAlpha_ = 0;
  int program_ = 0;
  int activeTexture_ = 0;
  std::array<int, 2> textures2D_{};
  int texture1D_ = 0;
  bool cullFace_ = false;
  bool depthTest_ = false;
  bool depthMask_ = true;
  bool blend_ = false;
  bool texturing1D_ = false;
};
