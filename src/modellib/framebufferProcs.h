// The framebuffer-object entry points of the model renderer, one set shared
// by all models. Framebuffer objects with blits and multisampled
// renderbuffers come with OpenGL 3.0 and with GL_ARB_framebuffer_object
// (the core names), or with the three GL_EXT_framebuffer_* extensions (the
// EXT names); either family is enough.
#pragma once

#include <GL/glew.h>

class TGraphicsOGL;

enum class TFramebufferApi { eNone, eCore, eExt };

struct TModelFramebufferProcs {
  PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
  PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
  PFNGLBLITFRAMEBUFFERPROC blitFramebuffer = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
  PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
  PFNGLFRAMEBUFFERTEXTURE2DPROC framebufferTexture2D = nullptr;
  PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
  PFNGLGENERATEMIPMAPPROC generateMipmap = nullptr;
  PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
  PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC renderbufferStorageMultisample = nullptr;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
};

// The family the driver offers, preferring the core names; eNone, with a
// warning naming what is missing, when neither is complete (or there is no
// OpenGL renderer).
TFramebufferApi FindFramebufferApi(TGraphicsOGL* renderer);
// Fetches the family's entry points by name through the platform's OpenGL
// procedure lookup; false when one is missing.
bool LookUpFramebufferProcs(TFramebufferApi api);
const TModelFramebufferProcs& GetFramebufferProcs();
