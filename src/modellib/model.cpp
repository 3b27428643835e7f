// Loading a model file and reading it into vertex arrays and render targets.
#include "modellib/model.h"

#include <GL/glew.h>
#include <SDL.h>
#include <assimp/scene.h>

#include <algorithm>

#include "baselib/composedfileManager.h"
#include "baselib/log.h"
#include "baselib/memfile.h"
#include "graphicslib/gl_client_state.h"
#include "graphicslib/graphics_instance.h"
#include "graphicslib/graphicsOGL.h"
#include "graphicslib/picture.h"
#include "modellib/framebufferProcs.h"
#include "modellib/modelAnimator.h"
#include "modellib/modelAnimation.h"
#include "modellib/modelCamera.h"
#include "modellib/modelGLState.h"
#include "modellib/modelImport.h"
#include "modellib/modelLight.h"
#include "modellib/shader.h"
#include "modellib/waitCursor.h"

namespace {
// The renderer that holds the game's OpenGL context, or null.
TGraphicsOGL* Renderer() { return dynamic_cast<TGraphicsOGL*>(GetGraphics()); }

// OpenGL errors that earlier calls of the game left pending are not the
// model's: they are reported as what they are and cleared, so the checks of
// a load or read see only the errors of its own calls.
void ClearErrorsOfOthers(TGraphicsOGL& renderer) { renderer.CheckLastError(); }
}  // namespace

// Delegates with the importer's own time limit, so importTimeLimitMs_ is set in one place.
Model::Model() : Model(TModelImport::kTimeLimitMs) {}

Model::Model(int importTimeLimitMs) : importTimeLimitMs_(importTimeLimitMs) {}

Model::~Model() {
  // Animation objects still listed are destroyed here, while the model, its scene and its picture
  // still exist; objects handed out earlier by DetachAnimationObjects are no longer in this list.
  animations_.clear();
  // The animator reads the scene; it goes first.
  animator_.reset();
  import_.reset();
  // OpenGL names are deleted only while a context is current; without one the framebuffers,
  // renderbuffers and toon texture are not deleted, while the effect targets below are released
  // either way.
  if (SDL_GL_GetCurrentContext()) {
    DeleteTargets();
    ReleaseAuxiliaryFramebuffer();
    DeleteToonTexture();
  }
  for (TModelTarget* target : {&auxiliaryColour_, &auxiliaryDepth_, &normalTarget_, &secondColour_, &randomNormals_})
    ReleaseTarget(*target);
  for (auto& program : programs_) program.reset();
  light_.reset();
  camera_.reset();
  textures_.clear();  // each picture gives its texture back to the renderer
  picture_.reset();
  meshBuffers_.clear();
}

// Without the looked-up delete procs (for instance after a Load that stopped before
// LookUpFramebufferProcs) nothing is deleted and the names stay as they are.
void Model::DeleteTargets() {
  const TModelFramebufferProcs& gl = GetFramebufferProcs();
  if (!gl.deleteFramebuffers || !gl.deleteRenderbuffers) return;
  for (unsigned int* framebuffer : {&resolveFramebuffer_, &multisampleFramebuffer_}) {
    // Zero means none was made; resetting each name to 0 afterwards lets a second call, or a later
    // set-up, skip it instead of deleting it twice.
    if (*framebuffer) gl.deleteFramebuffers(1, framebuffer);
    *framebuffer = 0;
  }
  for (unsigned int* renderbuffer : {&colourRenderbuffer_, &depthRenderbuffer_}) {
    if (*renderbuffer) gl.deleteRenderbuffers(1, renderbuffer);
    *renderbuffer = 0;
  }
}

// Null before any Load and after a Load whose import failed, since that path resets import_.
const aiScene* Model::GetScene() const { return import_ ? import_->GetScene() : nullptr; }

// A negative index or one past the end gives null, as does a slot holding no buffers.
const MeshBuffers* Model::GetMeshBuffers(int index) const {
  return index >= 0 && static_cast<size_t>(index) < meshBuffers_.size() ? meshBuffers_[index].get() : nullptr;
}

Shader* Model::GetProgram(TModelProgram program) const {
  return program >= 0 && program < eModelProgramCount ? programs_[program].get() : nullptr;
}

bool Model::HasRenderer() { return Renderer() != nullptr; }

bool Model::CheckForExtensions() {
  // The API found is kept for Load's proc lookup; extensionsPresent_ is what Read and
  // SetupMainRenderingBuffer check before any OpenGL work.
  framebufferApi_ = FindFramebufferApi(Renderer());
  extensionsPresent_ = framebufferApi_ != TFramebufferApi::eNone;
  return extensionsPresent_;
}

bool Model::Load(const std::string& fileName, const TObjectHandle& outfit, bool warnIfFailedForNow) {
  // Cleared first so an early return (no extensions, an OpenGL error, no file) never keeps the
  // flag of an earlier load.
  loadFailedForNow_ = false;
  if (!CheckForExtensions()) return false;
  TGraphicsOGL* renderer = Renderer();
  // Pending draws go out before the state below changes; the error check after the three calls
  // then sees only their errors.
  FlushPendingDraws();
  ClearErrorsOfOthers(*renderer);
  glEnable(GL_MULTISAMPLE);
  glClearDepth(1.0);
  glFrontFace(GL_CW);
  if (renderer->CheckLastError()) return false;

  TWaitCursor wait;
  fileName_ = fileName;
  outfit_ = outfit;
  picture_ = std::make_unique<TPictureIO>();
  std::string lookup = fileName;
  // The container manager is asked with forward slashes, so models\hero.x is looked up as
  // models/hero.x.
  std::replace(lookup.begin(), lookup.end(), '\\', '/');
  TMemoryFile file;
  if (!TComposedFileManager::GetMemoryFile(file, lookup)) return false;  // the container manager said why

  import_ = std::make_unique<TModelImport>(importTimeLimitMs_);
  if (!import_->Import(file.Data(), static_cast<size_t>(file.GetLength()))) {
    // Only the importer says whether the failure is of the moment; with warnIfFailedForNow false
    // such a failure is silent, while any other failure is warned about.
    loadFailedForNow_ = import_->FailedForNow();
    if (!loadFailedForNow_ || warnIfFailedForNow) {
      LOG_WARN("Error loading model \"%s\".", fileName.c_str());
      LOG_MSG("The importer's reason for model \"%s\": %s", fileName.c_str(), import_->GetError().c_str());
    }
    // The failed importer is dropped, so GetScene answers null and a later Read logs an error and
    // fails.
    import_.reset();
    return false;
  }
  // The procs are looked up only after a successful import; a false here leaves the scene
  // imported, yet Load still answers false.
  const bool found = LookUpFramebufferProcs(framebufferApi_);
  if (renderer->CheckLastError() || !found) {
    LOG_WARN("Error retrieving OpenGL procs for model \"%s\".", fileName_.c_str());
    return false;
  }
  return true;
}

void Model::SetTextureList(const std::vector<TUtf8String>& paths) { texturePaths_ = paths; }

bool Model::Read() {
  if (read_) return true;
  if (!extensionsPresent_) return false;
  const aiScene* scene = GetScene();
  if (!scene) {
    LOG_MSG("Error reading model \"%s\".", fileName_.c_str());
    return false;
  }
  TGraphicsOGL* renderer = Renderer();
  if (!renderer) return false;
  ClearErrorsOfOthers(*renderer);
  {
    TWaitCursor wait;
    mipmaps_ = true;
    // A 1024 x 1024 picture with 4 components and mipmaps; a negative name means it was not made.
    renderTexture_ = picture_->CreateRenderTexture(kPictureSide, kPictureSide, 4, mipmaps_);
    if (renderer->CheckLastError() || renderTexture_ < 0) {
      LOG_WARN("Error setting up the main rendering buffer for model \"%s\".", fileName_.c_str());
      return false;
    }
    // The clear colour in effect now is kept so it can be read back through GetSavedClearColour.
    glGetFloatv(GL_COLOR_CLEAR_VALUE, savedClearColour_.data());
    boundingBox_ = ComputeBoundingBox(*scene);
    meshCount_ = static_cast<int>(scene->mNumMeshes);
    // A failure here or below leaves read_ false, so IsRead stays false and another Read runs the
    // set-up again.
    if (!ReadMeshBuffers(*scene, fileName_, meshBuffers_)) return false;
  }
  // The animator is made only for a scene with animations and starts on its first one.
  if (scene->mNumAnimations > 0) animator_ = std::make_unique<TModelAnimator>(scene, 0);
  // Needs renderTexture_ from above, which becomes the resolve framebuffer's colour attachment.
  if (!SetupMainRenderingBuffer()) return false;
  GenerateTextures();
  // Only the diffuse program is made here; the other programs are made or released by Update as
  // the outfit's passes need them.
  programs_[eDiffuseProgram] = MakeModelProgram(eDiffuseProgram);
  if (!programs_[eDiffuseProgram]->IsValid()) {
    LOG_WARN("Error creating shader %s for model \"%s\".", GetModelProgramSources(eDiffuseProgram).name,
             fileName_.c_str());
    return false;
  }
  // read_ is set before the first Update, which takes the outfit's settings over with direction 0.
  read_ = true;
  LOG_MSG("Model \"%s\" loaded successfully.", fileName_.c_str());
  Update(0);
  return true;
}

bool Model::SetupMainRenderingBuffer() {
  if (!extensionsPresent_) return false;
  TGraphicsOGL* renderer = Renderer();
  if (!renderer) return false;
  const TModelFramebufferProcs& gl = GetFramebufferProcs();
  FlushPendingDraws();
  bool complete = true;
  {
    // Models may be read while the game draws into its own off-screen
    // framebuffer.
    TSavedFramebuffers saved;
    DeleteTargets();  // a second set-up replaces the first
    gl.genRenderbuffers(1, &colourRenderbuffer_);
    gl.bindRenderbuffer(GL_RENDERBUFFER_EXT, colourRenderbuffer_);
    // Colour and depth storage share the sample count and size, which OpenGL requires for the
    // framebuffer to be complete.
    gl.renderbufferStorageMultisample(GL_RENDERBUFFER_EXT, kSamples, GL_RGBA8, kPictureSide, kPictureSide);
    gl.genRenderbuffers(1, &depthRenderbuffer_);
    gl.bindRenderbuffer(GL_RENDERBUFFER_EXT, depthRenderbuffer_);
    gl.renderbufferStorageMultisample(GL_RENDERBUFFER_EXT, kSamples, GL_DEPTH_COMPONENT24, kPictureSide,
                                      kPictureSide);

    gl.genFramebuffers(1, &multisampleFramebuffer_);
    gl.bindFramebuffer(GL_FRAMEBUFFER_EXT, multisampleFramebuffer_);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT,
                               colourRenderbuffer_);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, depthRenderbuffer_);
    // A target the driver cannot draw into raises no error of its own.
    complete = gl.checkFramebufferStatus(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;

    // The resolve framebuffer has the picture's texture, level 0, as its only attachment: the
    // single-sample target the multisampled one resolves into.
    gl.genFramebuffers(1, &resolveFramebuffer_);
    gl.bindFramebuffer(GL_FRAMEBUFFER_EXT, resolveFramebuffer_);
    gl.framebufferTexture2D(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                            static_cast<GLuint>(renderTexture_), 0);
    complete = complete && gl.checkFramebufferStatus(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
  }
  // The check runs after the saved bindings' scope has closed; a pending OpenGL error or either
  // framebuffer being incomplete fails the set-up with a warning.
  if (renderer->CheckLastError() || !complete) {
    LOG_WARN("Error setting up rendering targets for model \"%s\".", fileName_.c_str());
    return false;
  }
  return true;
}
