// The small GLSL program that multiplies a sprite by a scene's light map.
// Built on first use; the context must be current.
#pragma once

// Where the program's uniforms are, looked up once after linking; -1 for
// one the driver dropped.
struct TLightmapUniforms {
  int source = -1;
  int lightmap = -1;
  int lmrect = -1;
  int srect = -1;
  int surfaceFactor = -1;
  int textureSize = -1;
  // A one-colour border is drawn through the program too, as the texels of
  // its colour, so the light map lights it like the texels beside it.
  int fillColour = -1;
  int useFill = -1;
};

class TLightmapShader {
 public:
  ~TLightmapShader();
  // Answers whether the program exists (building it when needed). A build
  // that failed is not tried again: it would fail, and log, every frame.
  bool Create();
  int Program() const { return program_; }
  const TLightmapUniforms& Uniforms() const { return uniforms_; }
  // Logs the info log of a shader or program object.
  static void PrintLog(unsigned int object);

 private:
  int program_ = -1;
  int vertexShader_ = -1;
  int fragmentShader_ = -1;
  bool buildFailed_ = false;
  TLightmapUniforms uniforms_;
};
