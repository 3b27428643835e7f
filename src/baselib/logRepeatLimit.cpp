// Records held to a few of each kind while a limit's scope lives.
#include "baselib/logRepeatLimit.h"

#include <utility>

namespace {

// The calling thread's innermost limit. Null lets every record pass; each TLogRepeatScope saves
// the previous value and puts it back when it ends.
thread_local TLogRepeatLimit* t_limit = nullptr;

// The words that name a kind quote one line of a record: a script's error
// may carry a traceback of many lines, or a text of any length.
constexpr std::size_t kWordsBytes = 200;

std::string WordsOf(std::string_view text) {
  const std::string_view line = text.substr(0, text.find('\n'));
  if (line.size() <= kWordsBytes) return std::string(line) + (line.size() < text.size() ? " ..." : "");
  std::size_t cut = kWordsBytes;
  // Never inside a UTF-8 sequence.
  while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
  return std::string(line.substr(0, cut)) + " ...";
}

}  // namespace

std::size_t TLogRepeatLimit::TKeyHash::operator()(const TKey& key) const {
  const std::hash<const void*> pointer;
  // Hashes the file and format pointers, not their characters, which matches TLogKind's comparison
  // of those pointers.
  return pointer(key.kind.file) ^ (pointer(key.kind.format) * 31) ^ (static_cast<std::size_t>(key.kind.line) * 131) ^
         (key.text * 7919) ^ static_cast<std::size_t>(key.told);
}

TLogRepeatLimit::TLogRepeatLimit(std::string source) : TLogRepeatLimit(std::move(source), TKindIs::kPlaceAndForm, 0) {}

TLogRepeatLimit::TLogRepeatLimit(std::string source, TKindIs kindIs, int32_t countPeriodMs)
    : source_(std::move(source)), kindIs_(kindIs), countPeriodMs_(countPeriodMs) {}

TLogRepeatLimit TLogRepeatLimit::ForPlay() {
  return TLogRepeatLimit({}, TKindIs::kPlaceFormAndText, kPlayCountPeriodMs);
}

TLogRepeatLimit::~TLogRepeatLimit() { SayCounts(); }

bool TLogRepeatLimit::AdmitForm(int level, const TLogKind& kind) {
  // Only a file's limit counts before wording, and fatal records always pass. Play's limit answers
  // yes here and counts in AdmitText.
  if (!t_limit || level == LOG_FATAL || t_limit->kindIs_ != TKindIs::kPlaceAndForm) return true;
  return Take(level, t_limit->kinds_[TKey{kind}]);
}

bool TLogRepeatLimit::AdmitText(int level, const TLogKind& kind, std::string_view text) {
  if (!t_limit || level == LOG_FATAL) return true;
  // A file's limit took the record before it was worded.
  TCount& count =
      t_limit->kindIs_ == TKindIs::kPlaceAndForm ? t_limit->kinds_[TKey{kind}] : t_limit->CountOfText(kind, text);
  // Under a file's limit, AdmitForm already took this record, so it is not counted twice.
  if (t_limit->kindIs_ == TKindIs::kPlaceFormAndText && !Take(level, count)) return false;
  // A kind is named by its first admitted text; later texts do not replace it.
  if (count.words.empty()) count.words = WordsOf(text);
  return true;
}

TLogRepeatLimit::TCount& TLogRepeatLimit::CountOfText(const TLogKind& kind, std::string_view text) {
  const TKey told{kind, std::hash<std::string_view>()(text), true};
  if (auto found = kinds_.find(told); found != kinds_.end()) return found->second;
  TCount& place = kinds_[TKey{kind}];
  // Once 20 texts at this place are told apart, the 21st and every later one share the place's own
  // count.
  if (place.textsTold >= kTextsPerPlace) return place;
  ++place.textsTold;
  return kinds_[told];
}

// For example, the 21st record of a kind finds said == 20, adds 1 to unsaid and is refused. The
// level kept is the latest one, which the count line uses.
bool TLogRepeatLimit::Take(int level, TCount& count) {
  count.level = level;
  if (count.said < kSaidPerKind) {
    ++count.said;
    return true;
  }
  ++count.unsaid;
  return false;
}

void TLogRepeatLimit::OnScopeEnd() {
  // A play limit waits 60000 ms between count lines; a file's limit has period 0 and says them at
  // every scope's end.
  if (countPeriodMs_ > 0 && sinceCountsSaid_.Elapsed() < countPeriodMs_) return;
  SayCounts();
  sinceCountsSaid_.Restart();
}

void TLogRepeatLimit::SayCounts() {
  const bool oncePerKind = kindIs_ == TKindIs::kPlaceAndForm;
  const char* source = source_.empty() ? "" : " [";
  const char* sourceEnd = source_.empty() ? "" : "]";
  for (auto& [key, count] : kinds_) {
    // A file's limit reports a kind only once; play reports each period in which the count grew.
    if (count.unsaid > 0 && !(oncePerKind && count.countSaid)) {
      count.countSaid = true;
      Log::Write(count.level, key.kind.file, key.kind.line, "TLogRepeatLimit",
                 "%llu more lines like \"%s\" were not written, past the %llu written.%s%s%s",
                 static_cast<unsigned long long>(count.unsaid), count.words.c_str(),
                 static_cast<unsigned long long>(kSaidPerKind), source, source_.c_str(), sourceEnd);
    }
    // Clears every kind's count, so repeats that a file's later walks see of an already reported
    // kind are never written.
    count.unsaid = 0;
  }
}

TLogRepeatScope::TLogRepeatScope(TLogRepeatLimit& limit) : limit_(limit), outer_(t_limit) { t_limit = &limit; }

TLogRepeatScope::~TLogRepeatScope() {
  // The count lines are the scope's own, past the limit they report on.
  t_limit = outer_;
  limit_.OnScopeEnd();
}
