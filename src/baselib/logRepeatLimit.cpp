// Records held to a few of each kind while a reader's scope lives.
#include "baselib/logRepeatLimit.h"

#include <utility>

namespace {

thread_local TLogRepeatLimit* t_limit = nullptr;

}  // namespace

std::size_t TLogRepeatLimit::TKindHash::operator()(const TLogKind& kind) const {
  const std::hash<const void*> pointer;
  return pointer(kind.file) ^ (pointer(kind.format) * 31) ^ (static_cast<std::size_t>(kind.line) * 131);
}

TLogRepeatLimit::TLogRepeatLimit(std::string source) : source_(std::move(source)) {}

bool TLogRepeatLimit::Admit(int level, const TLogKind& kind) {
  if (!t_limit || level == LOG_FATAL) return true;
  return t_limit->Take(level, kind);
}

bool TLogRepeatLimit::Take(int level, const TLogKind& kind) {
  TCount& count = kinds_[kind];
  count.level = level;
  if (count.said < kSaidPerKind) {
    ++count.said;
    return true;
  }
  ++count.unsaid;
  return false;
}

void TLogRepeatLimit::SayCounts() {
  const char* source = source_.empty() ? "" : " [";
  const char* sourceEnd = source_.empty() ? "" : "]";
  for (auto& [kind, count] : kinds_) {
    if (count.unsaid > 0 && !count.countSaid) {
      count.countSaid = true;
      Log::Write(count.level, kind.file, kind.line, "TLogRepeatLimit",
                 "%llu more lines like \"%s\" were not written, past the %llu written.%s%s%s",
                 static_cast<unsigned long long>(count.unsaid), kind.format,
                 static_cast<unsigned long long>(kSaidPerKind), source, source_.c_str(), sourceEnd);
    }
    count.unsaid = 0;
  }
}

TLogRepeatScope::TLogRepeatScope(TLogRepeatLimit& limit) : limit_(limit), outer_(t_limit) { t_limit = &limit; }

TLogRepeatScope::~TLogRepeatScope() {
  // The count lines are the scope's own, past the limit they report on.
  t_limit = outer_;
  limit_.SayCounts();
}
