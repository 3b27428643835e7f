// Compiling, linking and location lookups of model programs.
#include "modellib/shader.h"

#include <GL/glew.h>
#include <SDL.h>

#include <string>

#include "baselib/log.h"
#include "graphicslib/gl_info_log.h"

namespace {
// The status warning and then the driver's own log, verbatim, as a warning
// of its own; false when the status is good.
bool ReportFailure(unsigned int object, bool isProgram) {
  GLint status = 0;
  isProgram ? glGetProgramiv(object, GL_LINK_STATUS, &status) : glGetShaderiv(object, GL_COMPILE_STATUS, &status);
  if (status != 0) return false;
  LOG_WARN("Shader not %s (status: %i)", isProgram ? "linked" : "compiled", static_cast<int>(status));
  const std::string driverLog = GetGLInfoLog(object);
  if (!driverLog.empty()) LOG_WARN("%s", driverLog.c_str());
  return true;
}

unsigned int CreateShaderFrom(GLenum kind, const char* source) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  return shader;
}

// Answers the cached location, asking the driver on the first lookup only.
// A program that did not link has no locations (asking is a GL error).
template <typename TAsk>
int CachedLocation(std::unordered_map<std::string, int>& cache, const char* name, TAsk ask) {
  if (!name) return -1;
  const auto found = cache.find(name);
  if (found != cache.end()) return found->second;
  const int location = ask(name);
  cache.emplace(name, location);
  return location;
}
}  // namespace

Shader::Shader(const char* vertexSource, const char* fragmentSource) {
  // Without OpenGL 2.0 there is nothing to compile; the caller reports it.
  if (!glCreateShader || !vertexSource || !fragmentSource) return;
  vertexShader_ = CreateShaderFrom(GL_VERTEX_SHADER, vertexSource);
  if (CheckShaderCompileErrors(vertexShader_)) return;
  fragmentShader_ = CreateShaderFrom(GL_FRAGMENT_SHADER, fragmentSource);
  if (CheckShaderCompileErrors(fragmentShader_)) return;
  program_ = glCreateProgram();
  glAttachShader(program_, vertexShader_);
  glAttachShader(program_, fragmentShader_);
  glLinkProgram(program_);
  if (CheckShaderLinkErrors(program_)) return;
  Use();
  Unuse();
  valid_ = true;
}

Shader::~Shader() {
  // Without a context its objects went with it.
  if (!SDL_GL_GetCurrentContext() || !glDeleteProgram) return;
  if (program_) glDeleteProgram(program_);
  if (vertexShader_) glDeleteShader(vertexShader_);
  if (fragmentShader_) glDeleteShader(fragmentShader_);
}

void Shader::Use() const { glUseProgram(program_); }

void Shader::Unuse() { glUseProgram(0); }

int Shader::GetAttributeLocation(const char* name) {
  return CachedLocation(attributeLocations_, name, [this](const char* n) {
    return valid_ ? static_cast<int>(glGetAttribLocation(program_, n)) : -1;
  });
}

int Shader::GetUniformLocation(const char* name) {
  return CachedLocation(uniformLocations_, name, [this](const char* n) {
    return valid_ ? static_cast<int>(glGetUniformLocation(program_, n)) : -1;
  });
}

bool Shader::CheckShaderCompileErrors(unsigned int shader) { return ReportFailure(shader, false); }

bool Shader::CheckShaderLinkErrors(unsigned int program) { return ReportFailure(program, true); }
