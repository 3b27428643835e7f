// The small GLSL program that multiplies a sprite by a scene's light map.
// Built on first use; the context must be current.
#pragma once

class TLightmapShader {
 public:
  ~TLightmapShader();
  // Answers whether the program exists (building it when needed). A build
  // that failed is not tried again: it would fail, and log, every frame.
  bool Create();
  int Program() const { return program_; }
  // Logs the info log of a shader or program object.
  static void PrintLog(unsigned int object);

 private:
  int program_ = -1;
  int vertexShader_ = -1;
  int fragmentShader_ = -1;
  bool buildFailed_ = false;
};
