// TLogRepeatLimit: what the reading of one file says of the faults it
// passes over, held to a few lines of each kind whatever the file holds. A
// file of a million unknown elements is a million faults of one kind:
// said a line each (on every walk of its load) it wrote gigabytes of log.
// Under a limit, each kind of record (the place that writes it and its
// form, TLogKind) is written kSaidPerKind times; the rest are counted, and
// said in one line when the scope that counted them ends. It must never
// let more than kSaidPerKind records of one kind and one count line per
// kind through, however many scopes the limit serves (the several walks
// of one file), and never drops a fatal record.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "baselib/log.h"

class TLogRepeatLimit {
 public:
  static constexpr uint64_t kSaidPerKind = 20;

  // `source` names the file in the count lines.
  explicit TLogRepeatLimit(std::string source = {});
  TLogRepeatLimit(const TLogRepeatLimit&) = delete;
  TLogRepeatLimit& operator=(const TLogRepeatLimit&) = delete;

  // The log's own: whether the calling thread's limit (its innermost
  // scope's) lets a record of this kind through; one it does not is
  // counted. Without a scope on the thread, every record passes.
  static bool Admit(int level, const TLogKind& kind);

 private:
  friend class TLogRepeatScope;
  struct TKindHash {
    std::size_t operator()(const TLogKind& kind) const;
  };
  struct TCount {
    int level = LOG_ERROR;
    uint64_t said = 0;
    // Counted in the scope that runs now, and whether a scope said its
    // count already.
    uint64_t unsaid = 0;
    bool countSaid = false;
  };
  bool Take(int level, const TLogKind& kind);
  // The count lines of the kinds counted since the last call, each kind's
  // once in the limit's life.
  void SayCounts();

  std::string source_;
  std::unordered_map<TLogKind, TCount, TKindHash> kinds_;
};

// Holds the calling thread's records to the limit while it lives; scopes
// nest, the innermost holds. When it ends, it says the counts of the kinds
// it counted.
class TLogRepeatScope {
 public:
  explicit TLogRepeatScope(TLogRepeatLimit& limit);
  ~TLogRepeatScope();
  TLogRepeatScope(const TLogRepeatScope&) = delete;
  TLogRepeatScope& operator=(const TLogRepeatScope&) = delete;

 private:
  TLogRepeatLimit& limit_;
  TLogRepeatLimit* outer_;
};
