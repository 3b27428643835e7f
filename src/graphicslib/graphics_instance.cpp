// The process-wide renderer pointer.
#include "graphicslib/graphics_instance.h"

namespace {
// Null until SetGraphics is first called; this pointer never owns the renderer.
TGraphicsInterface* g_renderer = nullptr;
}

TGraphicsInterface* GetGraphics() { return g_renderer; }
void SetGraphics(TGraphicsInterface* renderer) { g_renderer = renderer; }
