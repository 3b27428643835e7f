#include "baselib/logRepeatLimit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/fixed_clock.h"
#include "testsupport/log_capture.h"
#include "testsupport/log_repeat_count.h"

namespace {

constexpr long kSaid = static_cast<long>(TLogRepeatLimit::kSaidPerKind);

long CountStartingWith(const std::vector<TLogRecord>& records, const std::string& start) {
  return std::count_if(records.begin(), records.end(),
                       [&](const TLogRecord& r) { return r.text.rfind(start, 0) == 0; });
}

void ExpectCounts(const std::vector<TRepeatCount>& counts, const std::vector<uint64_t>& expected,
                  const std::string& kind) {
  std::vector<uint64_t> said;
  for (const TRepeatCount& count : counts) {
    EXPECT_EQ(count.kind, kind);
    said.push_back(count.count);
  }
  EXPECT_EQ(said, expected);
}

// As the script host words a failed call: the function, then the script's
// error with its traceback.
void CallFailed(const std::string& function, const std::string& error) {
  LOG_ERR("Failed to execute hook function '%s': %s", function.c_str(), error.c_str());
}

// The records of play: each frame a pass of the main loop under play's
// limit, on a clock that moves frameMs a frame.
std::vector<TLogRecord> Play(int frames, int frameMs, const std::function<void(int frame)>& pass) {
  TFixedClock clock(5000);
  TLogCapture log;
  {
    TLogRepeatLimit play = TLogRepeatLimit::ForPlay();
    for (int frame = 0; frame < frames; ++frame) {
      clock.Advance(frameMs);
      TLogRepeatScope scope(play);
      pass(frame);
    }
  }
  return log.Records();
}

// A file of a million faults of one kind is a million lines: under a
// file's limit, each kind is written a few times and then counted in one
// line, once for the limit's scopes (the several walks of one file), and
// kinds are told apart by where they are written and their form.
TEST(LogRepeatLimit, AFilesLimitWritesAFewOfEachKindAndOneCount) {
  TLogCapture log;
  TLogRepeatLimit limit("game.kes");
  auto unknown = [](int i) { LOG_ERR("Found unknown tag: a%d.", i); };
  for (int walk = 0; walk < 3; ++walk) {
    TLogRepeatScope scope(limit);
    for (int i = 0; i < 1000; ++i) unknown(i);
    for (int i = 0; i < 5; ++i) LOG_WARN("An object without an id, %d.", i);
    // Other threads are not the scope's.
    std::thread([] { LOG_ERR("another thread's"); }).join();
  }
  // A scope of its own holds the same kinds anew.
  {
    TLogRepeatLimit other;
    TLogRepeatScope scope(other);
    unknown(7);
  }
  unknown(8);
  const auto records = log.Records();
  EXPECT_EQ(CountStartingWith(records, "Found unknown tag: a"), kSaid + 2);
  EXPECT_EQ(CountStartingWith(records, "An object without an id"), 15);
  EXPECT_EQ(CountStartingWith(records, "another thread's"), 3);
  // The count names its kind by the first line of it written.
  ExpectCounts(RepeatCountsIn(records), {980}, "Found unknown tag: a0.");
  EXPECT_EQ(records.size(), 20u + 2 + 15 + 3 + 1);
}

// A handler that fails the same way on every frame: said a few times,
// then counted; the count is said whenever a minute of the game's clock
// has passed at the end of a pass, and at the end of play, naming the
// failure by the first line of its first record.
TEST(LogRepeatLimit, InPlayACallThatFailsTheSameWayIsCountedAndTheCountSaidEachMinuteAndAtTheEnd) {
  const struct {
    int frameMs;
    int frames;
    std::vector<uint64_t> counts;
  } cases[] = {
      {16, 1000, {980}},
      {100, 1000, {580, 400}},
      {1000, 200, {40, 60, 60, 20}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frameMs);
    const auto records = Play(c.frames, c.frameMs, [](int) {
      CallFailed("tick", "main:3: boom\nstack traceback:\n\tmain:3: in function 'tick'");
    });
    EXPECT_EQ(CountStartingWith(records, "Failed to execute hook function 'tick': main:3: boom\n"), kSaid);
    ExpectCounts(RepeatCountsIn(records), c.counts, "Failed to execute hook function 'tick': main:3: boom ...");
    EXPECT_EQ(records.size(), static_cast<size_t>(kSaid) + c.counts.size());
  }
}

// While one handler's failure is counted, another fault is said: another
// handler's, the same handler's with another error, another place's.
TEST(LogRepeatLimit, InPlayAnotherFaultIsSaidOnItsOwn) {
  const auto records = Play(500, 16, [](int frame) {
    CallFailed("tick", "main:3: boom");
    if (frame == 100) CallFailed("tock", "main:3: boom");
    if (frame == 200) CallFailed("tick", "main:5: attempt to index a nil value");
    if (frame == 300) LOG_ERR("Failed to set the global '%s': %s", "tick", "main:3: boom");
  });
  EXPECT_EQ(CountStartingWith(records, "Failed to execute hook function 'tick': main:3: boom"), kSaid);
  for (const std::string other : {"Failed to execute hook function 'tock': main:3: boom",
                                  "Failed to execute hook function 'tick': main:5: attempt to index a nil value",
                                  "Failed to set the global 'tick': main:3: boom"})
    EXPECT_EQ(CountStartingWith(records, other), 1) << other;
  ExpectCounts(RepeatCountsIn(records), {480}, "Failed to execute hook function 'tick': main:3: boom");
}

// A failure whose text changes on every call (it quotes a counter) is
// another text each time: a place's texts are told apart up to a bound,
// and past it are one kind, said a few times and counted like any other.
TEST(LogRepeatLimit, InPlayAPlacesTextsAreToldApartUpToABound) {
  const auto records =
      Play(1000, 16, [](int frame) { CallFailed("tick", "main:3: frame " + std::to_string(frame)); });
  constexpr long kTold = TLogRepeatLimit::kTextsPerPlace;
  EXPECT_EQ(CountStartingWith(records, "Failed to execute hook function 'tick'"), kTold + kSaid);
  ExpectCounts(RepeatCountsIn(records), {1000 - kTold - kSaid},
               "Failed to execute hook function 'tick': main:3: frame " + std::to_string(kTold));
}

// A fatal record ends the program: it is written whatever was counted of
// its kind, under either limit.
TEST(LogRepeatLimitDeathTest, AFatalRecordIsNeverHeldBack) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto say = [](int level) { KS_LOG(level, "the registry is broken"); };
  for (const bool play : {false, true}) {
    SCOPED_TRACE(play);
    EXPECT_DEATH(
        {
          TLogRepeatLimit reading("game.kes");
          TLogRepeatLimit playing = TLogRepeatLimit::ForPlay();
          TLogRepeatScope scope(play ? playing : reading);
          for (int i = 0; i < 100; ++i) say(LOG_ERROR);
          say(LOG_FATAL);
        },
        "Fatal Error: the registry is broken");
  }
}

}  // namespace
