// What the OpenGL driver offers, read once the context exists: the largest
// texture side, the OpenGL version and the extensions. Tests and odd drivers
// can lower the texture size and hide features, so the fallback paths of the
// renderer (no framebuffer, small pages, no OpenGL 2.0) can be exercised on
// any machine.
#pragma once

#include <set>
#include <string>

class TGLFeatures {
 public:
  // GL_MAX_TEXTURE_SIZE, or the override when it is smaller.
  int MaxTextureSize() const;
  // A GLEW feature name: "GL_VERSION_2_0" or an extension such as
  // "GL_EXT_framebuffer_object". Needs an initialised GLEW.
  bool Has(const std::string& feature) const;
  // Exact match against the driver's extension string.
  bool IsExtensionSupported(const std::string& name) const;

  // 0 removes the override.
  void OverrideMaxTextureSize(int size) { maxTextureOverride_ = size; }
  void Hide(const std::string& feature) { hidden_.insert(feature); }

 private:
  int maxTextureOverride_ = 0;
  std::set<std::string> hidden_;
};
