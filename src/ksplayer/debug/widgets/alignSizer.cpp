// The band-in-a-stack layout.
#include "ksplayer/debug/widgets/alignSizer.h"

#include <algorithm>

#include "ksplayer/debug/widgets/component.h"

namespace debugkit {

namespace {

// The band's place in the stack comes after the entries above it.
constexpr int kBandOrder = 100;

void SortByAlignmentAndOrder(std::vector<TSizerEntry>& entries) {
  std::stable_sort(entries.begin(), entries.end(), [](const TSizerEntry& a, const TSizerEntry& b) {
    return a.alignment != b.alignment ? a.alignment < b.alignment : a.order < b.order;
  });
}

}  // namespace

void Sizer::Add(const TSizerEntry& entry) {
  entries_.push_back(entry);
  if (!owner_ || !entry.component) return;
  owner_->children_.push_back(entry.component);
  entry.component->parent_ = owner_;
}

void AlignSizer::Layout() {
  if (!owner_) return;
  const int ownerWidth = static_cast<int>(owner_->width);
  const int ownerHeight = static_cast<int>(owner_->height);
  std::vector<TSizerEntry> band, stack;
  for (const TSizerEntry& entry : entries_) {
    if (!entry.component) continue;
    (entry.alignment == kBandFirst || entry.alignment == kBandSecond ? band : stack).push_back(entry);
  }
  if (!band.empty()) stack.push_back({nullptr, kBandOrder, kBorder, kStackAbove});
  SortByAlignmentAndOrder(band);
  SortByAlignmentAndOrder(stack);

  // The band: components narrower than their share keep their maximum.
  std::vector<bool> bandFlexible(band.size(), true);
  int flexibleWidth = 0;
  if (!band.empty()) {
    const int share = ownerWidth / static_cast<int>(band.size());
    int fixed = 0, flexible = 0;
    for (size_t i = 0; i < band.size(); ++i) {
      Component* c = band[i].component;
      if (c->maxWidth != 0 && c->maxWidth < share) {
        c->width = c->maxWidth;
        fixed += static_cast<int>(c->width);
        bandFlexible[i] = false;
      } else {
        ++flexible;
      }
    }
    flexibleWidth = flexible > 0 ? (ownerWidth - fixed) / flexible : 0;
  }
  float x = 0;
  for (size_t i = 0; i < band.size(); ++i) {
    Component* c = band[i].component;
    c->x = x;
    if (bandFlexible[i]) c->width = static_cast<float>(flexibleWidth);
    c->Layout();
    x += c->width;
  }

  // The stack: components lower than their share take their minimum.
  std::vector<bool> stackFlexible(stack.size(), true);
  int flexibleHeight = 0;
  if (!stack.empty()) {
    const int share = ownerHeight / static_cast<int>(stack.size());
    int fixed = 0, flexible = 0;
    for (size_t i = 0; i < stack.size(); ++i) {
      Component* c = stack[i].component;
      if (c && c->maxHeight != 0 && c->maxHeight < share) {
        c->height = c->minHeight;
        fixed += static_cast<int>(c->height);
        stackFlexible[i] = false;
      } else {
        ++flexible;
      }
    }
    flexibleHeight = flexible > 0 ? (ownerHeight - fixed) / flexible : 0;
  }
  float y = 0;
  for (size_t i = 0; i < stack.size(); ++i) {
    Component* c = stack[i].component;
    if (!c) {
      // The band's row: its components get their height only now, so they
      // are laid out again with it.
      for (const TSizerEntry& entry : band) {
        entry.component->y = y;
        entry.component->height = static_cast<float>(flexibleHeight);
        entry.component->Layout();
      }
      y += static_cast<float>(flexibleHeight);
      continue;
    }
    c->x = 0;
    c->width = owner_->width;
    c->y = y;
    if (stackFlexible[i]) c->height = static_cast<float>(flexibleHeight);
    c->Layout();
    y += c->height;
  }
}

}  // namespace debugkit
