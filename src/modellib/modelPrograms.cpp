// The model renderer's GLSL sources and the pairs that form its programs.
// The model's y axis is mirrored by its model matrix, so the normal and the
// light direction have their y negated to shade the right side.
#include "modellib/modelPrograms.h"

#include <array>
#include <string>

#include "modellib/shader.h"

namespace {

// 0: skinned vertex. Up to four bones per vertex; the fourth weight is what
// the first three leave, so a vertex without bones (weights 0) follows bone
// 0, which the renderer sets to the identity.
const char* const kSkinnedVertex = R"(#version 120
uniform mat4 modelMatrix;
uniform mat4 modelViewProjectionMatrix;
uniform mat4 boneMatrices[60];
attribute vec4 inPosition;
attribute vec3 inNormal;
attribute vec4 inColor;
attribute vec2 inTexCoord;
attribute vec4 inBoneWeights;
attribute vec4 inBoneIndices;
varying vec4 worldPosition;
varying vec3 worldNormal;
varying vec4 outColor;
varying vec2 outTexCoord;
void main() {
  vec4 w = inBoneWeights;
  w.w = 1.0 - (w.x + w.y + w.z);
  mat4 skin = w.x * boneMatrices[int(inBoneIndices.x)] + w.y * boneMatrices[int(inBoneIndices.y)] +
              w.z * boneMatrices[int(inBoneIndices.z)] + w.w * boneMatrices[int(inBoneIndices.w)];
  vec4 p = skin * inPosition;
  vec4 n = skin * vec4(inNormal, 0.0);
  worldNormal = (modelMatrix * n).xyz;
  worldNormal.y = -worldNormal.y;
  gl_Position = modelViewProjectionMatrix * p;
  worldPosition = modelMatrix * p;
  outColor = inColor;
  outTexCoord = inTexCoord;
}
)";

// 1 and 2 share their inputs and the start of their main: normal, light
// direction and base colour.
const char* const kShadedFragmentInputs = R"(#version 120
uniform vec3 lightPosition;
uniform vec4 lightAmbientColor;
uniform vec4 lightDiffuseColor;
uniform int useTexture;
uniform sampler2D texture;
varying vec4 worldPosition;
varying vec3 worldNormal;
varying vec4 outColor;
varying vec2 outTexCoord;
)";
const char* const kShadedFragmentBase = R"(  vec3 N = normalize(worldNormal);
  vec3 L = normalize(lightPosition);
  L.y = -L.y;
  vec4 base = useTexture == 0 ? outColor : texture2D(texture, outTexCoord);
)";

// 1: lit, ambient plus diffuse.
std::string LitFragment() {
  return std::string(kShadedFragmentInputs) + "void main() {\n" + kShadedFragmentBase +
         "  gl_FragColor = base * lightAmbientColor + base * lightDiffuseColor * max(0.0, dot(N, L));\n}\n";
}

// 2: toon, the diffuse factor looked up in the toon ramp; opaque.
std::string ToonFragment() {
  return std::string(kShadedFragmentInputs) + "uniform sampler1D toonTexture;\nvoid main() {\n" +
         kShadedFragmentBase + R"(  float factor = texture1D(toonTexture, max(0.0, dot(N, L))).r;
  vec4 colour = base * lightAmbientColor + base * lightDiffuseColor * factor;
  gl_FragColor = vec4(colour.rgb, 1.0);
}
)";
}

// 3: the silhouette for the projected shadow.
const char* const kGeometryFragment = R"(#version 120
void main() {
  gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0);
}
)";

// 4: normals for outline and ambient occlusion.
const char* const kNormalFragment = R"(#version 120
varying vec3 worldNormal;
void main() {
  gl_FragColor = vec4(normalize(worldNormal), 1.0);
}
)";

// 5: the shadow quad, given in model space.
const char* const kShadowQuadVertex = R"(#version 120
uniform mat4 modelViewProjectionMatrix;
attribute vec4 inPosition;
attribute vec2 inTexCoord;
varying vec2 outTexCoord;
void main() {
  outTexCoord = inTexCoord;
  gl_Position = modelViewProjectionMatrix * inPosition;
}
)";

// 6: a round blob, darkest at the centre.
const char* const kBlobShadowFragment = R"(#version 120
uniform float shadowVisibility;
varying vec2 outTexCoord;
void main() {
  float translucency = distance(outTexCoord, vec2(0.5, 0.5)) / 0.5;
  gl_FragColor = vec4(0.0, 0.0, 0.0, clamp(shadowVisibility - translucency, 0.0, 1.0));
}
)";

// 7: the silhouette seen from above, laid on the ground.
const char* const kProjectedShadowFragment = R"(#version 120
uniform sampler2D texture;
uniform float shadowVisibility;
varying vec2 outTexCoord;
void main() {
  float translucency = 1.0 - texture2D(texture, outTexCoord).r;
  gl_FragColor = vec4(0.0, 0.0, 0.0, clamp(shadowVisibility - translucency, 0.0, 1.0));
}
)";

// 8: a full-screen quad, already in clip space.
const char* const kScreenQuadVertex = R"(#version 120
attribute vec4 inPosition;
attribute vec2 inTexCoord;
varying vec2 outTexCoord;
void main() {
  outTexCoord = inTexCoord;
  gl_Position = inPosition;
}
)";

// 9: 3 x 3 blur, edges weighted twice.
const char* const kBlurFragment = R"(#version 120
uniform sampler2D texture;
varying vec2 outTexCoord;
void main() {
  const float o = 1.0 / 1024.0;
  vec4 sum = texture2D(texture, outTexCoord);
  sum += 2.0 * (texture2D(texture, outTexCoord + vec2(o, 0.0)) + texture2D(texture, outTexCoord + vec2(0.0, o)) +
                texture2D(texture, outTexCoord + vec2(0.0, -o)) + texture2D(texture, outTexCoord + vec2(-o, 0.0)));
  sum += texture2D(texture, outTexCoord + vec2(o, o)) + texture2D(texture, outTexCoord + vec2(o, -o)) +
         texture2D(texture, outTexCoord + vec2(-o, o)) + texture2D(texture, outTexCoord + vec2(-o, -o));
  gl_FragColor = sum / 13.0;
}
)";

// 10 and 11: 9-tap Gaussian along x and along y; the offset of tap i (b
// is one texel) is all that differs.
std::string GaussianFragment(const char* tapOffset) {
  return std::string(R"(#version 120
uniform sampler2D texture;
varying vec2 outTexCoord;
const float weights[9] = float[9](0.05, 0.09, 0.12, 0.1505, 0.17885, 0.1505, 0.12, 0.09, 0.05);
void main() {
  const float b = 1.0 / 1024.0;
  vec4 sum = vec4(0.0);
  for (int i = 0; i < 9; ++i) sum += weights[i] * texture2D(texture, outTexCoord + )") +
         tapOffset + R"();
  gl_FragColor = sum;
}
)";
}

// 12: screen-space ambient occlusion from the depth texture, 16 samples
// reflected about a random normal per pixel.
const char* const kAmbientOcclusionFragment = R"(#version 120
uniform sampler2D texture;
uniform sampler2D randomNormalTexture;
uniform float strength;
varying vec2 outTexCoord;
const vec3 samples[16] = vec3[16](
    vec3(-0.010735935, 0.01647018, 0.0062425877), vec3(-0.06533369, 0.3647007, -0.13746321),
    vec3(-0.6539235, -0.016726388, -0.53000957), vec3(0.40958285, 0.0052428036, -0.5591124),
    vec3(-0.1465366, 0.09899267, 0.15571679), vec3(-0.44122112, -0.5458797, 0.04912532),
    vec3(0.03755566, -0.10961345, -0.33040273), vec3(0.019100213, 0.29652783, 0.066237666),
    vec3(0.8765323, 0.011236004, 0.28265962), vec3(0.29264435, -0.40794238, 0.15964167),
    vec3(0.010350345, -0.58698344, 0.0046293875), vec3(-0.08972908, -0.49408212, 0.3287904),
    vec3(0.7119986, -0.0154690035, -0.09183723), vec3(-0.053382345, 0.059675813, -0.5411899),
    vec3(0.035267662, -0.063188605, 0.54602677), vec3(-0.47761092, 0.2847911, -0.0271716));
void main() {
  float depth = texture2D(texture, outTexCoord).r;
  vec4 r = normalize(texture2D(randomNormalTexture, outTexCoord * 1024.0) * 2.0 - 1.0);
  float occlusion = 0.0;
  for (int i = 0; i < 16; ++i) {
    vec2 q = outTexCoord + strength / 10000.0 * reflect(samples[i], r.xyz).xy;
    float dist = strength * max(depth - texture2D(texture, q).r, 0.0);
    occlusion += 1.0 / (1.0 + dist * dist);
  }
  occlusion /= 16.0;
  float alpha = (occlusion >= 1.0 || depth >= 0.9) ? 0.0 : 1.0 - occlusion;
  gl_FragColor = vec4(0.0, 0.0, 0.0, alpha);
}
)";

// 13: Laplacian edges of the texture at the pixel's own place.
const char* const kEdgeDetectionFragment = R"(#version 120
uniform float offset;
uniform float size;
uniform float threshold;
uniform vec4 contourColor;
uniform sampler2D texture;
varying vec2 outTexCoord;
void main() {
  vec2 c = gl_FragCoord.xy / size;
  vec4 e = vec4(0.0);
  if (gl_FragCoord.x >= 1.0 && gl_FragCoord.x <= size - 1.0 && gl_FragCoord.y >= 1.0 &&
      gl_FragCoord.y <= size - 1.0) {
    e = 8.0 * texture2D(texture, c);
    e -= texture2D(texture, c + vec2(-offset, -offset)) + texture2D(texture, c + vec2(-offset, 0.0)) +
         texture2D(texture, c + vec2(-offset, offset)) + texture2D(texture, c + vec2(0.0, -offset)) +
         texture2D(texture, c + vec2(0.0, offset)) + texture2D(texture, c + vec2(offset, -offset)) +
         texture2D(texture, c + vec2(offset, 0.0)) + texture2D(texture, c + vec2(offset, offset));
  }
  gl_FragColor = length(e.rgb) > threshold ? contourColor : vec4(0.0);
}
)";

// 14: a pixel that is not opaque takes its first opaque neighbour.
const char* const kDilationFragment = R"(#version 120
uniform float offset;
uniform float size;
uniform sampler2D texture;
varying vec2 outTexCoord;
void main() {
  vec2 c = gl_FragCoord.xy / size;
  vec4 f = texture2D(texture, c);
  if (gl_FragCoord.x >= 1.0 && gl_FragCoord.x <= size - 1.0 && gl_FragCoord.y >= 1.0 &&
      gl_FragCoord.y <= size - 1.0 && f.a < 1.0) {
    vec4 below = texture2D(texture, c + vec2(0.0, -offset));
    vec4 left = texture2D(texture, c + vec2(-offset, 0.0));
    vec4 right = texture2D(texture, c + vec2(offset, 0.0));
    vec4 above = texture2D(texture, c + vec2(0.0, offset));
    if (below.a == 1.0) f = below;
    else if (left.a == 1.0) f = left;
    else if (right.a == 1.0) f = right;
    else if (above.a == 1.0) f = above;
  }
  gl_FragColor = f;
}
)";

// Made once, on first use; the texts live to the end of the process.
const std::array<std::string, eModelShaderSourceCount>& Sources() {
  static const std::array<std::string, eModelShaderSourceCount> sources = {
      kSkinnedVertex,
      LitFragment(),
      ToonFragment(),
      kGeometryFragment,
      kNormalFragment,
      kShadowQuadVertex,
      kBlobShadowFragment,
      kProjectedShadowFragment,
      kScreenQuadVertex,
      kBlurFragment,
      GaussianFragment("vec2(float(i - 4) * b, 0.0)"),
      GaussianFragment("vec2(0.0, float(i - 4) * b)"),
      kAmbientOcclusionFragment,
      kEdgeDetectionFragment,
      kDilationFragment,
  };
  return sources;
}

const TModelProgramSources kPrograms[eModelProgramCount] = {
    {"m_pDiffuseShader", eSkinnedVertexSource, eLitFragmentSource},
    {"m_pToonShader", eSkinnedVertexSource, eToonFragmentSource},
    {"m_pBlobShadowShader", eShadowQuadVertexSource, eBlobShadowFragmentSource},
    {"m_pProjectionShadowShader", eShadowQuadVertexSource, eProjectedShadowFragmentSource},
    {"m_pGeometryOnlyShader", eSkinnedVertexSource, eGeometryFragmentSource},
    {"m_pNormalShader", eSkinnedVertexSource, eNormalFragmentSource},
    {"m_pEdgeDetectionShader", eScreenQuadVertexSource, eEdgeDetectionFragmentSource},
    {"m_pBlurShader", eScreenQuadVertexSource, eBlurFragmentSource},
    {"m_pHorizontalBlurShader", eScreenQuadVertexSource, eHorizontalBlurFragmentSource},
    {"m_pVerticalBlurShader", eScreenQuadVertexSource, eVerticalBlurFragmentSource},
    {"m_pDilationShader", eScreenQuadVertexSource, eDilationFragmentSource},
    {"m_pAmbientOcclusionShader", eScreenQuadVertexSource, eAmbientOcclusionFragmentSource},
};

}  // namespace

const char* GetModelShaderSource(int index) {
  return index >= 0 && index < eModelShaderSourceCount ? Sources()[index].c_str() : nullptr;
}

const TModelProgramSources& GetModelProgramSources(TModelProgram program) {
  return kPrograms[program >= 0 && program < eModelProgramCount ? program : eDiffuseProgram];
}

std::unique_ptr<Shader> MakeModelProgram(TModelProgram program) {
  const TModelProgramSources& sources = GetModelProgramSources(program);
  return std::make_unique<Shader>(Sources()[sources.vertex].c_str(), Sources()[sources.fragment].c_str());
}
