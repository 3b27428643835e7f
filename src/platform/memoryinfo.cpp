// Linux stand-in for walking the address space with a virtual-memory query:
// the kernel lists the mapped ranges in /proc/self/maps, so the free runs are
// the gaps between them.
#include "platform/memoryinfo.h"

#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace {

// x86-64 user space ends below 2^47.
constexpr uint64_t kUserAddressTop = uint64_t{1} << 47;

// Reads the whole file into one string; a file that cannot be opened gives "", which the callers
// take as unknown.
std::string ReadProcFile(const char* path) {
  std::ifstream file(path);
  if (!file) return {};
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Calls visit(start, end) for each "start-end ..." line.
template <typename Visit>
void ForEachRange(std::string_view maps, Visit visit) {
  // A line that does not start with "hex-hex", or whose end lies below its start, is skipped;
  // "7f00-7f10 r-xp ..." visits (0x7f00, 0x7f10).
  while (!maps.empty()) {
    const size_t eol = maps.find('\n');
    std::string_view line = maps.substr(0, eol);
    // A last line without a newline is still taken: npos empties the rest.
    maps = eol == std::string_view::npos ? std::string_view() : maps.substr(eol + 1);
    uint64_t start = 0;
    uint64_t end = 0;
    const char* p = line.data();
    const char* last = line.data() + line.size();
    auto first = std::from_chars(p, last, start, 16);
    if (first.ec != std::errc() || first.ptr == last || *first.ptr != '-') continue;
    auto second = std::from_chars(first.ptr + 1, last, end, 16);
    if (second.ec != std::errc() || end < start) continue;
    visit(start, end);
  }
}

uint64_t FindValueKb(std::string_view text, std::string_view key) {
  size_t at = 0;
  while ((at = text.find(key, at)) != std::string_view::npos) {
    // The key counts only at the start of a line, so a match inside another line is passed over
    // and the search goes on after it.
    if (at == 0 || text[at - 1] == '\n') {
      const char* p = text.data() + at + key.size();
      const char* last = text.data() + text.size();
      while (p < last && (*p == ' ' || *p == ':' || *p == '\t')) ++p;
      uint64_t kb = 0;
      // The " kB" after the digits is ignored; digits that do not parse give 0.
      if (std::from_chars(p, last, kb).ec == std::errc()) return kb;
      return 0;
    }
    at += key.size();
  }
  return 0;
}

}  // namespace

uint64_t LargestGapInMaps(std::string_view maps, uint64_t addressTop) {
  uint64_t largest = 0;
  uint64_t cursor = 0;
  // cursor is the highest end seen so far, so overlapping ranges leave no gap; with ranges
  // 0x1000-0x3000 and 0x8000-0x9000 below a top of 0x10000 the gaps are 0x1000, 0x5000 and, after
  // the loop, 0x7000, which is returned.
  ForEachRange(maps, [&](uint64_t start, uint64_t end) {
    start = std::min(start, addressTop);
    if (start > cursor) largest = std::max(largest, start - cursor);
    cursor = std::max(cursor, std::min(end, addressTop));
  });
  if (addressTop > cursor) largest = std::max(largest, addressTop - cursor);
  return largest;
}

uint64_t MappedBytesInMaps(std::string_view maps) {
  uint64_t total = 0;
  ForEachRange(maps, [&](uint64_t start, uint64_t end) { total += end - start; });
  return total;
}

uint64_t AvailableBytesInMeminfo(std::string_view meminfo) {
  // A missing figure adds 0; kB become bytes.
  return (FindValueKb(meminfo, "MemAvailable") + FindValueKb(meminfo, "SwapFree")) * 1024;
}

uint64_t GetLargestFreeMemoryBlock() {
  const std::string maps = ReadProcFile("/proc/self/maps");
  if (maps.empty()) return 0;
  uint64_t largest = LargestGapInMaps(maps, kUserAddressTop);

  const uint64_t available = AvailableBytesInMeminfo(ReadProcFile("/proc/meminfo"));
  // 0 means the figures were missing, so no cap is applied then.
  if (available > 0) largest = std::min(largest, available);

  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    const uint64_t mapped = MappedBytesInMaps(maps);
    // Floored at 0: 5 GiB mapped under a 4 GiB limit leaves no headroom.
    const uint64_t headroom = limit.rlim_cur > mapped ? limit.rlim_cur - mapped : 0;
    largest = std::min(largest, headroom);
  }
  return largest;
}

uint64_t PrivateBytesInStatus(std::string_view status) {
  return (FindValueKb(status, "RssAnon") + FindValueKb(status, "VmSwap")) * 1024;
}

uint64_t GetPrivateMemoryBytes() { return PrivateBytesInStatus(ReadProcFile("/proc/self/status")); }
