// The back-link index of a project: one record per ordinary link to a real
// target, sorted by target, then source, then field, so the referrers of an
// object are found by binary search. While a stream is read, records are
// appended unsorted behind a sorted prefix and sorted once at the end.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "datastruct/valuetypes.h"

struct TBackLink {
  TObjectId source;
  TObjectId target;
  int32_t field = -1;
};

class TBackLinkIndex {
 public:
  // Sorted: binary insert, nothing when an equal record exists. Unsorted
  // (stream readers): appended.
  void Add(const TBackLink& record, bool sorted);
  // Room for `count` more records: so many adds that follow allocate
  // nothing.
  void MakeRoomFor(size_t count);
  // Searches the sorted prefix only.
  bool Remove(const TBackLink& record);
  // Every record of the links that the sources `isSource` picks hold, in
  // one pass however many they are; the order stays.
  template <class TPick>
  void RemoveFromSources(TPick isSource) {
    size_t removedFromPrefix = 0;
    const size_t prefix = sortedCount_ < 0 ? records_.size() : static_cast<size_t>(sortedCount_);
    size_t kept = 0;
    for (size_t i = 0; i < records_.size(); ++i) {
      if (isSource(records_[i].source)) {
        if (i < prefix) ++removedFromPrefix;
        continue;
      }
      records_[kept++] = records_[i];
    }
    records_.resize(kept);
    if (sortedCount_ >= 0) sortedCount_ -= static_cast<int>(removedFromPrefix);
  }
  // Whether records were appended behind the sorted prefix.
  bool HasUnsortedRecords() const {
    return sortedCount_ >= 0 && static_cast<size_t>(sortedCount_) < records_.size();
  }
  // For a record that Remove did not find in the sorted prefix, while a
  // stream's records are appended behind it (a value read over one read
  // before it): it goes when the index is sorted, and so does one equal
  // record per call. One the index does not hold is passed over then.
  void RemoveWhenSorted(const TBackLink& record) { removals_.push_back(record); }
  void GetReferrers(const TObjectId& target, std::vector<TBackLink>* out) const;
  // The record of a link to the target that `skip` such records come
  // before; null past the last. Allocates nothing, for a walk that changes
  // the index as it goes.
  const TBackLink* Referrer(const TObjectId& target, size_t skip) const;
  void MarkSortedPrefix() { sortedCount_ = static_cast<int>(records_.size()); }
  // Stable sort of the whole index, without the records RemoveWhenSorted
  // named; the whole index counts as sorted after. Allocates nothing that
  // it cannot do without.
  void SortAll();
  void Clear() {
    records_.clear();
    removals_.clear();
    sortedCount_ = -1;
  }
  const std::vector<TBackLink>& Records() const { return records_; }
  // Takes these records, and how many of them are sorted, in place of the
  // index's own; allocates nothing.
  void Restore(std::vector<TBackLink>&& records, int sortedCount) {
    records_ = std::move(records);
    removals_.clear();
    sortedCount_ = sortedCount;
  }
  int SortedCount() const { return sortedCount_; }

 private:
  // The first record of a link to the target, or where it would be.
  std::vector<TBackLink>::const_iterator FirstReferrer(const TObjectId& target) const;

  std::vector<TBackLink> records_;
  std::vector<TBackLink> removals_;
  int sortedCount_ = -1;  // -1: everything is sorted
};

// The five-key order of the index: target table, target id, source table,
// source id, field.
bool BackLinkLess(const TBackLink& a, const TBackLink& b);
