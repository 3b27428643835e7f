// Test helper: everything a game-runtime test needs around the code under
// test, in one member: a fixed clock, the seeded game random generator, a
// recording renderer, sound engine and script host, a test project and a
// game control serving them. On the way out it empties the process-wide
// runtime state (running animations and actions, script handler names,
// trace bits) so tests do not leak into each other.
//
//   class DoorTest : public ::testing::Test {
//    protected:
//     TRuntimeFixture runtime;
//   };
//   ... runtime.clock.Advance(100); TGAnimation::UpdateRunningAnimations();
//       EXPECT_EQ(runtime.sound.calls, ...);
#pragma once

#include <cstdint>

#include "baselib/random.h"
#include "baselib/stopwatch.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/animations/animationGame.h"
#include "ksplayer/characters/characterGame.h"
#include "ksplayer/menuPause.h"
#include "ksplayer/scripting/scriptSavegameState.h"
#include "ksplayer/texts/textGame.h"
#include "ksplayer/traceFlags.h"
#include "testsupport/fixed_clock.h"
#include "testsupport/recording_graphics.h"
#include "testsupport/recording_scripts.h"
#include "testsupport/recording_sound.h"
#include "testsupport/test_game_control.h"
#include "testsupport/test_project.h"

struct TRuntimeFixture {
  explicit TRuntimeFixture(uint32_t seed = 42) : control(&project.game, &sound) {
    GameRandom().Seed(seed);
    MenuPauseStopwatch().Restart();
    TextPauseStopwatch().Restart();
  }
  ~TRuntimeFixture() {
    TGAnimation::DeleteAllRunningAnimations();
    TGAction::DeleteAllRunningActions();
    ForgetObjectScriptHandlers();
    SetDebugTraceFlags(0);
  }
  TRuntimeFixture(const TRuntimeFixture&) = delete;
  TRuntimeFixture& operator=(const TRuntimeFixture&) = delete;

  // Declared in the order they must come up (the clock before every
  // stopwatch, the renderer before every picture) and go down.
  TFixedClock clock{1000};
  TRecordingGraphics graphics;
  TRecordingSound sound;
  TRecordingScripts scripts;
  TTestProject project;
  TTestGameControl control;
};
