// The model's rendering passes: the pose, the meshes with the lit or toon
// program into the multisampled target (silhouette and normal passes into
// the auxiliary target first where shadow, outline or ambient occlusion
// need them), the blob or projected shadow, the ambient occlusion and the
// dilated outline as screen passes, and the resolve into the picture. A
// pass whose program could not be made is left out. The game's OpenGL state
// is saved before and put back after.
#include <GL/glew.h>
#include <assimp/scene.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "baselib/log.h"
#include "modellib/framebufferProcs.h"
#include "modellib/model.h"
#include "modellib/modelAnimator.h"
#include "modellib/modelCamera.h"
#include "modellib/modelGLState.h"
#include "modellib/modelLight.h"
#include "modellib/shader.h"

namespace {
// Two triangles, (1, 2, 0) and (2, 3, 0), that share the diagonal from corner 2 to corner 0 and so
// cover the four corners of a quad; every pass drawing them turns face culling off, so their
// winding does not matter.
const GLuint kQuadIndices[6] = {1, 2, 0, 2, 3, 0};
// The four corners in clip space as (x, y, z, w) with w 1, starting at (-1, -1) and going
// counterclockwise, so the quad fills the whole viewport.
const float kScreenQuadCorners[16] = {-1, -1, 0, 1, 1, -1, 0, 1, 1, 1, 0, 1, -1, 1, 0, 1};
// One (s, t) pair per corner in the same order: corner (-1, -1) samples (0, 0) and corner (1, 1)
// samples (1, 1), so a full-screen quad maps the texture one to one onto the picture.
const float kQuadTexCoords[8] = {0, 0, 1, 0, 1, 1, 0, 1};
// The picture side as a float, for the size uniform and the one-texel offset (1 / side) of the
// edge and dilation programs.
constexpr float kSide = static_cast<float>(Model::kPictureSide);
// Above this dilation width the contour is widened by one pixel per pass.
constexpr int kUndilatedWidth = 5;

// The program's vertex attributes pointed at client arrays, switched off
// again when the draw is done.
class TAttributeArrays {
 public:
  // The program is held by reference and must outlive these arrays.
  explicit TAttributeArrays(Shader& program) : program_(program) {}
  // Turns off every location that Set switched on, so no attribute stays enabled and pointing at
  // client memory after the draw.
  ~TAttributeArrays() {
    for (int location : enabled_)
      if (location >= 0) glDisableVertexAttribArray(static_cast<GLuint>(location));
  }
  TAttributeArrays(const TAttributeArrays&) = delete;
  TAttributeArrays& operator=(const TAttributeArrays&) = delete;

  // False when the program has no such attribute.
  bool Set(const char* name, int components, const float* values) {
    // A location of -1 (the program lacks the attribute) and null data both leave the attribute
    // off; either way nothing is recorded.
    const int location = program_.GetAttributeLocation(name);
    if (location < 0 || !values) return false;
    glEnableVertexAttribArray(static_cast<GLuint>(location));
    // Stride 0 means the floats are tightly packed, `components` per vertex, and they are not
    // normalised.
    glVertexAttribPointer(static_cast<GLuint>(location), components, GL_FLOAT, GL_FALSE, 0, values);
    enabled_.push_back(location);
    return true;
  }

 private:
  Shader& program_;
  std::vector<int> enabled_;
};

// Each uniform setter skips a name the program does not have (location -1), so one helper serves
// every program, whichever uniforms it declares. glm matrices are already column-major, hence
// GL_FALSE.
void SetMatrix(Shader& program, const char* name, const glm::mat4& matrix) {
  const int location = program.GetUniformLocation(name);
  if (location >= 0) glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(matrix));
}
void SetFloat(Shader& program, const char* name, float value) {
  const int location = program.GetUniformLocation(name);
  if (location >= 0) glUniform1f(location, value);
}
void SetInt(Shader& program, const char* name, int value) {
  const int location = program.GetUniformLocation(name);
  if (location >= 0) glUniform1i(location, value);
}
void SetVec4(Shader& program, const char* name, const glm::vec4& value) {
  const int location = program.GetUniformLocation(name);
  if (location >= 0) glUniform4fv(location, 1, glm::value_ptr(value));
}

// Clears to transparent black, so wherever a pass draws nothing the picture stays fully
// transparent.
void ClearColourTarget() {
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
}
}  // namespace

// Builds one draw per mesh slot of every node. Each draw carries kMaxBoneMatrices matrices,
// default-constructed to the identity, and only skinned meshes get their pose copied in.
void Model::CollectMeshDraws(std::vector<TMeshDraw>& draws) const {
  draws.clear();
  const aiScene* scene = GetScene();
  if (!scene || !scene->mRootNode) return;
  // Depth first, parents before children, without recursion: node graphs
  // from files may be deep.
  std::vector<const aiNode*> pending{scene->mRootNode};
  while (!pending.empty()) {
    const aiNode* node = pending.back();
    pending.pop_back();
    for (unsigned int slot = 0; node->mMeshes && slot < node->mNumMeshes; ++slot) {
      const MeshBuffers* buffers = GetMeshBuffers(static_cast<int>(node->mMeshes[slot]));
      if (!buffers) continue;
      // The bone array always has kMaxBoneMatrices entries, because DrawMesh uploads exactly that
      // many matrices from it.
      TMeshDraw draw{buffers, std::vector<aiMatrix4x4>(kMaxBoneMatrices)};
      if (buffers->boneCount > 0 && animator_) {
        const std::vector<aiMatrix4x4>& pose = animator_->GetBoneMatrices(node, slot);
        // A pose whose size differs from the mesh's bone count is left undrawn rather than drawn
        // unskinned; this is the case when GetBoneMatrices answers stale contents for a slot it
        // cannot serve.
        if (pose.size() != static_cast<size_t>(buffers->boneCount)) continue;
        std::copy_n(pose.begin(), std::min<size_t>(pose.size(), kMaxBoneMatrices), draw.bones.begin());
      }
      draws.push_back(std::move(draw));
    }
    // Counts down from the last child, so the children go on the stack in reverse: for children A,
    // B and C, C is pushed first and A is popped first, which keeps file order.
    for (unsigned int i = node->mNumChildren; node->mChildren && i-- > 0;)
      if (node->mChildren[i]) pending.push_back(node->mChildren[i]);
  }
}

// Poses first, writing the key reached to `frame` even when no draw follows. The toon program is
// used only when toon shading is asked for and that program is usable; otherwise the diffuse
// program is used.
void Model::Draw(int timeMs, double ticksPerSecond, int* frame) {
  if (!extensionsPresent_) return;
  if (!read_) {
    LOG_MSG("Draw error: The model \"%s\" has not yet been read.", fileName_.c_str());
    return;
  }
  if (animator_) {
    const int reached = animator_->Evaluate(timeMs, ticksPerSecond);
    if (frame) *frame = reached;
  }
  Shader* main = shading_.toon ? UsableProgram(eToonProgram) : nullptr;
  const bool toon = main != nullptr;
  if (!main) main = UsableProgram(eDiffuseProgram);
  if (!main || !camera_ || !light_) return;

  // Declared before the first state change, so that its lifetime covers every pass below and the
  // early return just after.
  TModelPassState saved;
  // A model without extent still produces a picture: the resolve target is cleared to transparent.
  if (!hasExtent_) {
    ResolvePicture(true);
    return;
  }
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // The model matrix mirrors y, which turns every front face clockwise.
  glFrontFace(GL_CW);
  glEnable(GL_DEPTH_TEST);
  // LEQUAL lets a later pass that draws at the same depth, such as the shadow quad, pass the test.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glActiveTexture(GL_TEXTURE0);

  const glm::mat4 projection = camera_->GetProjectionMatrix();
  const glm::mat4 view = camera_->GetViewMatrix();
  // The order applies the model matrix first, then the view, then the projection.
  const glm::mat4 mvp = projection * view * modelMatrix_;
  std::vector<TMeshDraw> draws;
  CollectMeshDraws(draws);

  // The silhouette seen from above, for the projected shadow.
  Shader* geometry = UsableProgram(eGeometryOnlyProgram);
  if (shading_.shadowMode == TModelShading::eProjectedShadow && geometry && AuxiliaryUsable()) {
    // The eye sits on the vertical axis, at -(height + 2), looking at the origin; for a height of
    // 0.5 it is at (0, -2.5, 0). The view runs along y, so z serves as up.
    const glm::mat4 light = glm::lookAt(glm::vec3(0.0f, -camera_->GetHeight() - 2.0f, 0.0f), glm::vec3(0.0f),
                                        glm::vec3(0.0f, 0.0f, 1.0f));
    geometry->Use();
    SetMatrix(*geometry, "modelMatrix", modelMatrix_);
    SetMatrix(*geometry, "modelViewProjectionMatrix", projection * light * modelMatrix_);
    // The silhouette lands in auxiliaryColour_. DrawShadow reads it after the main pass, before
    // the occlusion and outline passes overwrite that texture.
    AttachAuxiliary(auxiliaryColour_, true);
    glClear(GL_DEPTH_BUFFER_BIT);
    DrawMeshes(draws, TMeshDrawKind::eGeometry, *geometry);
  }
  // Normals and, in the depth texture, the depth of the whole model for
  // the outline and the ambient occlusion.
  Shader* normals = UsableProgram(eNormalProgram);
  if ((shading_.outline || shading_.ambientOcclusion) && normals && AuxiliaryUsable()) {
    normals->Use();
    SetMatrix(*normals, "modelMatrix", modelMatrix_);
    SetMatrix(*normals, "modelViewProjectionMatrix", mvp);
    // The normal pass clears and rewrites the auxiliary depth, which the occlusion and edge
    // programs later read as auxiliaryDepth_.
    AttachAuxiliary(normalTarget_, true);
    glClear(GL_DEPTH_BUFFER_BIT);
    DrawMeshes(draws, TMeshDrawKind::eNormal, *normals);
  }

  main->Use();
  SetMatrix(*main, "modelMatrix", modelMatrix_);
  SetMatrix(*main, "modelViewProjectionMatrix", mvp);
  const glm::vec3 lightPosition = light_->GetPosition();
  const int location = main->GetUniformLocation("lightPosition");
  // There is no vec3 helper, so the light position is set directly.
  if (location >= 0) glUniform3fv(location, 1, glm::value_ptr(lightPosition));
  SetVec4(*main, "lightAmbientColor", light_->GetAmbientColor());
  SetVec4(*main, "lightDiffuseColor", light_->GetDiffuseColor());
  // The main pass goes into the multisample target, with its colour and depth both cleared.
  BindMultisampleTarget();
  ClearColourTarget();
  glClear(GL_DEPTH_BUFFER_BIT);
  // The toon path enables 1-D texturing for the toonTexture_ that DrawMesh binds to unit 1.
  if (toon) glEnable(GL_TEXTURE_1D);
  DrawMeshes(draws, TMeshDrawKind::eMain, *main);
  Shader::Unuse();

  // Drawn after the model into the same target, with the depth test still on, so the model hides
  // the parts of the shadow behind it.
  DrawShadow(mvp);
  DrawAmbientOcclusion();
  DrawOutline();
  ResolvePicture(false);
}

// Use is called again, but uniforms the caller set earlier stay on the program object.
void Model::DrawMeshes(const std::vector<TMeshDraw>& draws, TMeshDrawKind kind, Shader& program) {
  program.Use();
  for (const TMeshDraw& draw : draws) DrawMesh(draw, kind, program);
  Shader::Unuse();
}

void Model::DrawMesh(const TMeshDraw& draw, TMeshDrawKind kind, Shader& program) {
  const MeshBuffers& mesh = *draw.buffers;
  // These arrays go out of scope after glDrawElements, which turns off every attribute set below.
  TAttributeArrays arrays(program);
  // Without positions the program cannot draw anything.
  if (!arrays.Set("inPosition", 4, mesh.positions.data())) return;
  arrays.Set("inNormal", 3, mesh.normals.data());
  arrays.Set("inBoneWeights", 4, mesh.boneWeights.data());
  arrays.Set("inBoneIndices", 4, mesh.boneIndices.data());
  if (kind == TMeshDrawKind::eMain) {
    if (shading_.toon && toonTexture_) {
      glActiveTexture(GL_TEXTURE1);
      glBindTexture(GL_TEXTURE_1D, toonTexture_);
      // Unit 0 is made active again, so the 2-D binding below lands on unit 0.
      glActiveTexture(GL_TEXTURE0);
      SetInt(program, "toonTexture", 1);
    }
    const int material = mesh.materialIndex;
    // A mesh counts as textured only when its material index is in range and that texture has a
    // name of 0 or more; any other mesh falls back to vertex colours.
    const bool textured =
        material >= 0 && static_cast<size_t>(material) < textures_.size() && textures_[material]->name >= 0;
    if (textured) {
      arrays.Set("inTexCoord", 2, mesh.textureCoordinates.data());
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(textures_[material]->name));
      SetInt(program, "texture", 0);
      SetInt(program, "useTexture", 1);
    } else {
      arrays.Set("inColor", 4, mesh.colours.data());
      SetInt(program, "useTexture", 0);
    }
  }
  const int bones = program.GetUniformLocation("boneMatrices");
  // The animator's matrices are row-major.
  if (bones >= 0) glUniformMatrix4fv(bones, kMaxBoneMatrices, GL_TRUE, &draw.bones[0].a1);
  // Three unsigned indices per face, read from client memory.
  glDrawElements(GL_TRIANGLES, mesh.faceCount * 3, GL_UNSIGNED_INT, mesh.triangleIndices.data());
}

// The depth test and culling are turned off so the full-screen quad always covers the target; both
// are turned on again afterwards, whatever they were before.
void Model::DrawQuad(Shader& program, int texture) {
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  program.Use();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
  SetInt(program, "texture", 0);
  {
    // The inner scope turns the attributes off before Unuse.
    TAttributeArrays arrays(program);
    if (arrays.Set("inPosition", 4, kScreenQuadCorners)) {
      arrays.Set("inTexCoord", 2, kQuadTexCoords);
      glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, kQuadIndices);
    }
  }
  Shader::Unuse();
  glEnable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
}

// One framebuffer serves every auxiliary pass, with only its colour attachment swapped. The
// dilation passes pass `clear` false because they rewrite the target themselves.
void Model::AttachAuxiliary(const TModelTarget& target, bool clear) {
  const TModelFramebufferProcs& gl = GetFramebufferProcs();
  gl.bindFramebuffer(GL_FRAMEBUFFER_EXT, auxiliaryFramebuffer_);
  gl.framebufferTexture2D(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                          static_cast<GLuint>(target.texture), 0);
  glViewport(0, 0, kPictureSide, kPictureSide);
  if (clear) ClearColourTarget();
}

void Model::BindMultisampleTarget() {
  GetFramebufferProcs().bindFramebuffer(GL_FRAMEBUFFER_EXT, multisampleFramebuffer_);
  glViewport(0, 0, kPictureSide, kPictureSide);
}

// The blob shadow is chosen by its mode alone, even when its program is null, which ends the call.
// The projected shadow also needs the auxiliary target whose silhouette it samples.
void Model::DrawShadow(const glm::mat4& mvp) {
  Shader* blob = UsableProgram(eBlobShadowProgram);
  Shader* projected = UsableProgram(eProjectionShadowProgram);
  const int mode = shading_.shadowMode;
  Shader* program = mode == TModelShading::eBlobShadow ? blob
                    : mode == TModelShading::eProjectedShadow && AuxiliaryUsable() ? projected
                                                                                   : nullptr;
  if (!program) return;
  BindMultisampleTarget();
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glDisable(GL_CULL_FACE);
  program->Use();
  if (program == blob) {
    SetMatrix(*program, "modelViewProjectionMatrix", mvp);
  } else {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(auxiliaryColour_.texture));
    SetInt(*program, "texture", 0);
    // The quad is laid out for the unturned, unscaled model.
    const glm::mat4 shadowMatrix =
        modelMatrix_ * glm::rotate(glm::mat4(1.0f), glm::radians(-rotation_), glm::vec3(0.0f, 1.0f, 0.0f)) *
        glm::scale(glm::mat4(1.0f), glm::vec3(2.0f / scale_, 1.0f, 2.0f / scale_));
    SetMatrix(*program, "modelViewProjectionMatrix",
              camera_->GetProjectionMatrix() * camera_->GetViewMatrix() * shadowMatrix);
  }
  SetFloat(*program, "shadowVisibility", shading_.shadowVisibility);
  {
    TAttributeArrays arrays(*program);
    if (arrays.Set("inPosition", 4, shadowQuad_.data())) {
      arrays.Set("inTexCoord", 2, kQuadTexCoords);
      glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, kQuadIndices);
    }
  }
  Shader::Unuse();
  glPolygonMode(GL_FRONT, GL_FILL);
  // Culling comes back on for the passes that follow.
  glEnable(GL_CULL_FACE);
}

// Runs three passes: occlusion from the auxiliary depth into auxiliaryColour_, a horizontal blur
// into secondColour_, then a vertical blur blended onto the multisample target.
void Model::DrawAmbientOcclusion() {
  Shader* occlusion = UsableProgram(eAmbientOcclusionProgram);
  Shader* horizontal = UsableProgram(eHorizontalBlurProgram);
  Shader* vertical = UsableProgram(eVerticalBlurProgram);
  if (!shading_.ambientOcclusion || !occlusion || !horizontal || !vertical || !AuxiliaryUsable() ||
      !randomNormals_.Exists() || !secondColour_.Exists() || !normalTarget_.Exists())
    return;
  AttachAuxiliary(auxiliaryColour_, true);
  occlusion->Use();
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(randomNormals_.texture));
  glActiveTexture(GL_TEXTURE0);
  // DrawQuad binds the depth texture to unit 0; the random normals stay on unit 1.
  SetInt(*occlusion, "randomNormalTexture", 1);
  SetFloat(*occlusion, "strength", shading_.occlusionStrength);
  // Into a cleared target the blend (one minus destination alpha,
  // destination alpha) is a plain copy, which costs less unblended.
  glDisable(GL_BLEND);
  DrawQuad(*occlusion, auxiliaryDepth_.texture);
  AttachAuxiliary(secondColour_, true);
  DrawQuad(*horizontal, auxiliaryColour_.texture);
  glEnable(GL_BLEND);
  // The blurred occlusion darkens the model.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  BindMultisampleTarget();
  DrawQuad(*vertical, secondColour_.texture);
  // The blend function is restored to the one the main pass uses.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void Model::DrawOutline() {
  Shader* edges = UsableProgram(eEdgeDetectionProgram);
  Shader* blur = UsableProgram(eBlurProgram);
  Shader* dilation = UsableProgram(eDilationProgram);
  // The width decides the route. With 8, the edges go to secondColour_ and 8 - 5 - 1 = 2 dilation
  // passes follow. With 6 there are no passes, but the edges still go to secondColour_. With 5 or
  // less, the edges go to auxiliaryColour_.
  const bool dilated = shading_.dilationWidth > kUndilatedWidth;
  if (!shading_.outline || !edges || !blur || !dilation || !AuxiliaryUsable() || !normalTarget_.Exists() ||
      (dilated && !secondColour_.Exists()))
    return;
  // Always cleared, because the first dilation pass writes into this texture without clearing it.
  AttachAuxiliary(auxiliaryColour_, true);
  const TModelTarget* written = &auxiliaryColour_;
  if (dilated) {
    AttachAuxiliary(secondColour_, true);
    written = &secondColour_;
  }
  edges->Use();
  SetFloat(*edges, "size", kSide);
  SetFloat(*edges, "offset", 1.0f / kSide);
  SetFloat(*edges, "threshold", shading_.edgeThreshold);
  SetVec4(*edges, "contourColor", shading_.contourColour);
  // Unblended, as the occlusion: the target is cleared.
  glDisable(GL_BLEND);
  DrawQuad(*edges, auxiliaryDepth_.texture);

  // Each pass widens the contour by one pixel, reading the texture written
  // last and writing the other one. The blend (one minus destination alpha,
  // destination alpha) would keep the opaque pixels the target holds from
  // two passes back; the pass writes each of them again unchanged (a
  // dilation keeps its opaque pixels), so it is left out.
  for (int pass = 0; dilated && pass < shading_.dilationWidth - kUndilatedWidth - 1; ++pass) {
    const TModelTarget* target = written == &secondColour_ ? &auxiliaryColour_ : &secondColour_;
    AttachAuxiliary(*target, false);
    dilation->Use();
    SetFloat(*dilation, "size", kSide);
    SetFloat(*dilation, "offset", 1.0f / kSide);
    DrawQuad(*dilation, written->texture);
    written = target;
  }
  glEnable(GL_BLEND);
  BindMultisampleTarget();
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // The blur reads whichever texture was written last and composites it onto the model.
  DrawQuad(*blur, written->texture);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// Either clears the resolve target (no extent) or blits the multisample colour into it at the same
// size. In both cases the mipmaps are rebuilt when they are enabled and the procedure exists.
void Model::ResolvePicture(bool clearOnly) {
  const TModelFramebufferProcs& gl = GetFramebufferProcs();
  if (clearOnly) {
    gl.bindFramebuffer(GL_FRAMEBUFFER_EXT, resolveFramebuffer_);
    glViewport(0, 0, kPictureSide, kPictureSide);
    ClearColourTarget();
  } else {
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER_EXT, multisampleFramebuffer_);
    gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER_EXT, resolveFramebuffer_);
    gl.blitFramebuffer(0, 0, kPictureSide, kPictureSide, 0, 0, kPictureSide, kPictureSide, GL_COLOR_BUFFER_BIT,
                       GL_LINEAR);
  }
  if (mipmaps_ && gl.generateMipmap) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(renderTexture_));
    gl.generateMipmap(GL_TEXTURE_2D);
  }
}
