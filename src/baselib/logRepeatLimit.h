// TLogRepeatLimit: the log held to a few lines of each kind of record,
// whatever a file holds or a script does. Under a limit, each kind of
// record is written kSaidPerKind times; the rest are counted, and the
// counts are said in lines of their own, each naming its kind by the first
// record of it that was written. It never lets more than kSaidPerKind
// records of one kind through, and never holds back a fatal record.
//
// One mechanism serves two uses, which differ in what a kind is and when
// a count is said:
// - The reading of one file (TLogRepeatLimit(source)). A file of a million
//   unknown elements is a million faults of one kind: said a line each (on
//   every walk of its load) it wrote gigabytes of log. A kind is the place
//   that writes a record and its form (TLogKind), whatever names it
//   quotes, so a record is counted before it is worded. The file is walked
//   several times (its check, its judge, its load), each walk a scope that
//   meets the same faults again: a kind's count is said once, when the
//   first scope that counted it ends.
// - Play (TLogRepeatLimit::ForPlay()). A main-loop handler, hook or event
//   whose call fails on every frame writes a line a frame for as long as
//   the game runs. There one place and form says many faults: the line of a
//   failed call names the function and quotes the script's error, so one
//   handler failing the same way writes the same text on every call, while
//   another handler, or the same handler with another error, writes another
//   text. A kind is therefore the place, the form and the text: a call that
//   fails the same way is counted, another fault is said on its own. A
//   place's texts are told apart up to kTextsPerPlace; its further texts
//   are one kind together, so a fault whose text changes on every call (it
//   quotes a counter) is held all the same. Each call is a fault of its
//   own, so counts are said as they grow: when a scope ends once
//   kPlayCountPeriodMs of the game's clock (TStopwatch) passed since they
//   were last said, and when the limit ends.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "baselib/log.h"
#include "baselib/stopwatch.h"

class TLogRepeatLimit {
 public:
  static constexpr uint64_t kSaidPerKind = 20;
  static constexpr uint32_t kTextsPerPlace = 20;
  static constexpr int32_t kPlayCountPeriodMs = 60 * 1000;

  // A file's reading; `source` names the file in the count lines.
  explicit TLogRepeatLimit(std::string source = {});
  // Play's.
  static TLogRepeatLimit ForPlay();
  // Says the counts not said yet.
  ~TLogRepeatLimit();
  TLogRepeatLimit(const TLogRepeatLimit&) = delete;
  TLogRepeatLimit& operator=(const TLogRepeatLimit&) = delete;

  // The log's own, asked of the calling thread's limit (its innermost
  // scope's); without a scope on the thread, every record passes. Before a
  // record is worded: whether to word it. A file's limit counts it here.
  static bool AdmitForm(int level, const TLogKind& kind);
  // Once it is worded: whether to write it. Play's limit counts it here;
  // either limit keeps the first text of a kind to name the kind by.
  static bool AdmitText(int level, const TLogKind& kind, std::string_view text);

 private:
  enum class TKindIs { kPlaceAndForm, kPlaceFormAndText };
  TLogRepeatLimit(std::string source, TKindIs kindIs, int32_t countPeriodMs);

  // A kind as the limit keeps it: the record's place and form, and in play
  // its text's hash; `told` is false for a place's own count (every record
  // of a file's limit, and in play the texts past kTextsPerPlace).
  struct TKey {
    TLogKind kind;
    std::size_t text = 0;
    bool told = false;
    bool operator==(const TKey&) const = default;
  };
  struct TKeyHash {
    std::size_t operator()(const TKey& key) const;
  };
  struct TCount {
    int level = LOG_ERROR;
    uint64_t said = 0;
    // Counted since the counts were last said, and whether a count of this
    // kind was said.
    uint64_t unsaid = 0;
    bool countSaid = false;
    // The kind in words: the first line of its first record written.
    std::string words;
    // A place's own count: how many of its texts are told apart.
    uint32_t textsTold = 0;
  };
  TCount& CountOfText(const TLogKind& kind, std::string_view text);
  static bool Take(int level, TCount& count);
  void OnScopeEnd();
  // The count lines of the kinds counted since the last call; a file's
  // limit says each kind's once in its life.
  void SayCounts();

  std::string source_;
  TKindIs kindIs_;
  // 0: counts are said at every scope's end.
  int32_t countPeriodMs_;
  TStopwatch sinceCountsSaid_;
  std::unordered_map<TKey, TCount, TKeyHash> kinds_;

  friend class TLogRepeatScope;
};

// Holds the calling thread's records to the limit while it lives; scopes
// nest, the innermost holds. When it ends, the limit says the counts that
// are due.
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
