// Drawing the memory chart: the entry bar on the left, the texture bar on
// the right with their labels, and the frame-time graph below.
#include "ksplayer/debug/memoryChart.h"

#include <string>

#include "graphicslib/graphics_instance.h"
#include "graphicslib/graphics_interface.h"
#include "graphicslib/sprite_cache.h"
#include "kscommon/fontManager.h"
#include "kscommon/scripting/scriptServices.h"
#include "kscommon/textLayout.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/debug/memoryStatistics.h"
#include "ksplayer/masterControl.h"

namespace {

constexpr double kMegabyte = 1048576.0;
constexpr int kEntryColours[] = {0xFF0000, 0xFFFF00, 0xFF00, 0xFF, 0xFFFF, 0xFFFF00, 0, 0, 0, 0};
constexpr int kEntryColourCount = static_cast<int>(sizeof kEntryColours / sizeof kEntryColours[0]);

// The left bar.
constexpr int kBarLeft = 10;
constexpr int kBarTop = 40;
constexpr int kBarWidth = 30;
constexpr int kBarHeight = 500;
// Segments advance by a little less than they are tall, so each overlaps
// the next slightly.
constexpr int kSegmentStep = 490;
constexpr int kBarBackground = 0xCCCCCC;
// The right bar.
constexpr int kTextureBarLeft = 460;
// The frame graph's base line and the rows of its numbers.
constexpr int kGraphBase = 960;
constexpr int kSlowFrameTextY = 560;
constexpr int kColumnZeroTextY = 980;
constexpr int kSlowFrameMs = 400;

std::string Megabytes(const std::string& label, double bytes) {
  return label + " " + std::to_string(static_cast<int>(bytes / kMegabyte)) + "MB";
}

class TChartPainter {
 public:
  TChartPainter(TGraphicsInterface& renderer, TFontManager* fonts) : renderer_(renderer), fonts_(fonts) {
    if (fonts_) {
      int first = 0;
      fonts_->SelectFontByIndex(first);
      lineHeight_ = fonts_->GetLineHeight();
    }
  }

  void Draw(TMemoryStatistics& statistics) {
    const int64_t privateBytes = statistics.PrivateBytes();
    const int64_t accounted = DrawEntryBar(statistics, privateBytes);
    const int lh = lineHeight_;
    Text(kBarTop, kBarTop + kBarHeight - 2 * lh, Megabytes("Private Bytes ", static_cast<double>(privateBytes)));
    Text(kBarTop, kBarTop + kBarHeight - lh,
         Megabytes("Unknown Space ", static_cast<double>(privateBytes - accounted)));
    Text(kBarTop, kBarTop + kBarHeight,
         std::to_string(TGAction::GetRunningActions().size()) + " Actions");
    DrawTextureBar();
    DrawFrameGraph(statistics);
  }

 private:
  void Text(int x, int y, const std::string& text) {
    if (fonts_) fonts_->DrawText(text, eAlignLeft, {x, y}, 1.0f);
  }
  void Fill(int x, int y, int width, int height, int colour, float alpha) {
    renderer_.FillRect({x, y, width, height}, colour, alpha);
  }

  // Answers the bytes of all entries, the script state's included.
  int64_t DrawEntryBar(TMemoryStatistics& statistics, int64_t privateBytes) {
    Fill(kBarLeft, kBarTop, kBarWidth, kBarHeight, kBarBackground, 0.5f);
    std::vector<TMemoryEntry>& entries = statistics.Entries();
    // The script state's share is shown for this frame only.
    entries.push_back({static_cast<int32_t>(std::min<int64_t>(LuaMemoryInUse(), INT32_MAX)), "LUA"});
    // Without a figure for the whole, no entry has a share of it.
    const double scale = privateBytes > 0 ? 1.0 / static_cast<double>(privateBytes) : 0.0;
    double segmentTop = 0;
    int previousRow = 0;
    int64_t sum = 0;
    for (size_t n = 0; n < entries.size(); ++n) {
      TMemoryEntry& entry = entries[n];
      if (entry.bytes < 0) entry.bytes = 1;
      sum += entry.bytes;
      int row = kBarTop + static_cast<int>(segmentTop);
      if (n > 0 && row < previousRow + lineHeight_) row = previousRow + lineHeight_;
      previousRow = row;
      const int colour = MemoryEntryColour(static_cast<int>(n));
      Fill(45, row + 15, 15, 20, colour, 1.0f);
      Text(60, row, Megabytes(entry.label, entry.bytes));
      const double share = entry.bytes * scale;
      Fill(kBarLeft, kBarTop + static_cast<int>(segmentTop), kBarWidth, static_cast<int>(share * kBarHeight), colour,
           0.8f);
      segmentTop += share * kSegmentStep;
    }
    entries.pop_back();
    return sum;
  }

  void DrawTextureBar() {
    double total = 0, used = 0;
    for (const auto& page : renderer_.GetTexturePages()) {
      const double fill = page->FillRatio();
      if (fill == 0) continue;
      const double size = static_cast<double>(static_cast<int64_t>(page->bytesPerTexel * page->width * page->height));
      total += size;
      used += size * fill;
    }
    const double cached = static_cast<double>(renderer_.GetSpriteCache().GetUnusedSize());
    const double inUse = static_cast<double>(renderer_.GetSpriteCache().GetUsedSize());
    // No pages yet: the bar stays empty rather than dividing by nothing.
    const double scale = total > 0 ? kBarHeight / total : 0.0;
    Fill(kTextureBarLeft, kBarTop, kBarWidth, kBarHeight, kBarBackground, 0.5f);
    Fill(kTextureBarLeft, kBarTop, kBarWidth, static_cast<int>(used * scale), 0xFF0000, 0.5f);
    Fill(kTextureBarLeft, kBarTop, kBarWidth, static_cast<int>(cached * scale), 0xFF, 0.5f);
    Fill(kTextureBarLeft, kBarTop + static_cast<int>(cached * scale), kBarWidth, static_cast<int>(inUse * scale), 0xFFFF,
         0.5f);
    const int lh = lineHeight_;
    Text(490, kBarTop, Megabytes("VRAM Bytes ", total));
    Text(490, kBarTop + lh, Megabytes("Wasted Space ", total - used));
    Fill(495, 2 * lh + 55, 10, 20, 0x662DB0, 0.8f);
    Text(510, 2 * lh + 40, Megabytes("Cached ", cached));
    Fill(495, 3 * lh + 55, 10, 20, 0x65ACB1, 0.8f);
    Text(510, 3 * lh + 40, Megabytes("Used ", inUse));
  }

  void DrawFrameGraph(const TMemoryStatistics& statistics) {
    for (int r = 0; r <= statistics.RowCounter() - 2; ++r) {
      const TMemoryStatistics::TRow& row = statistics.Row(r);
      const int x = r + 10;
      const auto ms = static_cast<uint32_t>(row[TMemoryStatistics::kFrameColumn]);
      const int height = static_cast<int>(std::min<uint32_t>(ms, INT32_MAX / 2));
      renderer_.DrawLine({x, kGraphBase}, {x, kGraphBase - height}, FrameTimeColour(height), 1.0f);
      if (ms > kSlowFrameMs) Text(x, kSlowFrameTextY, std::to_string(ms));
      // The other columns are written by nobody here; a line of no length
      // draws nothing.
      if (row[2] != 0) renderer_.DrawLine({x, kGraphBase}, {x, kGraphBase - row[2]}, 0xFF0000, 1.0f);
      if (row[0] != 0) renderer_.DrawLine({x, kGraphBase}, {x, kGraphBase + row[0]}, 0xFF0000, 1.0f);
      if (row[0] > 30) Text(x, kColumnZeroTextY, std::to_string(row[0]));
    }
  }

  TGraphicsInterface& renderer_;
  TFontManager* fonts_;
  int lineHeight_ = 0;
};

}  // namespace

int MemoryEntryColour(int index) {
  // Entries past the table's end get its last colour; it is never read past.
  if (index < 0 || index >= kEntryColourCount) return kEntryColours[kEntryColourCount - 1];
  return kEntryColours[index];
}

int FrameTimeColour(int ms) {
  if (ms <= 20) return 0xFF00;
  if (ms <= 50) return 0xFFFF;
  if (ms <= kSlowFrameMs) return 0xFF;
  return 0x7F00FF;
}

void DrawMemoryChart() {
  TGraphicsInterface* renderer = GetGraphics();
  if (!renderer) return;
  TMasterControl* master = GetMasterControl();
  if (master) master->SetCurrent();
  TChartPainter painter(*renderer, master ? master->GetFontManager() : nullptr);
  painter.Draw(MemoryStatistics());
}
