// The fifteen GLSL 1.20 sources of the model renderer and the twelve
// programs made of them: the skinned vertex stage with lit, toon, geometry
// and normal shading, the shadow quads, and the screen-space passes (blurs,
// ambient occlusion, edge detection, dilation). A model makes a program when
// one of its settings first needs it.
#pragma once

#include <memory>

class Shader;

// How many bone matrices the skinned vertex program holds; the importer
// splits meshes with more bones than this.
constexpr int kMaxBoneMatrices = 60;

enum TModelShaderSource {
  eSkinnedVertexSource = 0,
  eLitFragmentSource = 1,
  eToonFragmentSource = 2,
  eGeometryFragmentSource = 3,
  eNormalFragmentSource = 4,
  eShadowQuadVertexSource = 5,
  eBlobShadowFragmentSource = 6,
  eProjectedShadowFragmentSource = 7,
  eScreenQuadVertexSource = 8,
  eBlurFragmentSource = 9,
  eHorizontalBlurFragmentSource = 10,
  eVerticalBlurFragmentSource = 11,
  eAmbientOcclusionFragmentSource = 12,
  eEdgeDetectionFragmentSource = 13,
  eDilationFragmentSource = 14,
  eModelShaderSourceCount = 15,
};

// The programs, in the order the model keeps them.
enum TModelProgram {
  eDiffuseProgram = 0,
  eToonProgram,
  eBlobShadowProgram,
  eProjectionShadowProgram,
  eGeometryOnlyProgram,
  eNormalProgram,
  eEdgeDetectionProgram,
  eBlurProgram,
  eHorizontalBlurProgram,
  eVerticalBlurProgram,
  eDilationProgram,
  eAmbientOcclusionProgram,
  eModelProgramCount,
};

struct TModelProgramSources {
  const char* name;  // as the warnings name it: "m_pDiffuseShader"
  TModelShaderSource vertex;
  TModelShaderSource fragment;
};

// Null for an index out of range.
const char* GetModelShaderSource(int index);
const TModelProgramSources& GetModelProgramSources(TModelProgram program);
// Compiles and links the program; check Shader::IsValid.
std::unique_ptr<Shader> MakeModelProgram(TModelProgram program);
