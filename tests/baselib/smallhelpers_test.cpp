/*
 * Table-driven checks of small value helpers. They cover ClampToInt's truncation and saturation,
 * and ParseResolution's strict WIDTHxHEIGHT form, which leaves its outputs alone on failure. They
 * also cover big-endian reads, TRect's inclusive far edges with wrapping, and TRandom's repeatable
 * seeded sequences.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "baselib/byteorder.h"
#include "baselib/clampToInt.h"
#include "baselib/geometry.h"
#include "baselib/random.h"
#include "baselib/resolution.h"

namespace {

TEST(ClampToInt, TruncatesTowardZeroInsideTheIntRange) {
  const double inf = std::numeric_limits<double>::infinity();
  // Values outside the int range, infinities included, saturate at INT_MAX or INT_MIN, and NaN
  // gives 0; 2147483647.9 truncates to INT_MAX and -2147483648.9 to INT_MIN.
  const std::vector<std::pair<double, int>> cases = {
      {1.9, 1},          {-1.9, -1},          {-0.5, 0},          {2147483647.0, 2147483647},
      {2147483647.9, 2147483647},            {-2147483648.0, -2147483647 - 1},
      {-2147483648.9, -2147483647 - 1},      {1e300, 2147483647}, {-1e300, -2147483647 - 1},
      {inf, 2147483647}, {-inf, -2147483647 - 1}, {std::nan(""), 0},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(ClampToInt(value), expected) << value;
}

TEST(ParseResolution, OnlyDigitsLowerXDigits) {
  struct Case {
    std::string text;
    bool ok;
    int width;
    int height;
  };
  // Leading zeros are accepted, but signs, spaces, a capital X, a third part, a fraction, an
  // embedded NUL and any value above 2147483647 fail.
  const std::vector<Case> cases = {
      {"1024x768", true, 1024, 768},
      {"1x1", true, 1, 1},
      {"0640x0480", true, 640, 480},
      {"2147483647x1", true, 2147483647, 1},
      {"1024X768", false, 0, 0},
      {"x768", false, 0, 0},
      {"1024x", false, 0, 0},
      {"x", false, 0, 0},
      {"", false, 0, 0},
      {"-1x5", false, 0, 0},
      {"+1x5", false, 0, 0},
      {"1x-5", false, 0, 0},
      {" 1024x768", false, 0, 0},
      {"1024x768 ", false, 0, 0},
      {"1024 x768", false, 0, 0},
      {"1024x768x2", false, 0, 0},
      {"10.5x768", false, 0, 0},
      {"2147483648x1", false, 0, 0},
      {"1x99999999999", false, 0, 0},
      {std::string("1x1\0", 4), false, 0, 0},
  };
  for (const auto& c : cases) {
    // -7 marks untouched outputs: a failed parse must write neither width nor height, even when
    // the first number was valid.
    int width = -7;
    int height = -7;
    EXPECT_EQ(ParseResolution(c.text, &width, &height), c.ok) << c.text;
    EXPECT_EQ(width, c.ok ? c.width : -7) << c.text;
    EXPECT_EQ(height, c.ok ? c.height : -7) << c.text;
  }
}

TEST(ReadU32BE, FirstByteMostSignificant) {
  const uint8_t small[] = {0x00, 0x00, 0x01, 0x02};
  const uint8_t large[] = {0xFF, 0x01, 0x80, 0x7F};
  // 0x01 * 256 + 0x02 = 258.
  EXPECT_EQ(ReadU32BE(small), 258u);
  EXPECT_EQ(ReadU32BE(large), 0xFF01807Fu);
}

TEST(TRect, FarEdgesAreInclusiveAndWrapAtTheIntegerRange) {
  // Evaluated by the compiler, where a signed overflow would not compile.
  constexpr TRect usual{10, 20, 5, 1};
  // The far edges are x + w - 1 and y + h - 1: 10 + 5 - 1 = 14, and with zero size 10 + 0 - 1 = 9.
  static_assert(usual.Right() == 14 && usual.Bottom() == 20);
  constexpr TRect empty{10, 20, 0, 0};
  static_assert(empty.Right() == 9 && empty.Bottom() == 19);
  constexpr TRect extreme{INT32_MAX, INT32_MIN, 2, 0};
  // INT32_MAX + 2 - 1 wraps to INT32_MIN, and INT32_MIN + 0 - 1 wraps to INT32_MAX.
  static_assert(extreme.Right() == INT32_MIN && extreme.Bottom() == INT32_MAX);
  const TRect stored{INT32_MAX, INT32_MIN, 2, 0};  // as read from a file
  EXPECT_EQ(stored.Right(), INT32_MIN);
  EXPECT_EQ(stored.Bottom(), INT32_MAX);
}

TEST(TRandom, SeededSequencesRepeatAndStayInRange) {
  TRandom a(42);
  TRandom b(42);
  std::set<int> seen;
  for (int i = 0; i < 10000; ++i) {
    const int value = a.Next();
    ASSERT_EQ(value, b.Next());
    ASSERT_GE(value, 0);
    ASSERT_LE(value, TRandom::kMax);
    seen.insert(value);
  }
  EXPECT_GT(seen.size(), 5000u);  // spreads over the range
  // Seed restarts the sequence, so reseeding with the same value repeats the first draw.
  a.Seed(7);
  const int first = a.Next();
  a.Seed(7);
  EXPECT_EQ(a.Next(), first);
  TRandom one(1);
  EXPECT_EQ(one.Next(), 41);  // the classic first value for seed 1
}

}  // namespace
