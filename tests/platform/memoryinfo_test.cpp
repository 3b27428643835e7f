/*
 * Checks memory figures parsed from text in the formats of /proc/self/maps, /proc/meminfo and
 * /proc/self/status, given as fixed strings so each result can be worked out, and then the same
 * kind of figures read live for this process.
 */
#include "platform/memoryinfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(MemoryInfo, GapsBetweenMappedRanges) {
  struct Case {
    const char* what;
    std::string maps;
    uint64_t top;
    uint64_t largest;
  };
  // "gap in the middle": 0-1000 and 1000-2000 touch, then 9000-a000, so under top A000 the gaps
  // are 2000 to 9000, which is 0x7000. For the broken lines only 0-1000 stands, giving 1000 to
  // 3000, which is 0x2000.
  const std::vector<Case> cases = {
      {"nothing mapped", "", 0x10000, 0x10000},
      {"gap before the first range", "4000-5000 r-xp 00000000 08:01 1 /bin/x\n", 0x6000, 0x4000},
      {"gap after the last range", "1000-2000 r-xp 0 0:0 0\n", 0x10000, 0xE000},
      {"gap in the middle", "0-1000 r 0 0:0 0\n1000-2000 r 0 0:0 0\n9000-a000 rw-p 0 0:0 0\n", 0xA000, 0x7000},
      {"ranges above the top ignored",
       "0-1000 r 0 0:0 0\n3000-4000 r 0 0:0 0\nffffffffff600000-ffffffffff601000 --xp 0 0:0 0 [vsyscall]\n", 0x4000,
       0x2000},
      {"broken lines skipped", "garbage\n0-1000 r\nzz-10\n2000-1000 r\n", 0x3000, 0x2000},
  };
  for (const auto& c : cases) EXPECT_EQ(LargestGapInMaps(c.maps, c.top), c.largest) << c.what;
  EXPECT_EQ(MappedBytesInMaps("0-1000 r\n3000-4000 r\n"), 0x2000u);
}

TEST(MemoryInfo, AvailableMemoryFromMeminfo) {
  // MemAvailable plus SwapFree: 2048 + 1024 = 3072 kB, while MemTotal is not counted; a text
  // without them gives 0.
  EXPECT_EQ(AvailableBytesInMeminfo("MemTotal: 100 kB\nMemAvailable:   2048 kB\nSwapFree: 1024 kB\n"), 3072u * 1024);
  EXPECT_EQ(AvailableBytesInMeminfo("MemTotal: 100 kB\n"), 0u);
}

TEST(MemoryInfo, PrivateBytesAreAnonymousResidentAndSwappedPages) {
  // RssAnon plus VmSwap: 600 + 40 = 640 kB; VmRSS and RssFile are left out.
  EXPECT_EQ(PrivateBytesInStatus("Name:\tx\nVmRSS:\t  900 kB\nRssAnon:\t  600 kB\nRssFile: 300 kB\nVmSwap:\t 40 kB\n"),
            640u * 1024);
  EXPECT_EQ(PrivateBytesInStatus("Name:\tx\n"), 0u);
  // This process holds private pages, and a large block it touches shows.
  const uint64_t before = GetPrivateMemoryBytes();
  EXPECT_GT(before, 0u);
  std::vector<char> block(64 << 20, 1);
  // 64 MiB is touched, but only half of it must show, which leaves room for pages that have not
  // yet been counted.
  EXPECT_GE(GetPrivateMemoryBytes(), before + (32u << 20));
  EXPECT_EQ(block[12345], 1);
}

TEST(MemoryInfo, LargestFreeBlockOfThisProcess) {
  const uint64_t largest = GetLargestFreeMemoryBlock();
  EXPECT_GT(largest, 0u);
  // The result must be positive and below 2^47 bytes, that is 128 TiB.
  EXPECT_LT(largest, uint64_t{1} << 47);
}

}  // namespace
