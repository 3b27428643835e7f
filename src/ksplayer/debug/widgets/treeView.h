// A tree of labelled items in the debug widget kit, one row per item in
// depth-first order, the row under the pointer highlighted. The host makes
// and owns the items.
#pragma once

#include <string>
#include <vector>

#include "ksplayer/debug/widgets/component.h"

namespace debugkit {

struct TTreeItem {
  std::string label;
  std::vector<TTreeItem*> children;
  bool highlighted = false;
};

class TreeView : public Component {
 public:
  void AddItem(TTreeItem* item) { items_.push_back(item); }
  void Draw() override;
  // Motion highlights the item of the row under the pointer.
  void HandleEvent(TWidgetEvent& event) override;
  TTreeItem* GetHighlighted() const { return highlighted_; }

 private:
  std::vector<TTreeItem*> items_;
  TTreeItem* highlighted_ = nullptr;
};

}  // namespace debugkit
