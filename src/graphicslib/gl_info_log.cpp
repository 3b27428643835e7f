// Reading an info log of the length the driver reports.
#include "graphicslib/gl_info_log.h"

#include <GL/glew.h>

#include <vector>

std::string GetGLInfoLog(unsigned int object) {
  const bool isShader = glIsShader(object);
  if (!isShader && !glIsProgram(object)) return {};
  GLint length = 0;
  isShader ? glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length) : glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  // The reported length includes the terminating null, so 1 or less means an empty log.
  if (length <= 1) return {};
  // One more zero byte than the driver may write, so the text always ends in a null.
  std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
  isShader ? glGetShaderInfoLog(object, length, nullptr, text.data())
           : glGetProgramInfoLog(object, length, nullptr, text.data());
  return text.data();
}
