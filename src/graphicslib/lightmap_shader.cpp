// Compiling and linking the light-map program.
#include "graphicslib/lightmap_shader.h"

#include <GL/glew.h>
#include <SDL.h>

#include "baselib/log.h"
#include "graphicslib/gl_info_log.h"

namespace {
const char* const kVertexSource = R"(#version 110
void main() {
  gl_TexCoord[0] = gl_MultiTexCoord0;
  gl_Position = ftransform();
}
)";

// The light map is addressed by the fragment's place on the drawing surface,
// scaled from surface pixels into the light map's rectangle in its page. A
// fill (usefill 1) stands for texels of one colour.
const char* const kFragmentSource = R"(#version 110
uniform sampler2D source;
uniform sampler2D lightmap;
uniform vec4 lmrect;
uniform vec4 srect;
uniform vec2 surfacefactor;
uniform vec2 texture;
uniform vec4 fill;
uniform float usefill;
void main() {
  vec2 lm = vec2(lmrect.x + (gl_FragCoord.x - srect.x) / texture.x * surfacefactor.x,
                 lmrect.y + lmrect.w - (gl_FragCoord.y - srect.y) / texture.y * surfacefactor.y);
  vec4 texel = mix(texture2D(source, gl_TexCoord[0].st), fill, usefill);
  gl_FragColor = texel * texture2D(lightmap, lm);
}
)";

GLuint Compile(GLenum kind, const char* source) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  TLightmapShader::PrintLog(shader);
  return shader;
}
}  // namespace

TLightmapShader::~TLightmapShader() {
  // The context may be gone at shutdown; then its objects went with it.
  if (program_ < 0 || !SDL_GL_GetCurrentContext() || !glDeleteProgram) return;
  glDeleteProgram(static_cast<GLuint>(program_));
  glDeleteShader(static_cast<GLuint>(vertexShader_));
  glDeleteShader(static_cast<GLuint>(fragmentShader_));
}

bool TLightmapShader::Create() {
  if (program_ >= 0) return true;
  if (buildFailed_ || !glCreateProgram) return false;
  const GLuint fragment = Compile(GL_FRAGMENT_SHADER, kFragmentSource);
  const GLuint vertex = Compile(GL_VERTEX_SHADER, kVertexSource);
  const GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  PrintLog(program);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) {
    LOG_ERR("The light-map shader could not be built");
    buildFailed_ = true;
    glDeleteProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    return false;
  }
  program_ = static_cast<int>(program);
  vertexShader_ = static_cast<int>(vertex);
  fragmentShader_ = static_cast<int>(fragment);
  // Looked up once: a lookup per sprite drawn would cost a driver call each.
  uniforms_.source = glGetUniformLocation(program, "source");
  uniforms_.lightmap = glGetUniformLocation(program, "lightmap");
  uniforms_.lmrect = glGetUniformLocation(program, "lmrect");
  uniforms_.srect = glGetUniformLocation(program, "srect");
  uniforms_.surfaceFactor = glGetUniformLocation(program, "surfacefactor");
  uniforms_.textureSize = glGetUniformLocation(program, "texture");
  uniforms_.fillColour = glGetUniformLocation(program, "fill");
  uniforms_.useFill = glGetUniformLocation(program, "usefill");
  return true;
}

void TLightmapShader::PrintLog(unsigned int object) {
  if (!glIsShader(object) && !glIsProgram(object)) {
    LOG_ERR("printlog: Not a shader or a program\n");
    return;
  }
  const std::string text = GetGLInfoLog(object);
  if (!text.empty()) LOG_MSG("log: %s", text.c_str());
}
