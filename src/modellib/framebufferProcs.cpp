// Choosing and fetching the framebuffer entry points.
#include "modellib/framebufferProcs.h"

#include <SDL.h>

#include <string>

#include "baselib/log.h"
#include "graphicslib/graphicsOGL.h"

namespace {
// The one shared set of procedures, all null until a complete lookup succeeds; GetFramebufferProcs
// hands out this object.
TModelFramebufferProcs procs;

// For eExt the suffix is appended, so "glGenFramebuffers" is looked up as "glGenFramebuffersEXT";
// the target ends up null when the lookup finds nothing.
template <typename TProc>
bool Fetch(TProc& target, const char* name, TFramebufferApi api) {
  const std::string full = std::string(name) + (api == TFramebufferApi::eExt ? "EXT" : "");
  target = reinterpret_cast<TProc>(SDL_GL_GetProcAddress(full.c_str()));
  return target != nullptr;
}
}  // namespace

// The core family wins when OpenGL 3.0 or the ARB extension is present. Otherwise all three EXT
// extensions are required, checked in order, and the first missing one is named in the warning. A
// null renderer falls through to the first EXT warning.
TFramebufferApi FindFramebufferApi(TGraphicsOGL* renderer) {
  if (renderer && (renderer->Features().Has("GL_VERSION_3_0") ||
                   renderer->IsExtensionSupported("GL_ARB_framebuffer_object")))
    return TFramebufferApi::eCore;
  if (!renderer || !renderer->IsExtensionSupported("GL_EXT_framebuffer_object")) {
    LOG_WARN("Missing OpenGL extension GL_EXT_framebuffer_object or GL_ARB_framebuffer_object. 3D models cannot be "
             "displayed.");
    return TFramebufferApi::eNone;
  }
  if (!renderer->IsExtensionSupported("GL_EXT_framebuffer_blit")) {
    LOG_WARN("Missing OpenGL extension GL_EXT_framebuffer_blit. 3D models cannot be displayed.");
    return TFramebufferApi::eNone;
  }
  if (!renderer->IsExtensionSupported("GL_EXT_framebuffer_multisample")) {
    LOG_WARN("Missing OpenGL extension GL_EXT_framebuffer_multisample. 3D models cannot be displayed.");
    return TFramebufferApi::eNone;
  }
  return TFramebufferApi::eExt;
}

bool LookUpFramebufferProcs(TFramebufferApi api) {
  // The lookup fills a local copy so that a partial result never reaches the shared set. The &&
  // chain stops at the first missing name and the copy is then discarded.
  TModelFramebufferProcs found;
  if (api == TFramebufferApi::eNone) return false;
  const bool all = Fetch(found.genFramebuffers, "glGenFramebuffers", api) &&
                   Fetch(found.bindFramebuffer, "glBindFramebuffer", api) &&
                   Fetch(found.blitFramebuffer, "glBlitFramebuffer", api) &&
                   Fetch(found.deleteFramebuffers, "glDeleteFramebuffers", api) &&
                   Fetch(found.deleteRenderbuffers, "glDeleteRenderbuffers", api) &&
                   Fetch(found.framebufferTexture2D, "glFramebufferTexture2D", api) &&
                   Fetch(found.genRenderbuffers, "glGenRenderbuffers", api) &&
                   Fetch(found.generateMipmap, "glGenerateMipmap", api) &&
                   Fetch(found.bindRenderbuffer, "glBindRenderbuffer", api) &&
                   Fetch(found.renderbufferStorageMultisample, "glRenderbufferStorageMultisample", api) &&
                   Fetch(found.framebufferRenderbuffer, "glFramebufferRenderbuffer", api) &&
                   Fetch(found.checkFramebufferStatus, "glCheckFramebufferStatus", api);
  // The shared set is replaced only when all twelve procedures were found; a failed lookup keeps
  // whatever an earlier successful one stored.
  if (all) procs = found;
  return all;
}

// Callers must check the result of LookUpFramebufferProcs first: before a successful lookup every
// pointer here is null.
const TModelFramebufferProcs& GetFramebufferProcs() { return procs; }
