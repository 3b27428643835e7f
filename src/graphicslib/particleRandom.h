// The particle engine's own pseudo-random generator: one 32-bit seed shared
// by every emitter, apart from the game's generator so that effects never
// change the sequence game rules draw from. Values are 16-bit (0..65535);
// main thread only, like the engine.
#pragma once

#include <cstdint>

// The next value r in 0..65535.
int NextRandom();
// (n x r) >> 16: 0..n-1 for n > 0.
int RandomInt(int n);
// r x range / 65536.
float RandomFloat(float range);
// Seeds from the clock's milliseconds (a fixed clock gives a fixed sequence).
void SeedRandom();
void SeedRandom(uint32_t seed);
