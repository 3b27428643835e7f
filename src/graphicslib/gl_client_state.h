// One cache of the texturing switch and the three client arrays, shared by
// every piece of code that draws with OpenGL (sprites, primitives, text), so
// that a state is switched only when it really changes.
#pragma once

void SetClientState(bool texturing, bool vertexArray, bool colourArray, bool texCoordArray);
// Forget what the cache believes; the next SetClientState sets every state.
// Needed whenever a new OpenGL context becomes current.
void InvalidateClientState();
