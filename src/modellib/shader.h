// One GLSL program of the model renderer, made from a vertex and a fragment
// source. Compile and link failures are logged with the driver's own log and
// leave the program invalid; attribute and uniform locations are asked from
// the driver once per name and kept. Main thread, in the game's OpenGL
// context.
#pragma once

#include <string>
#include <unordered_map>

class Shader {
 public:
  Shader(const char* vertexSource, const char* fragmentSource);
  ~Shader();
  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;

  bool IsValid() const { return valid_; }
  void Use() const;
  static void Unuse();
  // -1 when the program has no such attribute or uniform.
  int GetAttributeLocation(const char* name);
  int GetUniformLocation(const char* name);
  unsigned int GetProgram() const { return program_; }

  // True when the shader did not compile or the program did not link; the
  // status and the driver's log are written as warnings.
  static bool CheckShaderCompileErrors(unsigned int shader);
  static bool CheckShaderLinkErrors(unsigned int program);

 private:
  bool valid_ = false;
  unsigned int vertexShader_ = 0;
  unsigned int fragmentShader_ = 0;
  unsigned int program_ = 0;
  std::unordered_map<std::string, int> attributeLocations_;
  std::unordered_map<std::string, int> uniformLocations_;
};
