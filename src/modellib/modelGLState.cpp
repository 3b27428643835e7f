// Saving and restoring the OpenGL state around model work.
#include "modellib/modelGLState.h"

#include <GL/glew.h>

#include "graphicslib/gl_client_state.h"
#include "modellib/framebufferProcs.h"

namespace {
// Reads whether a capability is on; `Switch` below turns it on or off again from the saved value.
bool IsEnabled(GLenum cap) { return glIsEnabled(cap) == GL_TRUE; }
void Switch(GLenum cap, bool on) { on ? glEnable(cap) : glDisable(cap); }
GLint Integer(GLenum name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}
}  // namespace

// Saves the draw and read framebuffer bindings separately, plus the bound renderbuffer, so the
// destructor can rebind all three even if they differed.
TSavedFramebuffers::TSavedFramebuffers()
    : drawFramebuffer_(Integer(GL_DRAW_FRAMEBUFFER_BINDING_EXT)),
      readFramebuffer_(Integer(GL_READ_FRAMEBUFFER_BINDING_EXT)),
      renderbuffer_(Integer(GL_RENDERBUFFER_BINDING_EXT)) {}

TSavedFramebuffers::~TSavedFramebuffers() {
  const TModelFramebufferProcs& gl = GetFramebufferProcs();
  // Without a loaded `bindFramebuffer` entry point nothing is rebound.
  if (!gl.bindFramebuffer) return;
  gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER_EXT, static_cast<GLuint>(drawFramebuffer_));
  gl.bindFramebuffer(GL_READ_FRAMEBUFFER_EXT, static_cast<GLuint>(readFramebuffer_));
  gl.bindRenderbuffer(GL_RENDERBUFFER_EXT, static_cast<GLuint>(renderbuffer_));
}

// The flush comes before any query, so the 2-D renderer's queued work runs under its own state.
TModelPassState::TModelPassState() {
  FlushPendingDraws();
  glGetIntegerv(GL_VIEWPORT, viewport_.data());
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour_.data());
  // `GL_POLYGON_MODE` yields two values, front then back, which the destructor puts back face by
  // face.
  glGetIntegerv(GL_POLYGON_MODE, polygonMode_.data());
  frontFace_ = Integer(GL_FRONT_FACE);
  cullFaceMode_ = Integer(GL_CULL_FACE_MODE);
  depthFunction_ = Integer(GL_DEPTH_FUNC);
  blendSource_ = Integer(GL_BLEND_SRC_RGB);
  blendDestination_ = Integer(GL_BLEND_DST_RGB);
  blendSourceAlpha_ = Integer(GL_BLEND_SRC_ALPHA);
  blendDestinationAlpha_ = Integer(GL_BLEND_DST_ALPHA);
  program_ = Integer(GL_CURRENT_PROGRAM);
  // The active unit is read before this constructor switches units, so the destructor can end on
  // it.
  activeTexture_ = Integer(GL_ACTIVE_TEXTURE);
  // Unit 1 holds both a 2-D and a 1-D binding. `texturing1D_` is read later while unit 0 is
  // active, so it is unit 0's switch.
  glActiveTexture(GL_TEXTURE1);
  textures2D_[1] = Integer(GL_TEXTURE_BINDING_2D);
  texture1D_ = Integer(GL_TEXTURE_BINDING_1D);
  glActiveTexture(GL_TEXTURE0);
  textures2D_[0] = Integer(GL_TEXTURE_BINDING_2D);
  texturing1D_ = IsEnabled(GL_TEXTURE_1D);
  cullFace_ = IsEnabled(GL_CULL_FACE);
  depthTest_ = IsEnabled(GL_DEPTH_TEST);
  // Starts as `GL_TRUE` so a query that writes nothing reads as the default depth mask.
  GLboolean mask = GL_TRUE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
  depthMask_ = mask == GL_TRUE;
  blend_ = IsEnabled(GL_BLEND);
}

// `framebuffers_` is destroyed after this body, so the framebuffer bindings are put back last.
TModelPassState::~TModelPassState() {
  glUseProgram(static_cast<GLuint>(program_));
  glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
  glClearColor(clearColour_[0], clearColour_[1], clearColour_[2], clearColour_[3]);
  glPolygonMode(GL_FRONT, static_cast<GLenum>(polygonMode_[0]));
  glPolygonMode(GL_BACK, static_cast<GLenum>(polygonMode_[1]));
  glFrontFace(static_cast<GLenum>(frontFace_));
  glCullFace(static_cast<GLenum>(cullFaceMode_));
  glDepthFunc(static_cast<GLenum>(depthFunction_));
  glDepthMask(depthMask_ ? GL_TRUE : GL_FALSE);
  // Colour and alpha factors are restored in one call, keeping them separate as they were saved.
  glBlendFuncSeparate(static_cast<GLenum>(blendSource_), static_cast<GLenum>(blendDestination_),
                      static_cast<GLenum>(blendSourceAlpha_), static_cast<GLenum>(blendDestinationAlpha_));
  Switch(GL_CULL_FACE, cullFace_);
  Switch(GL_DEPTH_TEST, depthTest_);
  Switch(GL_BLEND, blend_);
  // Unit 1 is done first and unit 0 second, mirroring the constructor. The saved active unit is
  // set last, so the restore's own unit switches do not remain.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(textures2D_[1]));
  glBindTexture(GL_TEXTURE_1D, static_cast<GLuint>(texture1D_));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(textures2D_[0]));
  Switch(GL_TEXTURE_1D, texturing1D_);
  glActiveTexture(static_cast<GLenum>(activeTexture_));
  // Generic attribute 0 may share its switch with the fixed vertex array.
  InvalidateClientState();
}
