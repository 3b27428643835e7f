// What the renderer reports to the player's statistics: memory entries and
// measured allocation phases for the memory chart, and the frame-time ring.
// The player shell implements it; without one nothing is reported.
#pragma once

#include <cstdint>

class TGraphicsStatistics {
 public:
  virtual ~TGraphicsStatistics() = default;
  virtual void AddMemoryEntry(int64_t bytes, const char* label) = 0;
  virtual void BeginMemoryMeasure(const char* label) = 0;
  virtual void EndMemoryMeasure() = 0;
  virtual void BeginFrameTiming(int phase) = 0;
  virtual void EndFrameTiming(int phase) = 0;
};
