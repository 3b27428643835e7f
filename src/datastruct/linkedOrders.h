// The largest order among the objects of a links field, kept between
// questions. A new child is placed after its siblings, so a parent that is
// given children one after another (a saved script table, a copied tree) is
// asked before each one; scanning the whole list each time made building a
// list of n children cost n * n lookups.
//
// A kept answer stays true while its list only grows at the end: the
// answer is brought up to date with the links added since. Everything else
// that can change it (a link removed or a list replaced, an order written,
// an object leaving its table or taking another id, a stream read) must
// call Forget, which drops every kept answer. An answer is kept only when
// every link of the list was found, since a link that finds nothing now
// may find an object created later.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "datastruct/link.h"

class TKestrovane;

class TLinkedOrders {
 public:
  // The largest order among the objects that the links of the holder's
  // field find in the project; -1 when none is found.
  int Largest(const TKestrovane& project, const TObjectId& holder, int fieldId, const std::vector<TLink>& links);
  // The buckets go too: a clear would keep those of the largest batch and
  // sweep them at every forgetting after it.
  void Forget() {
    if (!kept_.empty()) TKeptAnswers().swap(kept_);
  }

 private:
  struct TKept {
    size_t linkCount = 0;
    int largest = -1;
  };
  using TKeptAnswers = std::unordered_map<uint64_t, TKept>;
  TKeptAnswers kept_;
};
