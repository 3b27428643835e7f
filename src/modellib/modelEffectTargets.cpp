// The programs and render targets of the model's effect passes: the
// auxiliary framebuffer with its colour and depth textures, the normal and
// second colour textures, the noise texture of the ambient occlusion and
// the one-dimensional toon ramp.
#include <GL/glew.h>

#include <cmath>
#include <random>
#include <vector>

#include "baselib/log.h"
#include "graphicslib/gl_client_state.h"
#include "graphicslib/picture.h"
#include "modellib/framebufferProcs.h"
#include "modellib/model.h"
#include "modellib/modelGLState.h"
#include "modellib/shader.h"

namespace {
constexpr int kToonTexels = 128;
// The largest number of toon levels that each get one texel or more.
constexpr int kMaxToonLevels = 64;
// The noise is the same every run: a model looks the same each time.
constexpr uint32_t kNoiseSeed = 0x4B53u;
}  // namespace

TModelTarget::TModelTarget() = default;
TModelTarget::~TModelTarget() = default;

bool Model::MakeProgram(TModelProgram program) {
  programs_[program] = MakeModelProgram(program);
  if (programs_[program]->IsValid()) return true;
  // The invalid program stays: it is not made again.
  LOG_WARN("Error creating shader %s for model \"%s\".", GetModelProgramSources(program).name, fileName_.c_str());
  return false;
}

void Model::ReleaseProgram(TModelProgram program) { programs_[program].reset(); }

Shader* Model::UsableProgram(TModelProgram program) const {
  Shader* shader = programs_[program].get();
  return shader && shader->IsValid() ? shader : nullptr;
}

bool Model::MakeTarget(TModelTarget& target) {
  target.picture = std::make_unique<TPictureIO>();
  target.texture = target.picture->CreateRenderTexture(kPictureSide, kPictureSide, 4, false);
  if (target.texture >= 0) return true;
  LOG_WARN("Error setting up an effect target for model \"%s\".", fileName_.c_str());
  ReleaseTarget(target);
  return false;
}

void Model::ReleaseTarget(TModelTarget& target) {
  target.picture.reset();  // gives the texture back to the renderer
  target.texture = -1;
}

bool Model::MakeDepthTarget(TModelTarget& target) {
  if (!MakeTarget(target)) return false;
  // Made like a colour texture, so the renderer accounts for it, then given
  // depth texels instead.
  FlushPendingDraws();
  BindTexture2D(static_cast<unsigned int>(target.texture));
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kPictureSide, kPictureSide, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  return true;
}

bool Model::MakeAuxiliaryFramebuffer() {
  if (!auxiliaryColour_.Exists() && !MakeTarget(auxiliaryColour_)) return false;
  if (!auxiliaryDepth_.Exists() && !MakeDepthTarget(auxiliaryDepth_)) return false;
  const TModelFramebufferProcs& gl = GetFramebufferProcs();
  TSavedFramebuffers saved;
  gl.genFramebuffers(1, &auxiliaryFramebuffer_);
  gl.bindFramebuffer(GL_FRAMEBUFFER_EXT, auxiliaryFramebuffer_);
  gl.framebufferTexture2D(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                          static_cast<GLuint>(auxiliaryColour_.texture), 0);
  gl.framebufferTexture2D(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D,
                          static_cast<GLuint>(auxiliaryDepth_.texture), 0);
  auxiliaryComplete_ = gl.checkFramebufferStatus(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
  // An incomplete one is kept (and its passes left out), so the warning is
  // not repeated every frame.
  if (!auxiliaryComplete_) LOG_WARN("Error setting up the effect framebuffer for model \"%s\".", fileName_.c_str());
  return auxiliaryComplete_;
}

void Model::ReleaseAuxiliaryFramebuffer() {
  const TModelFramebufferProcs& gl = GetFramebufferProcs();
  if (auxiliaryFramebuffer_ && gl.deleteFramebuffers) gl.deleteFramebuffers(1, &auxiliaryFramebuffer_);
  auxiliaryFramebuffer_ = 0;
  auxiliaryComplete_ = false;
  ReleaseTarget(auxiliaryColour_);
  ReleaseTarget(auxiliaryDepth_);
}

void Model::DeleteToonTexture() {
  if (toonTexture_) glDeleteTextures(1, &toonTexture_);
  toonTexture_ = 0;
}

void Model::CreateToonTexture(int nuances) {
  if (!extensionsPresent_ || (toonTexture_ && nuances == shading_.toonNuances)) return;
  shading_.toonNuances = nuances;
  std::vector<float> texels(kToonTexels * 3, 1.0f);
  const int span = nuances < 0 ? kMaxToonLevels : (nuances <= kMaxToonLevels ? kMaxToonLevels / std::max(nuances, 1) : 0);
  // One level is full light: it has no darker level to step from.
  for (int level = 0; nuances > 1 && level < nuances; ++level) {
    const float x = static_cast<float>(level) / static_cast<float>(nuances - 1);
    for (int t = level * span; t < (level + 1) * span && t < kToonTexels; ++t)
      texels[t * 3] = texels[t * 3 + 1] = texels[t * 3 + 2] = x;
  }
  DeleteToonTexture();
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_1D, &previous);
  glGenTextures(1, &toonTexture_);
  glBindTexture(GL_TEXTURE_1D, toonTexture_);
  glTexImage1D(GL_TEXTURE_1D, 0, GL_RGB, kToonTexels, 0, GL_RGB, GL_FLOAT, texels.data());
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_1D, static_cast<GLuint>(previous));
}

void Model::CreateRandomNormalTexture() {
  if (!extensionsPresent_) return;
  // Its own generator: reseeding the C library's would change the game's
  // and the scripts' random numbers.
  std::minstd_rand generator(kNoiseSeed);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::vector<uint8_t> texels(static_cast<size_t>(kPictureSide) * kPictureSide * 4);
  for (size_t i = 0; i < texels.size(); i += 4) {
    float r[4];
    for (float& value : r) value = unit(generator);
    const float length = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2] + r[3] * r[3]);
    for (int c = 0; c < 4; ++c) texels[i + c] = static_cast<uint8_t>(length > 0 ? r[c] / length * 255.0f : 0.0f);
  }
  if (!MakeTarget(randomNormals_)) return;
  FlushPendingDraws();
  BindTexture2D(static_cast<unsigned int>(randomNormals_.texture));
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kPictureSide, kPictureSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}
