// Drawing the tree's rows and highlighting the row under the pointer.
#include "ksplayer/debug/widgets/treeView.h"

#include <functional>

#include "ksplayer/debug/widgets/widgetCanvas.h"

namespace debugkit {

namespace {

// Each level is indented 15 pixels, so the text of roots starts 15 pixels in and the text of their
// children 30.
constexpr float kIndent = 15;

// Calls visit(item, depth, row) for every item, depth first; stops when it
// answers false.
void ForEachRow(const std::vector<TTreeItem*>& roots,
                const std::function<bool(TTreeItem* item, int depth, int row)>& visit) {
  // The row counter is captured by reference, so numbering runs on across all levels in
  // depth-first order: for roots A (with child B) and C, the rows are A=0, B=1, C=2.
  int row = 0;
  // The walk is held in a std::function so that the lambda can call itself for the children.
  std::function<bool(const std::vector<TTreeItem*>&, int)> walk = [&](const std::vector<TTreeItem*>& items,
                                                                       int depth) {
    for (TTreeItem* item : items) {
      if (!visit(item, depth, row++)) return false;
      // A false answer from any level is passed up through every call, ending the whole walk and
      // not just the current list.
      if (!walk(item->children, depth + 1)) return false;
    }
    return true;
  };
  walk(roots, 0);
}

}  // namespace

void TreeView::Draw() {
  TWidgetCanvas& canvas = WidgetCanvas();
  canvas.FillRect({0, 0, width, height}, 0x323232, 1.0f);
  const float rowHeight = static_cast<float>(canvas.LineHeight());
  ForEachRow(items_, [&](TTreeItem* item, int depth, int row) {
    // The row number times the line height, e.g. row 3 with 16-pixel lines starts at 48.
    const float top = row * rowHeight;
    if (item->highlighted) canvas.FillRect({0, top, width, rowHeight}, 0x525252, 1.0f);
    canvas.DrawText(kIndent * static_cast<float>(depth + 1), top, item->label);
    return true;
  });
}

void TreeView::HandleEvent(TWidgetEvent& event) {
  if (event.kind != TWidgetEvent::kMotion) return;
  // The previous item is cleared before the search, so at most one item is highlighted; a pointer
  // below the last row leaves none.
  if (highlighted_) highlighted_->highlighted = false;
  highlighted_ = nullptr;
  const int rowHeight = WidgetCanvas().LineHeight();
  // This guard keeps the division below from dividing by zero. Without it a small negative y would
  // truncate to row 0 and light the first item.
  if (rowHeight <= 0 || event.y < 0) return;
  // With y=37 and 16-pixel rows, this gives row 2.
  const int wanted = event.y / rowHeight;
  ForEachRow(items_, [&](TTreeItem* item, int, int row) {
    if (row != wanted) return true;
    highlighted_ = item;
    item->highlighted = true;
    // Answering false stops the walk at the matched row.
    return false;
  });
}

}  // namespace debugkit
