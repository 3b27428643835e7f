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

// Splits a length among entries: those whose limit (0 for none, or for the
// band's place) lies below their equal share keep a length of their own
// (keep sets it and answers it); the others share what is left. Answers
// the shared length and marks which entries share it.
template <typename TLimit, typename TKeep>
int ShareOut(int total, const std::vector<TSizerEntry>& entries, TLimit limit, TKeep keep, std::vector<bool>& shared) {
  shared.assign(entries.size(), true);
  if (entries.empty()) return 0;
  const int share = total / static_cast<int>(entries.size());
  int kept = 0, sharing = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    const float own = limit(entries[i]);
    if (own != 0 && own < share) {
      kept += keep(entries[i]);
      shared[i] = false;
    } else {
      ++sharing;
    }
  }
  return sharing > 0 ? (total - kept) / sharing : 0;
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
  std::vector<bool> bandFlexible;
  const int flexibleWidth = ShareOut(
      ownerWidth, band, [](const TSizerEntry& e) { return e.component->maxWidth; },
      [](const TSizerEntry& e) {
        e.component->width = e.component->maxWidth;
        return static_cast<int>(e.component->width);
      },
      bandFlexible);
  float x = 0;
  for (size_t i = 0; i < band.size(); ++i) {
    Component* c = band[i].component;
    c->x = x;
    if (bandFlexible[i]) c->width = static_cast<float>(flexibleWidth);
    c->Layout();
    x += c->width;
  }

  // The stack: components lower than their share take their minimum.
  std::vector<bool> stackFlexible;
  const int flexibleHeight = ShareOut(
      ownerHeight, stack, [](const TSizerEntry& e) { return e.component ? e.component->maxHeight : 0.0f; },
      [](const TSizerEntry& e) {
        e.component->height = e.component->minHeight;
        return static_cast<int>(e.component->height);
      },
      stackFlexible);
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
