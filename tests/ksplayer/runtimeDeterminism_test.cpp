// A small scene stepped for 100 frames on the fixed clock with a fixed seed:
// the recorded draws, sounds, script events and started actions are the same
// on every run, and change with the seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "graphicslib/picture.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/animations/animationGame.h"
#include "ksplayer/animations/animationObject.h"
#include "testsupport/runtime_fixture.h"
#include "testsupport/test_drawn_object.h"

namespace {

using namespace xmlname;

// Holds one line for each frame marker, draw, sound call and script call, plus the running counts
// of sprite draws and sound calls.
struct TScenarioLog {
  std::vector<std::string> lines;
  size_t sprites = 0;
  size_t sounds = 0;
};

// Builds the scene in a runtime seeded with seed, steps it 100 frames and records everything it
// outputs; only the seed varies between calls.
TScenarioLog RunScenario(uint32_t seed) {
  TRuntimeFixture runtime(seed);
  TTestProject& project = runtime.project;
  // These handler names start the script calls that are logged, e.g. "onStopped Clock#".
  TGAnimation::SetStartedHandler("onStarted");
  TGAnimation::SetStoppedHandler("onStopped");

  // A door swinging in random order with frame sounds and a frame action.
  TObjectHandle door = project.Object(project.scene, "Door", {100, 200});
  // Frame 1 plays a sound, and frame 3 plays one and also starts the action Slam.
  TObjectHandle swing = project.Animation(door, ObjectAnimations, "Swing", project.Frames({"s1", "s2", "s3", "s4", "s5"}), 90, 0);
  swing.SetInt(AnimationReplay, 2, kWriteOnChange);
  swing.SetPoint(AnimationPosition, {100, 200}, kWriteOnChange);
  door.AddLink(ObjectAnimation, swing, false);
  project.FrameEvent(swing, 1, "sounds/creak.ogg", 70, -20);
  project.FrameEvent(swing, 3, "sounds/bang.ogg", 90, 15, project.Action("Slam"));
  // A fire that waits a random time before each loop.
  TObjectHandle fire = project.Animation(door, ObjectAnimations, "Fire", project.Frames({"f1", "f2", "f3"}), 60, 0);
  fire.SetBool(AnimationLoopRandom, true, kWriteOnChange);
  fire.SetPoint(AnimationPosition, {300, 120}, kWriteOnChange);
  // A clock with its own frame times that ends after two loops.
  TObjectHandle tower = project.Object(project.scene, "Tower", {400, 50});
  TVSprite ticks = project.Frames({"t1", "t2", "t3"}, 12, 6);
  ticks[0].SetPause(200);
  ticks[1].SetPause(50);
  ticks[2].SetPause(400);
  TObjectHandle clockAnimation = project.Animation(tower, ObjectAnimations, "Clock", ticks, 100, 2);
  // With individual pauses on, the clock waits 200, 50 and 400 on its three frames.
  clockAnimation.SetBool(AnimationUseIndividualPause, true, kWriteOnChange);
  clockAnimation.AddLink(AnimationAction, project.Action("Chime"), false);
  project.FrameEvent(clockAnimation, 2, "sounds/tick.ogg", 40, 0);
  // A lamp picture fading in, and a bird preloaded and shown for a while.
  TObjectHandle lamp = project.Object(project.scene, "Lamp", {10, 10});
  TObjectHandle bird = project.Animation({}, -1, "Bird", project.Frames({"b1", "b2"}, 16, 16), 150, 0);
  bird.SetInt(AnimationReplay, 1, kWriteOnChange);

  TTestDrawnObject doorObject(door), towerObject(tower), lampObject(lamp);
  towerObject.SetDrawOrder(1);
  lampObject.SetDrawOrder(2);
  TPictureIO lampPicture(TSprite(std::filesystem::path(project.Picture("lamp", 20, 30, 0x30A0F0))), false);
  lampObject.SetPicture(&lampPicture);
  // The first fade jumps straight to invisible, and the second then fades the lamp in over 2000
  // ms.
  lampObject.StartFade(0, 0);
  lampObject.StartFade(100, 2000);
  // Only the door and the tower are registered with the control, while the lamp is drawn only
  // through drawList.
  runtime.control.AddDrawnObject(&doorObject);
  runtime.control.AddDrawnObject(&towerObject);

  doorObject.AddAnimation(TGAnimation::StartAnimation(swing, &doorObject, false, 100.0f));
  doorObject.AddAnimation(TGAnimation::StartAnimation(fire, &doorObject, false, 80.0f));
  StartAnimationObject(clockAnimation, false);
  TGAnimation::PreloadAnimation(bird);

  TScenarioLog log;
  const std::vector<TTestDrawnObject*> drawList{&doorObject, &towerObject, &lampObject};
  for (int frame = 0; frame < 100; ++frame) {
    // Each step is 80 + (frame * 37) % 90 ms, from 80 to 169, e.g. 80, 117 and 154 for frames 0 to
    // 2; the steps never depend on the seed.
    runtime.clock.Advance(80 + (frame * 37) % 90);
    // Bird runs from frame 30 to frame 70, and hiding it then gives the "onStopped Bird#" line.
    if (frame == 30) lampObject.AddAnimation(TGAnimation::StartAnimation(bird, &lampObject, false, 50.0f));
    if (frame == 70) TGAnimation::HideAnimation(bird);
    TGAnimation::UpdateRunningAnimations();
    // The recorder is cleared before each frame, and the sound and script calls are cleared after
    // they are logged, so every line belongs to the frame it follows.
    runtime.graphics.Clear();
    runtime.graphics.BeginFrame();
    for (TTestDrawnObject* object : drawList) object->Draw();
    runtime.graphics.EndFrame(true);
    log.lines.push_back("frame " + std::to_string(frame));
    for (const auto& draw : runtime.graphics.draws) {
      log.lines.push_back(draw.text);
      log.sprites += draw.kind == TRecordingGraphics::eSprite;
    }
    log.sounds += runtime.sound.calls.size();
    for (const std::string& call : runtime.sound.calls) log.lines.push_back(call);
    runtime.sound.Clear();
    for (const std::string& call : runtime.scripts.calls) log.lines.push_back(call);
    runtime.scripts.calls.clear();
  }
  // Actions still running after the last frame are logged by name.
  for (const auto& action : TGAction::GetRunningActions())
    log.lines.push_back(std::string("action ") + action->GetDataObject().GetName().CStr());
  runtime.control.RemoveDrawnObject(&doorObject);
  runtime.control.RemoveDrawnObject(&towerObject);
  // All running animations are deleted, so that the next RunScenario call starts without the ones
  // this run left.
  TGAnimation::DeleteAllRunningAnimations();
  return log;
}

// Two runs with the seed 2024 must match line for line, and the seed 7 must give a different log.
TEST(RuntimeDeterminism, HundredFramesRecordTheSameOnEveryRun) {
  const TScenarioLog first = RunScenario(2024);
  const TScenarioLog second = RunScenario(2024);
  EXPECT_EQ(first.lines, second.lines);
  // The log holds a real run: draws every frame, sounds, events, actions.
  EXPECT_GT(first.sprites, 250u);
  EXPECT_GT(first.sounds, 20u);
  // Matches a line by its beginning, since stopped lines end in an id.
  auto has = [&](const std::string& prefix) {
    return std::any_of(first.lines.begin(), first.lines.end(),
                       [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
  };
  EXPECT_TRUE(has("play sounds/creak.ogg vol 70 bal -20"));
  EXPECT_TRUE(has("play sounds/tick.ogg"));
  EXPECT_TRUE(has("onStopped Clock#"));
  EXPECT_TRUE(has("onStopped Bird#"));
  EXPECT_TRUE(has("action Chime"));
  EXPECT_TRUE(has("action Swing: Frame #4"));

  const TScenarioLog otherSeed = RunScenario(7);
  EXPECT_NE(first.lines, otherSeed.lines);
}

}  // namespace
