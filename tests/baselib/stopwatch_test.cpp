/*
 * Tests TStopwatch on TFixedClock, which serves as the time source while it lives, so every
 * elapsed value is exact; a stopwatch keeps a start point and copies as a plain value.
 */
#include "baselib/stopwatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "testsupport/fixed_clock.h"

namespace {

TEST(TStopwatch, MeasuresOnTheInstalledClock) {
  TFixedClock clock(1000);
  TStopwatch watch;
  EXPECT_EQ(watch.Elapsed(), 0);
  clock.Advance(250);
  EXPECT_EQ(watch.Elapsed(), 250);
  const TStopwatch copy = watch;  // a plain value
  clock.Advance(50);
  // The copy shares the start, so it also sees the later 50: 250 + 50 = 300.
  EXPECT_EQ(copy.Elapsed(), 300);
}

TEST(TStopwatch, ShiftLeavesOutAPause) {
  TFixedClock clock(5000);
  TStopwatch watch;
  // Shift moves the start later by its argument and returns it, so Elapsed is -500 until time
  // catches up; 800 later it is 300.
  EXPECT_EQ(watch.Shift(500), 500);
  EXPECT_EQ(watch.Elapsed(), -500);
  clock.Advance(800);
  EXPECT_EQ(watch.Elapsed(), 300);
  EXPECT_EQ(watch.Shift(-200), -200);  // lets time pass
  EXPECT_EQ(watch.Elapsed(), 500);
}

TEST(TStopwatch, RestartStartsFromNow) {
  TFixedClock clock(100);
  TStopwatch watch;
  clock.Advance(700);
  // Restart returns the current clock reading, 100 + 700 = 800, not the 700 that had elapsed.
  EXPECT_EQ(watch.Restart(), 800);
  EXPECT_EQ(watch.Elapsed(), 0);
  clock.Advance(5);
  EXPECT_EQ(watch.Elapsed(), 5);
}

TEST(TStopwatch, RestartFollowsAClockInstalledLater) {
  TStopwatch madeEarlier;  // on the system clock
  TFixedClock clock(40);
  madeEarlier.Restart();
  clock.Advance(15);
  EXPECT_EQ(madeEarlier.Elapsed(), 15);
}

TEST(TStopwatch, ElapsedSurvivesAWrapOfTheLow32Bits) {
  TFixedClock clock(0xFFFFFF00LL);
  TStopwatch watch;
  // Now is 0x1_0000_0100, whose low 32 bits are below the start's, yet the difference is 0x200.
  clock.Advance(0x200);  // the low 32 bits of now wrap past zero
  EXPECT_EQ(watch.Elapsed(), 0x200);
}

TEST(TStopwatch, SystemClockRuns) {
  TStopwatch watch;
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_GE(watch.Elapsed(), 19);
  EXPECT_LT(watch.Elapsed(), 5000);
}

}  // namespace
