// Memory statistics: entries from measured phases of at least a megabyte,
// and the frame-timing ring that keeps its newest 300 rows when full.
#include "ksplayer/debug/memoryStatistics.h"

#include <gtest/gtest.h>

#include "testsupport/fixed_clock.h"

namespace {

constexpr int64_t kMB = 1048576;

TEST(MemoryStatistics, MeasuredPhasesOfAMegabyteOrMoreBecomeEntries) {
  struct TCase {
    int64_t growth;
    bool recorded;
  };
  const std::vector<TCase> cases = {
      {900 * 1024, false}, {kMB - 1, false}, {kMB, true}, {-kMB + 1, false}, {-2 * kMB, true}, {300 * kMB, true}};
  for (const TCase& c : cases) {
    TMemoryStatistics statistics;
    int64_t privateBytes = 50 * kMB;
    statistics.SetPrivateBytesSource([&] { return privateBytes; });
    statistics.BeginMemoryMeasure("Phase");
    privateBytes += c.growth;
    statistics.EndMemoryMeasure();
    ASSERT_EQ(statistics.Entries().size(), c.recorded ? 1u : 0u) << c.growth;
    if (c.recorded) {
      EXPECT_EQ(statistics.Entries()[0].bytes, c.growth);
      EXPECT_EQ(statistics.Entries()[0].label, "Phase");
    }
    // The measure is over: a second end records nothing under its label.
    privateBytes = 0;
    statistics.EndMemoryMeasure();
    EXPECT_EQ(statistics.Entries().size(), c.recorded ? 1u : 0u);
  }
  TMemoryStatistics statistics;
  statistics.AddMemoryEntry(int64_t{5} << 32, "Too large");  // held at the 32-bit limit
  statistics.AddMemoryEntry(4096, "Texture Memory");
  ASSERT_EQ(statistics.Entries().size(), 2u);
  EXPECT_EQ(statistics.Entries()[0].bytes, INT32_MAX);
  EXPECT_EQ(statistics.Entries()[1].bytes, 4096);
}

TEST(MemoryStatistics, FrameRingKeepsTheNewestRowsWhenFull) {
  TFixedClock clock(123456);
  TMemoryStatistics statistics;
  auto frameTime = [](int frame) { return frame % 97 + 1; };
  statistics.BeginFrameTiming(TMemoryStatistics::kFrameColumn);
  for (int frame = 0; frame < 1199; ++frame) {
    clock.Advance(frameTime(frame));
    statistics.EndFrameTiming(TMemoryStatistics::kFrameColumn);
    statistics.BeginFrameTiming(TMemoryStatistics::kFrameColumn);
  }
  EXPECT_EQ(statistics.RowCounter(), 1199);
  EXPECT_EQ(statistics.Row(1198)[3], frameTime(1198));
  // The 1200th frame fills the ring: the last 300 rows move to the front.
  clock.Advance(frameTime(1199));
  statistics.EndFrameTiming(TMemoryStatistics::kFrameColumn);
  EXPECT_EQ(statistics.RowCounter(), 300);
  for (int row : {0, 1, 150, 299}) EXPECT_EQ(statistics.Row(row)[3], frameTime(900 + row)) << row;
  for (int row : {300, 301, 1199}) EXPECT_EQ(statistics.Row(row)[3], 0) << row;
  EXPECT_EQ(statistics.Row(300)[2], 0);
  // And goes on from the 301st row.
  statistics.BeginFrameTiming(TMemoryStatistics::kFrameColumn);
  clock.Advance(450);
  statistics.EndFrameTiming(TMemoryStatistics::kFrameColumn);
  EXPECT_EQ(statistics.Row(300)[3], 450);
  EXPECT_EQ(statistics.RowCounter(), 301);
}

}  // namespace
