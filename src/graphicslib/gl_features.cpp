// Feature queries through GLEW and the extension string, with test overrides.
#include "graphicslib/gl_features.h"

#include <GL/glew.h>

#include <cstring>

int TGLFeatures::MaxTextureSize() const {
  GLint size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
  // The override wins only when it is smaller than the driver's value or the driver reports none:
  // a driver 8192 with override 2048 gives 2048, with override 16384 gives 8192.
  if (maxTextureOverride_ > 0 && (size <= 0 || maxTextureOverride_ < size)) return maxTextureOverride_;
  return size;
}

bool TGLFeatures::Has(const std::string& feature) const {
  if (hidden_.count(feature)) return false;
  return glewIsSupported(feature.c_str()) == GL_TRUE;
}

bool TGLFeatures::IsExtensionSupported(const std::string& name) const {
  if (name.empty() || hidden_.count(name)) return false;
  const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (!all) return false;
  const size_t length = name.size();
  // strstr alone would also match a name that is the prefix of a longer one, so each hit counts
  // only with a space or the string's end on both sides; the search resumes past the hit.
  for (const char* p = all; (p = std::strstr(p, name.c_str())) != nullptr; p += length) {
    const bool startsToken = p == all || p[-1] == ' ';
    const bool endsToken = p[length] == ' ' || p[length] == '\0';
    if (startsToken && endsToken) return true;
  }
  return false;
}
