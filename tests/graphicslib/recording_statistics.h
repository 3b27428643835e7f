// A statistics receiver that writes down every call, for the tests.
#pragma once

#include <string>
#include <vector>

#include "graphicslib/graphics_statistics.h"

// Each override appends one line to calls, in call order. For example, AddMemoryEntry(4096,
// "atlas") adds "entry atlas 4096", so tests can compare the exact sequence.
class TRecordingStatistics : public TGraphicsStatistics {
 public:
  // The label is turned into a std::string, so it must not be null.
  void AddMemoryEntry(int64_t bytes, const char* label) override {
    calls.push_back("entry " + std::string(label) + " " + std::to_string(bytes));
  }
  void BeginMemoryMeasure(const char* label) override { calls.push_back("begin " + std::string(label)); }
  void EndMemoryMeasure() override { calls.push_back("end"); }
  void BeginFrameTiming(int phase) override { calls.push_back("frame begin " + std::to_string(phase)); }
  void EndFrameTiming(int phase) override { calls.push_back("frame end " + std::to_string(phase)); }

  // Only grows; nothing here empties it.
  std::vector<std::string> calls;
};
