// The mouse cursor: an arrow, brighter while it points at something usable.
#include "demoGame.h"
#include "demoProject.h"
#include "kstables/gameXmlNames.h"
#include "kstables/tableIds.h"

using namespace xmlname;

namespace {

// A black outline polygon with a second polygon inside it, shifted so a black rim stays visible.
// Points with x below 9 move right by 1.5, others left by 1.2; points with y below 12 move down by
// 2.5, others up by 1.2. For example, (1, 1) becomes (2.5, 3.5) and (18, 16) becomes (16.8, 14.8).
TCanvas Arrow(TColour fill) {
  TCanvas arrow(20, 28);
  const std::vector<std::pair<double, double>> outline = {{1, 1}, {1, 23}, {7, 17}, {11, 26}, {15, 24}, {11, 16}, {18, 16}};
  arrow.FillPolygon(outline, {0, 0, 0});
  std::vector<std::pair<double, double>> inner;
  for (const auto& [x, y] : outline) inner.push_back({x + (x < 9 ? 1.5 : -1.2), y + (y < 12 ? 2.5 : -1.2)});
  arrow.FillPolygon(inner, fill);
  return arrow;
}

}  // namespace

// Each state is a single-frame animation. The hotspot (1, 1) is the arrow's tip in the outline.
// The command bar later links every command button to the cursor stored in context.
void BuildCursors(TDemoProject& demo, TDemoContext& context) {
  TObjectHandle cursor = demo.Create(eCursors, demo.Game(), GameCursors, "Arrow");
  const TCanvas idle = Arrow({230, 230, 230});
  const TCanvas ready = Arrow({255, 210, 60});
  const TSprite idleFrame = TDemoProject::Picture(demo.AddPicture("cursor_idle", idle), 0, 0, idle);
  const TSprite readyFrame = TDemoProject::Picture(demo.AddPicture("cursor_ready", ready), 0, 0, ready);
  demo.Animation(cursor, CursorInactiveAnimation, {idleFrame}, 100, -1, {1, 1}, 0, "Arrow idle");
  demo.Animation(cursor, CursorActiveAnimation, {readyFrame}, 100, -1, {1, 1}, 0, "Arrow ready");
  cursor.SetPoint(CursorHotspot, TPoint{1, 1}, kWriteOnChange);
  context.arrowCursor = cursor;
}
