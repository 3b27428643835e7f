// Memory statistics and frame timing: one process-wide record of where
// memory went while the game loaded (labelled byte counts, measured as the
// growth of the process's private memory or reported by the renderer) and
// of how long each frame took, kept in a ring of 1200 rows. The start-up,
// the game load and the renderer write it (the renderer through its
// TGraphicsStatistics seam); the debug console's memory chart reads it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "graphicslib/graphics_statistics.h"

struct TMemoryEntry {
  int32_t bytes = 0;
  std::string label;
};

class TMemoryStatistics : public TGraphicsStatistics {
 public:
  static constexpr int kFrameRows = 1200;
  // Rows kept when the ring is full: the newest, moved to the front.
  static constexpr int kKeptRows = 300;
  static constexpr int kColumns = 4;
  // The one column this program writes: the time between frame starts.
  static constexpr int kFrameColumn = 3;
  using TRow = std::array<int32_t, kColumns>;

  TMemoryStatistics();

  void AddMemoryEntry(int64_t bytes, const char* label) override;
  // Remembers the private bytes now; EndMemoryMeasure records the growth
  // under the label when it is at least 1 MB either way.
  void BeginMemoryMeasure(const char* label) override;
  void EndMemoryMeasure() override;
  // Stores the tick count in the current row's column.
  void BeginFrameTiming(int column) override;
  // Stores the milliseconds since that tick count; the frame column ends
  // the row.
  void EndFrameTiming(int column) override;

  std::vector<TMemoryEntry>& Entries() { return entries_; }
  int64_t PrivateBytes() const { return privateBytes_(); }
  const TRow& Row(int index) const { return rows_[static_cast<size_t>(index)]; }
  // The row being written; the rows before it are complete.
  int RowCounter() const { return rowCounter_; }

  // Tests: where the private bytes come from (the platform's figure by
  // default), and a fresh start.
  void SetPrivateBytesSource(std::function<int64_t()> source);
  void Reset();

 private:
  std::vector<TMemoryEntry> entries_;
  int64_t measureStart_ = 0;
  std::string measureLabel_;
  std::vector<TRow> rows_;
  int rowCounter_ = 0;
  std::function<int64_t()> privateBytes_;
};

// The process-wide statistics.
TMemoryStatistics& MemoryStatistics();

// The statistics helpers by their usual names.
void AddMemoryEntry(int64_t bytes, const std::string& label);
void BeginMemoryMeasure(const std::string& label);
void EndMemoryMeasure();
void BeginFrameTiming(int column);
void EndFrameTiming(int column);
