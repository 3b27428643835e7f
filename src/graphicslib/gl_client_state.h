// One cache of the texturing switch, the three client arrays and the bound
// 2-D texture, shared by every piece of code that draws with OpenGL (sprites,
// primitives, text), so that a state is switched only when it really changes
// and nobody's idea of the bound texture goes stale behind its back. Because everybody
// draws through it, it is also where queued sprite quads are drawn before
// anything else reaches the frame.
#pragma once

// Draws whatever the renderer has queued, then sets the four states.
void SetClientState(bool texturing, bool vertexArray, bool colourArray, bool texCoordArray);
// Switches texturing alone, leaving the arrays as they are.
void SetTexturing(bool texturing);
// Binds a texture on unit 0 unless the cache knows it is bound already.
void BindTexture2D(unsigned int name);
// The binding is no longer known: after a frame boundary, a deleted texture
// or a bind made without the cache.
void ForgetBoundTexture();
// Forget what the cache believes; the next SetClientState sets every state.
// Needed whenever a new OpenGL context becomes current.
void InvalidateClientState();

// The renderer's hook that draws its queued quads; one at a time.
using TPendingDrawFlush = void (*)(void* owner);
void SetPendingDrawFlush(TPendingDrawFlush flush, void* owner);
void ClearPendingDrawFlush(void* owner);
// For code that draws with OpenGL directly without changing client state.
void FlushPendingDraws();
