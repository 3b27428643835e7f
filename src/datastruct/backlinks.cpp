// Sorted upkeep and referrer queries of the back-link index.
#include "datastruct/backlinks.h"

#include <algorithm>
#include <tuple>

#include "datastruct/listRoom.h"

namespace {
auto Key(const TBackLink& r) {
  return std::make_tuple(r.target.GetTableId(), r.target.GetObjectId(), r.source.GetTableId(), r.source.GetObjectId(),
                         r.field);
}
auto TargetKey(const TObjectId& id) { return std::make_tuple(id.GetTableId(), id.GetObjectId()); }
}  // namespace

bool BackLinkLess(const TBackLink& a, const TBackLink& b) { return Key(a) < Key(b); }

void TBackLinkIndex::Add(const TBackLink& record, bool sorted) {
  if (!sorted || records_.empty()) {
    records_.push_back(record);
    return;
  }
  // While a load appends behind the sorted prefix, a sorted insert goes into
  // the prefix and widens it; otherwise the prefix's last record would slide
  // out of the range that removal searches and its link could never leave.
  auto end = sortedCount_ < 0 ? records_.end() : records_.begin() + std::min<size_t>(sortedCount_, records_.size());
  auto it = std::lower_bound(records_.begin(), end, record, BackLinkLess);
  if (it != end && Key(*it) == Key(record)) return;
  records_.insert(it, record);
  if (sortedCount_ >= 0) ++sortedCount_;
}

void TBackLinkIndex::MakeRoomFor(size_t count) { ::MakeRoomFor(records_, count); }

bool TBackLinkIndex::Remove(const TBackLink& record) {
  auto end = sortedCount_ < 0 ? records_.end() : records_.begin() + std::min<size_t>(sortedCount_, records_.size());
  auto it = std::lower_bound(records_.begin(), end, record, BackLinkLess);
  if (it == end || Key(*it) != Key(record)) return false;
  records_.erase(it);
  if (sortedCount_ > 0) --sortedCount_;
  return true;
}

std::vector<TBackLink>::const_iterator TBackLinkIndex::FirstReferrer(const TObjectId& target) const {
  return std::lower_bound(records_.begin(), records_.end(), TargetKey(target),
                          [](const TBackLink& r, const auto& key) { return TargetKey(r.target) < key; });
}

void TBackLinkIndex::GetReferrers(const TObjectId& target, std::vector<TBackLink>* out) const {
  const auto wanted = TargetKey(target);
  for (auto it = FirstReferrer(target); it != records_.end() && TargetKey(it->target) == wanted; ++it)
    out->push_back(*it);
}

const TBackLink* TBackLinkIndex::Referrer(const TObjectId& target, size_t skip) const {
  const auto first = FirstReferrer(target);
  if (static_cast<size_t>(records_.end() - first) <= skip) return nullptr;
  const TBackLink& record = first[static_cast<std::ptrdiff_t>(skip)];
  return TargetKey(record.target) == TargetKey(target) ? &record : nullptr;
}

void TBackLinkIndex::SortAll() {
  std::stable_sort(records_.begin(), records_.end(), BackLinkLess);
  sortedCount_ = -1;
  if (removals_.empty()) return;
  // Both sorted, each removal takes out one equal record in one pass.
  std::sort(removals_.begin(), removals_.end(), BackLinkLess);
  auto removal = removals_.begin();
  auto kept = records_.begin();
  for (const TBackLink& record : records_) {
    while (removal != removals_.end() && BackLinkLess(*removal, record)) ++removal;
    if (removal != removals_.end() && Key(*removal) == Key(record)) {
      ++removal;
      continue;
    }
    *kept++ = record;
  }
  records_.erase(kept, records_.end());
  removals_.clear();
}
