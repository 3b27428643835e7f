// The driver's info log of a shader or a program object: the compiler's and
// linker's own words on what went wrong, for the messages of every GLSL
// program the renderers build.
#pragma once

#include <string>

// Empty when the object has no log (or is neither a shader nor a program).
std::string GetGLInfoLog(unsigned int object);
