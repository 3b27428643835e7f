// Test helper: a repeat limit's count lines (baselib/logRepeatLimit.h) read
// back as what they say, how many lines were not written and the words
// that name their kind, so that tests check those and not the wording.
#pragma once

#include <cstdint>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "baselib/log.h"

struct TRepeatCount {
  uint64_t count = 0;
  std::string kind;
};

// The count a line says (a record's text, or a line of a log file with its
// time stamp); none for any other line.
inline std::optional<TRepeatCount> ReadRepeatCount(const std::string& line) {
  static const std::regex count(R"re((\d+) more lines like "(.*)" were not written, past the \d+ written\.)re");
  std::smatch match;
  if (!std::regex_search(line, match, count)) return std::nullopt;
  return TRepeatCount{std::stoull(match[1].str()), match[2].str()};
}

// The counts said in a log's text, in their order.
inline std::vector<TRepeatCount> RepeatCountsIn(const std::string& log) {
  std::vector<TRepeatCount> counts;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);)
    if (auto said = ReadRepeatCount(line)) counts.push_back(*said);
  return counts;
}

// The counts said in captured records, in their order.
inline std::vector<TRepeatCount> RepeatCountsIn(const std::vector<TLogRecord>& records) {
  std::vector<TRepeatCount> counts;
  for (const TLogRecord& record : records)
    if (auto said = ReadRepeatCount(record.text)) counts.push_back(*said);
  return counts;
}
