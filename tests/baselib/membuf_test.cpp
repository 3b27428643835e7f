/*
 * Exercises TMemoryBuffer as a growable byte store. Big-endian writers and appends must lay out
 * exact bytes, and capacity must grow by rules tied to kGrowthStep. Clear, Reserve, Rewind and
 * Free decide whether storage is kept. Compression round-trips, and its failures are logged
 * without touching the bytes. A password-keyed scramble undoes itself and can be split into pieces
 * that share a counter. TMemoryFile's Reserve and buffer access come last, and TLogCapture shows
 * the errors the code logs.
 */
#include "baselib/membuf.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "baselib/memfile.h"
#include "testsupport/log_capture.h"

namespace {

// Copies only the first GetSize bytes, so comparisons ignore spare capacity.
std::vector<uint8_t> Bytes(const TMemoryBuffer& buffer) {
  return {buffer.GetData(), buffer.GetData() + buffer.GetSize()};
}

// Deterministic filler: each byte takes bits 16 to 23 of a linear congruential state, so equal
// sizes and seeds always give equal bytes for round-trip comparisons.
std::vector<uint8_t> Pattern(size_t n, uint8_t seed = 7) {
  std::vector<uint8_t> v(n);
  uint32_t x = seed;
  for (auto& b : v) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 16);
  }
  return v;
}

TEST(MemoryBuffer, BigEndianWritersChainAndLayOutBytes) {
  TMemoryBuffer buffer;
  // 0xFFFF5678u & 0xFFFF is 0x5678, so the last write adds 56 78; the calls chain into one buffer,
  // as the expected bytes show.
  buffer.WriteU8(0xAB).WriteU16BE(0x1234).WriteU32BE(0xDEADBEEF).WriteU16BE(0xFFFF5678u & 0xFFFF);
  // AppendCString adds only the four characters and no terminating zero, since 0x00 0x03 that
  // follows is the next string's length.
  buffer.AppendCString("KES3");
  buffer.WriteStringU16("\xC3\xA4x");  // two-byte character: length counts bytes
  // The u16 length 00 03 comes before the three bytes C3 A4 78.
  std::vector<uint8_t> expected = {0xAB, 0x12, 0x34, 0xDE, 0xAD, 0xBE, 0xEF, 0x56, 0x78, 'K', 'E', 'S', '3',
                                   0x00, 0x03, 0xC3, 0xA4, 'x'};
  EXPECT_EQ(Bytes(buffer), expected);
}

TEST(MemoryBuffer, GrowthFollowsTheStepRules) {
  constexpr uint32_t kStep = TMemoryBuffer::kGrowthStep;
  enum Op { kU8, kU16, kU32, kAppend };
  struct Case {
    const char* what;
    uint32_t capacity;  // 0: no storage
    uint32_t size;
    Op op;
    uint32_t appendSize;
    uint32_t expectedCapacity;
  };
  // Traced rule: a u8 grows only when no byte is free, while a u16 or u32 grows as soon as the
  // free space equals its width, and the new capacity is size plus kGrowthStep. An append grows
  // only past the free space, to size plus its length plus kGrowthStep; for example, 11 bytes onto
  // 90 of 100 gives 101 + kStep.
  const std::vector<Case> cases = {
      {"u8 on a buffer without storage", 0, 0, kU8, 0, kStep},
      {"append on a buffer without storage", 0, 0, kAppend, 10, 10 + kStep},
      {"u8 on a full buffer", 100, 100, kU8, 0, 100 + kStep},
      {"u8 with one byte free", 100, 99, kU8, 0, 100},
      {"u16 with exactly two bytes free grows early", 100, 98, kU16, 0, 98 + kStep},
      {"u16 with three bytes free", 100, 97, kU16, 0, 100},
      {"u32 with exactly four bytes free grows early", 100, 96, kU32, 0, 96 + kStep},
      {"u32 with five bytes free", 100, 95, kU32, 0, 100},
      {"append of exactly the free space", 100, 90, kAppend, 10, 100},
      {"append one past the free space", 100, 90, kAppend, 11, 90 + 11 + kStep},
  };
  for (const auto& c : cases) {
    TMemoryBuffer buffer;
    if (c.capacity) {
      // Clear gives storage of exactly that capacity, and no table size exceeds it, so the fill
      // Append must not grow it; the ASSERT below checks this.
      buffer.Clear(c.capacity);
      const auto fill = Pattern(c.size);
      buffer.Append(fill.data(), c.size);
      ASSERT_EQ(buffer.GetCapacity(), c.capacity) << c.what;
    }
    const auto before = Bytes(buffer);
    std::vector<uint8_t> added;
    switch (c.op) {
      case kU8: buffer.WriteU8(0x11); added = {0x11}; break;
      case kU16: buffer.WriteU16BE(0x1122); added = {0x11, 0x22}; break;
      case kU32: buffer.WriteU32BE(0x11223344); added = {0x11, 0x22, 0x33, 0x44}; break;
      case kAppend:
        added.assign(c.appendSize, 0x5A);
        EXPECT_EQ(buffer.Append(added.data(), c.appendSize), c.appendSize);
        break;
    }
    EXPECT_EQ(buffer.GetCapacity(), c.expectedCapacity) << c.what;
    // Growth must keep the earlier bytes in place and put the new ones right after them.
    auto expected = before;
    expected.insert(expected.end(), added.begin(), added.end());
    EXPECT_EQ(Bytes(buffer), expected) << c.what;
  }
}

TEST(MemoryBuffer, GrowthKeepsContentsAndIsAmortisedForLongStreams) {
  TMemoryBuffer buffer;
  // 64 appends of 1 MiB each; a change of capacity is counted as one reallocation.
  const auto chunk = Pattern(1 << 20);
  int reallocations = 0;
  uint32_t lastCapacity = 0;
  for (int i = 0; i < 64; ++i) {
    buffer.Append(chunk.data(), static_cast<uint32_t>(chunk.size()));
    if (buffer.GetCapacity() != lastCapacity) ++reallocations, lastCapacity = buffer.GetCapacity();
  }
  EXPECT_LT(reallocations, 10);  // a fixed 4 MiB step would need 16
  for (int i = 0; i < 64; ++i)
    ASSERT_EQ(0, std::memcmp(buffer.GetData() + (size_t(i) << 20), chunk.data(), chunk.size())) << i;
}

TEST(MemoryBuffer, ClearReserveAndRewindKeepOrReplaceStorage) {
  TMemoryBuffer buffer;
  buffer.Clear(100);
  EXPECT_EQ(buffer.GetCapacity(), 100u);
  buffer.AppendCString("abc");
  uint8_t* storage = buffer.GetData();
  // A Reserve within the capacity keeps both the storage pointer and the three bytes.
  buffer.Reserve(50);  // fits: nothing changes
  EXPECT_EQ(buffer.GetSize(), 3u);
  EXPECT_EQ(buffer.GetData(), storage);
  // Rewind empties the buffer but keeps its 100 bytes of storage.
  buffer.Rewind();
  EXPECT_EQ(buffer.GetSize(), 0u);
  EXPECT_EQ(buffer.GetCapacity(), 100u);
  buffer.AppendCString("abc");
  buffer.Reserve(200);  // does not fit: contents dropped, exactly 200
  EXPECT_EQ(buffer.GetSize(), 0u);
  EXPECT_EQ(buffer.GetCapacity(), 200u);
  buffer.Free();
  EXPECT_EQ(buffer.GetData(), nullptr);
  EXPECT_EQ(buffer.GetCapacity(), 0u);
}

TEST(MemoryBuffer, CompressRoundTripsAndLeavesCapacityForAppends) {
  // Sizes cover an empty buffer, which Compress must still accept, a single byte, 1000 bytes and 3
  // MiB; Uncompress is given the original length.
  for (size_t n : {size_t(0), size_t(1), size_t(1000), size_t(3 << 20)}) {
    auto data = Pattern(n);
    for (size_t i = 0; i < n; i += 3) data[i] = 0;  // make it compressible
    TMemoryBuffer buffer;
    if (n) buffer.Append(data.data(), static_cast<uint32_t>(n));
    ASSERT_TRUE(buffer.Compress()) << n;
    // After Compress the capacity may exceed the compressed size, which leaves room for later
    // appends.
    EXPECT_GE(buffer.GetCapacity(), buffer.GetSize());
    ASSERT_TRUE(buffer.Uncompress(static_cast<uint32_t>(n))) << n;
    EXPECT_EQ(Bytes(buffer), data) << n;
  }
}

// A compression that cannot fit its room reports the source length and the
// length zlib reached, and leaves the caller's length alone.
TEST(MemoryBuffer, CompressFailureLogsItsMessage) {
  const auto data = Pattern(1000);
  // 16 bytes cannot hold the compressed form of 1000 pseudo-random bytes, so CompressBytes fails;
  // length is passed in and read back.
  uint8_t room[16];
  uint32_t length = sizeof room;
  TLogCapture log;
  EXPECT_FALSE(CompressBytes(data.data(), 1000, room, length));
  EXPECT_TRUE(log.HasError("TMemoryBuffer::Compress failed (srclen: 1000, destlen: "));
  EXPECT_EQ(length, sizeof room);
}

TEST(MemoryBuffer, UncompressFailuresLogAndKeepTheBytes) {
  auto data = Pattern(5000);
  TMemoryBuffer good;
  good.Append(data.data(), 5000);
  ASSERT_TRUE(good.Compress());
  const auto compressed = Bytes(good);

  struct Case {
    const char* what;
    std::vector<uint8_t> input;
    uint32_t expected;
  };
  // Each input must fail: an expected size one below the real 5000, a stream cut in half or to two
  // bytes, bytes that are not zlib, and nothing at all. Every case must log srclen as the input
  // size and keep the input bytes.
  const std::vector<Case> cases = {
      {"expected size too small", compressed, 4999},
      {"truncated stream", {compressed.begin(), compressed.begin() + compressed.size() / 2}, 5000},
      {"two bytes", {compressed.begin(), compressed.begin() + 2}, 5000},
      {"not zlib at all", {'n', 'o', 't', ' ', 'z', 'l', 'i', 'b'}, 5000},
      {"empty", {}, 5000},
  };
  for (const auto& c : cases) {
    TLogCapture log;
    TMemoryBuffer buffer;
    // The empty case skips Append, so that buffer stays default-constructed.
    if (!c.input.empty()) buffer.Append(c.input.data(), static_cast<uint32_t>(c.input.size()));
    EXPECT_FALSE(buffer.Uncompress(c.expected)) << c.what;
    EXPECT_TRUE(log.HasError("TMemoryBuffer::Deompress failed (srclen: " + std::to_string(c.input.size())))
        << c.what;
    EXPECT_EQ(Bytes(buffer), c.input) << c.what;
  }
}

TEST(MemoryBuffer, ScrambleKeyComesFromTheMd5TextOfThePassword) {
  // Scrambling zero bytes reveals the key: the first 16 hex digits of MD5.
  struct Case {
    std::string password;
    std::string key;
  };
  const std::vector<Case> cases = {
      {"abc", "900150983cd24fb0"},
      {"password", "5f73bbd8c810d082"},
      {"\xC3\x9Cmlaut-Pa\xC3\x9F", "dbc7891e3fb0b962"},  // UTF-8 bytes are hashed
      {std::string(100, 'a'), "36a92cc94a9e0fa2"},
  };
  for (const auto& c : cases) {
    TMemoryBuffer buffer;
    // 20 bytes are four more than the 16 hex characters, so the output shows the key and then the
    // start of its repeat.
    std::vector<uint8_t> zeros(20, 0);
    buffer.Append(zeros.data(), 20);
    EXPECT_TRUE(buffer.Scramble(c.password));
    std::string expected = c.key + c.key.substr(0, 4);  // the key repeats
    EXPECT_EQ(std::string(buffer.GetData(), buffer.GetData() + 20), expected) << c.password;
  }
}

TEST(MemoryBuffer, ScrambleIsAnInvolutionAndPiecesShareTheCounter) {
  const auto data = Pattern(40);
  struct Case {
    std::string password;
    int start;
  };
  for (const Case& c : std::vector<Case>{{"KEY", 0}, {"KEY", 5}, {"KEY", 16}, {"another one", 15}}) {
    TMemoryBuffer whole;
    whole.Append(data.data(), 40);
    int counter = c.start;
    whole.Scramble(c.password, &counter);
    EXPECT_NE(Bytes(whole), data);
    // The counter ends at the key position after the last byte, within 1..16: starting at 5, (5 +
    // 39) % 16 + 1 = 13, and starting at 16, 39 % 16 + 1 = 8.
    EXPECT_EQ(counter, (c.start % 16 + 40 - 1) % 16 + 1);

    // Two pieces of 20 with a shared counter equal one pass over 40 bytes.
    TMemoryBuffer first, second;
    first.Append(data.data(), 20);
    second.Append(data.data() + 20, 20);
    int pieceCounter = c.start;
    first.Scramble(c.password, &pieceCounter);
    // The second piece continues from the counter that the first piece left, so the joined pieces
    // match one pass.
    second.ScrambleWith(c.password, &pieceCounter);
    std::vector<uint8_t> joined = Bytes(first);
    auto tail = Bytes(second);
    joined.insert(joined.end(), tail.begin(), tail.end());
    EXPECT_EQ(joined, Bytes(whole));

    int again = c.start;
    // A second pass with the same password and starting counter restores the data.
    whole.Scramble(c.password, &again);
    EXPECT_EQ(Bytes(whole), data);
  }
}

TEST(MemoryBuffer, EmptyPasswordChangesNothing) {
  const auto data = Pattern(33);
  TMemoryBuffer buffer;
  buffer.Append(data.data(), 33);
  int counter = 7;
  // An empty password reports success but leaves both the bytes and the counter untouched.
  EXPECT_TRUE(buffer.Scramble("", &counter));
  EXPECT_EQ(Bytes(buffer), data);
  EXPECT_EQ(counter, 7);
  TMemoryBuffer empty;
  EXPECT_TRUE(empty.Scramble("abc"));  // no storage at all
}

TEST(MemoryFile, ReserveKeepsLargerBufferAndEmptyImageComplains) {
  TMemoryFile file;
  {
    TLogCapture log;
    // Before any Reserve, GetBuffer returns null and logs an error.
    EXPECT_EQ(file.GetBuffer(), nullptr);
    EXPECT_TRUE(log.HasError("Accessing buffer of memory file but buffer does not exist"));
  }
  ASSERT_TRUE(file.Reserve(100));
  uint8_t* buffer = file.GetBuffer();
  // A smaller Reserve keeps the larger storage and only sets the length to 10.
  ASSERT_TRUE(file.Reserve(10));
  EXPECT_EQ(file.GetBuffer(), buffer);
  EXPECT_EQ(file.GetLength(), 10);
  // A negative size fails, drops the storage, so Data becomes null, and sets the length to 0.
  EXPECT_FALSE(file.Reserve(-1));
  EXPECT_EQ(file.GetLength(), 0);
  EXPECT_EQ(file.Data(), nullptr);
  ASSERT_TRUE(file.Reserve(0));  // an empty entry still has a buffer
  EXPECT_NE(file.Data(), nullptr);
  file.Free();
  EXPECT_EQ(file.GetLength(), 0);
}

}  // namespace
