// The memory chart of the debug console: a bar of the memory entries
// against the process's private memory (with the script state's memory as
// a temporary entry "LUA"), a bar of the texture memory with the sprite
// cache's share, and the frame-time graph of the last frames. Drawn in game
// pixels over the game picture, texts in the font manager's first font.
#pragma once

// Draws the chart of the process-wide statistics with the process-wide
// renderer and the game control's font manager; nothing without a renderer.
void DrawMemoryChart();

// The colour of the n-th memory entry (0xBBGGRR): six colours, then black.
int MemoryEntryColour(int index);
// The colour of a frame that took that many milliseconds in the graph.
int FrameTimeColour(int ms);
