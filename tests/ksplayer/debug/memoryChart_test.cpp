// The memory chart: entry segments against the private memory with their
// colours, the script state's share for one frame only, the guards for a
// missing figure, and the frame graph's colours and slow-frame numbers.
#include "ksplayer/debug/memoryChart.h"

#include <gtest/gtest.h>

#include "ksplayer/debug/memoryStatistics.h"
#include "testsupport/runtime_fixture.h"

namespace {

constexpr int64_t kMB = 1048576;

class MemoryChartTest : public ::testing::Test {
 protected:
  MemoryChartTest() {
    MemoryStatistics().Reset();
    MemoryStatistics().SetPrivateBytesSource([this] { return privateBytes; });
  }
  ~MemoryChartTest() override {
    MemoryStatistics().Reset();
    MemoryStatistics().SetPrivateBytesSource(nullptr);
  }
  std::vector<std::string> Fills(int x) const {
    std::vector<std::string> fills;
    for (const auto& draw : runtime.graphics.draws)
      if (draw.kind == TRecordingGraphics::eFill && draw.source.x == x) fills.push_back(draw.text);
    return fills;
  }

  TRuntimeFixture runtime;
  int64_t privateBytes = 100 * kMB;
};

TEST(MemoryChartColours, EntryAndFrameColours) {
  const std::vector<std::pair<int, int>> entries = {{0, 0xFF0000}, {1, 0xFFFF00}, {2, 0xFF00}, {3, 0xFF},
                                                    {4, 0xFFFF},   {5, 0xFFFF00}, {6, 0},      {9, 0},
                                                    {10, 0},       {250, 0},      {-1, 0}};
  for (const auto& [index, colour] : entries) EXPECT_EQ(MemoryEntryColour(index), colour) << index;
  const std::vector<std::pair<int, int>> frames = {{0, 0xFF00},  {20, 0xFF00},  {21, 0xFFFF},    {50, 0xFFFF},
                                                   {51, 0xFF},   {400, 0xFF},   {401, 0x7F00FF}, {450, 0x7F00FF}};
  for (const auto& [ms, colour] : frames) EXPECT_EQ(FrameTimeColour(ms), colour) << ms;
}

TEST_F(MemoryChartTest, EntriesAreSegmentsOfThePrivateMemory) {
  AddMemoryEntry(50 * kMB, "Struktur");
  AddMemoryEntry(20 * kMB, "Texture Memory");
  AddMemoryEntry(-2 * kMB, "Freed");
  DrawMemoryChart();
  // Background, then per entry its segment; each segment starts 490/500 of
  // the one before down. The script state's entry has no bytes here.
  EXPECT_EQ(Fills(10), (std::vector<std::string>{
                           "fill (10,40,30,500) colour 13421772 alpha 0.500",
                           "fill (10,40,30,250) colour 16711680 alpha 0.800",
                           "fill (10,285,30,100) colour 16776960 alpha 0.800",
                           "fill (10,383,30,0) colour 65280 alpha 0.800",
                           "fill (10,383,30,0) colour 255 alpha 0.800",
                       }));
  // Markers at each label row (no font: rows do not push each other down).
  EXPECT_EQ(Fills(45), (std::vector<std::string>{
                           "fill (45,55,15,20) colour 16711680 alpha 1.000",
                           "fill (45,300,15,20) colour 16776960 alpha 1.000",
                           "fill (45,398,15,20) colour 65280 alpha 1.000",
                           "fill (45,398,15,20) colour 255 alpha 1.000",
                       }));
  // A freed phase is kept as one byte; the script state's entry is gone again.
  ASSERT_EQ(MemoryStatistics().Entries().size(), 3u);
  EXPECT_EQ(MemoryStatistics().Entries()[2].bytes, 1);
}

TEST_F(MemoryChartTest, NothingIsDividedByAMissingTotal) {
  privateBytes = 0;
  AddMemoryEntry(20 * kMB, "Struktur");
  DrawMemoryChart();
  EXPECT_EQ(Fills(10)[1], "fill (10,40,30,0) colour 16711680 alpha 0.800");
  // No texture pages: the texture bar is its background alone.
  std::vector<std::string> textureBar = Fills(460);
  ASSERT_EQ(textureBar.size(), 4u);
  EXPECT_EQ(textureBar[0], "fill (460,40,30,500) colour 13421772 alpha 0.500");
  EXPECT_EQ(textureBar[1], "fill (460,40,30,0) colour 16711680 alpha 0.500");
}

TEST_F(MemoryChartTest, FrameGraphColoursEachFrameByItsTime) {
  TMemoryStatistics& statistics = MemoryStatistics();
  statistics.BeginFrameTiming(3);
  for (int ms : {16, 16, 35, 120, 450, 10}) {
    runtime.clock.Advance(ms);
    statistics.EndFrameTiming(3);
    statistics.BeginFrameTiming(3);
  }
  DrawMemoryChart();
  std::vector<std::string> lines;
  for (const auto& draw : runtime.graphics.draws)
    if (draw.kind == TRecordingGraphics::eLine) lines.push_back(draw.text);
  // Completed rows up to the counter less two: the last frame is not drawn yet.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "line (10,960) (10,944) colour 65280 alpha 1.000",
                       "line (11,960) (11,944) colour 65280 alpha 1.000",
                       "line (12,960) (12,925) colour 65535 alpha 1.000",
                       "line (13,960) (13,840) colour 255 alpha 1.000",
                       "line (14,960) (14,510) colour 8323327 alpha 1.000",
                   }));
}

}  // namespace
