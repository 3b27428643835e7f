// One cache of the texturing switch and the three client arrays, shared by
// every piece of code that draws with OpenGL (sprites, primitives, text), so
// that a state is switched only when it really changes. Because everybody
// draws through it, it is also where queued sprite quads are drawn before
// anything else reaches the frame.
#pragma once

// Draws whatever the renderer has queued, then sets the four states.
void SetClientState(bool texturing, bool vertexArray, bool colourArray, bool texCoordArray);
// Switches texturing alone, leaving the arrays as they are.
void SetTexturing(bool texturing);
// Forget what the cache believes; the next SetClientState sets every state.
// Needed whenever a new OpenGL context becomes current.
void InvalidateClientState();

// The renderer's hook that draws its queued quads; one at a time.
using TPendingDrawFlush = void (*)(void* owner);
void SetPendingDrawFlush(TPendingDrawFlush flush, void* owner);
void ClearPendingDrawFlush(void* owner);
// For code that draws with OpenGL directly without changing client state.
void FlushPendingDraws();
