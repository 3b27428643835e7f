// The one renderer of the run, reached by pictures, fonts and the game code.
// The player shell sets it when it creates the renderer and clears it before
// deleting it; tests set their own.
#pragma once

class TGraphicsInterface;

TGraphicsInterface* GetGraphics();
void SetGraphics(TGraphicsInterface* renderer);
