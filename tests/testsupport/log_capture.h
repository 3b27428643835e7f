// Test helper: captures every log record while alive, restoring the previous
// target and level filter afterwards.
#pragma once

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "baselib/log.h"

class TLogCapture {
 public:
  TLogCapture() : previousLevel_(Log::GetMaxLevel()) {
    auto target = std::make_unique<Target>();
    target_ = target.get();
    previous_ = Log::SetTarget(std::move(target));
  }
  ~TLogCapture() {
    Log::SetTarget(std::move(previous_));
    Log::SetMaxLevel(previousLevel_);
  }

  std::vector<TLogRecord> Records() const {
    std::lock_guard lock(target_->mutex);
    return target_->records;
  }
  // True when some record of the level has exactly this text (or contains
  // it, when partial is set).
  bool Has(int level, const std::string& text, bool partial = false) const {
    auto records = Records();
    return std::any_of(records.begin(), records.end(), [&](const TLogRecord& r) {
      return r.level == level && (partial ? r.text.find(text) != std::string::npos : r.text == text);
    });
  }
  bool HasError(const std::string& text, bool partial = true) const { return Has(LOG_ERROR, text, partial); }
  bool HasWarning(const std::string& text, bool partial = true) const { return Has(LOG_WARNING, text, partial); }
  size_t Count(int level) const {
    auto records = Records();
    return static_cast<size_t>(std::count_if(records.begin(), records.end(),
                                             [&](const TLogRecord& r) { return r.level == level; }));
  }
  // Records of the level with exactly this text.
  size_t Count(int level, const std::string& text) const {
    auto records = Records();
    return static_cast<size_t>(std::count_if(records.begin(), records.end(), [&](const TLogRecord& r) {
      return r.level == level && r.text == text;
    }));
  }
  void Clear() {
    std::lock_guard lock(target_->mutex);
    target_->records.clear();
  }

 private:
  struct Target : TLogTarget {
    mutable std::mutex mutex;
    std::vector<TLogRecord> records;
    void Write(const TLogRecord& record) override {
      std::lock_guard lock(mutex);
      records.push_back(record);
    }
  };
  Target* target_;
  std::unique_ptr<TLogTarget> previous_;
  int previousLevel_;
};
