// Sizers of the debug widget kit. A sizer places the children of its owner
// container; AlignSizer lays a horizontal band of components side by side
// (alignments 0 and 1) inside a vertical stack (2 above the band, 3 below):
// components with a maximum below their share keep it (widths) or their
// minimum (heights), the others share what is left equally.
#pragma once

#include <vector>

namespace debugkit {

class Component;
class Container;

struct TSizerEntry {
  Component* component = nullptr;  // none: the band's place in the stack
  int order = 0;
  int border = 0;  // kept for hosts; the layout does not read it
  int alignment = 0;
};

class Sizer {
 public:
  static constexpr int kBandFirst = 0;
  static constexpr int kBandSecond = 1;
  static constexpr int kStackAbove = 2;
  static constexpr int kStackBelow = 3;
  static constexpr int kBorder = 2;

  virtual ~Sizer() = default;
  virtual void Layout() = 0;

  // Appends the entry and makes its component a child of the owner.
  void Add(const TSizerEntry& entry);
  void SetOwner(Container* owner) { owner_ = owner; }
  Container* GetOwner() const { return owner_; }
  const std::vector<TSizerEntry>& GetEntries() const { return entries_; }

 protected:
  Container* owner_ = nullptr;
  std::vector<TSizerEntry> entries_;
};

class AlignSizer : public Sizer {
 public:
  explicit AlignSizer(Container* owner = nullptr) { owner_ = owner; }
  void Layout() override;
};

}  // namespace debugkit
