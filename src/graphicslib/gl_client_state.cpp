// The process-wide client state cache and the pending-draw hook; main thread
// only, like all drawing.
#include "graphicslib/gl_client_state.h"

#include <GL/glew.h>

namespace {
struct TClientState {
  bool known = false;
  bool texturing = false;
  bool vertexArray = false;
  bool colourArray = false;
  bool texCoordArray = false;
};
TClientState cache;
// Zero is a real name (the default texture), so "unknown" needs its own flag.
struct TBoundTexture {
  bool known = false;
  unsigned int name = 0;
};
TBoundTexture bound;

struct TFlushHook {
  TPendingDrawFlush flush = nullptr;
  void* owner = nullptr;
  bool running = false;  // the flush itself sets client state
};
TFlushHook hook;

// Skips the OpenGL call when the cache already holds the wanted value; force makes the call
// regardless, for a cache that may not match the driver.
void SwitchCap(bool& current, bool wanted, bool force, GLenum cap) {
  if (!force && current == wanted) return;
  current = wanted;
  wanted ? glEnable(cap) : glDisable(cap);
}

void SwitchArray(bool& current, bool wanted, bool force, GLenum array) {
  if (!force && current == wanted) return;
  current = wanted;
  wanted ? glEnableClientState(array) : glDisableClientState(array);
}
}  // namespace

void FlushPendingDraws() {
  // The running flag stops recursion: the flush sets client state through SetClientState, which
  // calls back here, so without the flag the flush would re-enter itself.
  if (!hook.flush || hook.running) return;
  hook.running = true;
  hook.flush(hook.owner);
  hook.running = false;
}

void SetClientState(bool texturing, bool vertexArray, bool colourArray, bool texCoordArray) {
  // Queued quads were recorded under the old states, so they are drawn before any state changes.
  FlushPendingDraws();
  const bool force = !cache.known;
  cache.known = true;
  SwitchCap(cache.texturing, texturing, force, GL_TEXTURE_2D);
  SwitchArray(cache.vertexArray, vertexArray, force, GL_VERTEX_ARRAY);
  SwitchArray(cache.colourArray, colourArray, force, GL_COLOR_ARRAY);
  SwitchArray(cache.texCoordArray, texCoordArray, force, GL_TEXTURE_COORD_ARRAY);
}

void SetTexturing(bool texturing) {
  FlushPendingDraws();
  SwitchCap(cache.texturing, texturing, !cache.known, GL_TEXTURE_2D);
}

void BindTexture2D(unsigned int name) {
  // Compares only against the cache: a bind made directly with glBindTexture leaves it stale until
  // ForgetBoundTexture or InvalidateClientState.
  if (bound.known && bound.name == name) return;
  glBindTexture(GL_TEXTURE_2D, name);
  bound = {true, name};
}

void ForgetBoundTexture() { bound.known = false; }

void InvalidateClientState() {
  cache.known = false;
  bound.known = false;
}

void SetPendingDrawFlush(TPendingDrawFlush flush, void* owner) {
  hook.flush = flush;
  hook.owner = owner;
}

void ClearPendingDrawFlush(void* owner) {
  // Only the registered owner can clear the hook, so one renderer going away cannot remove
  // another's flush; the reset also clears running.
  if (hook.owner == owner) hook = TFlushHook{};
}
