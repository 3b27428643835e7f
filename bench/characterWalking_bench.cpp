// One game frame of 50 characters walking on one way system (a room with a
// pond in the middle, way points around it, a scale from way points, two
// action areas by the pond whose actions start on entering and leaving), as
// the game control steps them: running animations (their walk animations),
// then UpdateWalking and UpdateFollowing of every character; a character
// that has arrived is sent on to its next destination (a click: the walk
// request with its path search) in the same frame; the area actions run
// (they are empty) with the running actions. One iteration is 1,000
// frames of 20 ms on a fixed clock. Beside it, in the same run, the bare
// path: 50 way finders stepping positions along straight lines with the
// same lengths, sent on when they arrive. "us/frame" is the figure to read
// (printed with an "s" suffix: read it as microseconds).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "datastruct/datagrp.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/characters/characterEvth.h"
#include "ksplayer/scenes/sceneActionarea.h"
#include "kstables/gameXmlNames.h"
#include "kstables/tableIds.h"
#include "testsupport/runtime_fixture.h"

namespace {

using namespace xmlname;

constexpr int kCharacters = 50;
constexpr int kFramesPerIteration = 1000;
constexpr int kFrameMs = 20;
constexpr int kSpeed = 150;  // px per s

// Destinations around the pond, visited in turn (with an offset per
// character): half of the walks need the way points.
const TPoint kDestinations[] = {{100, 100}, {900, 120}, {880, 520}, {120, 500}, {500, 80},
                                {500, 560}, {60, 300},  {940, 300}, {200, 560}, {800, 60}};
constexpr int kDestinationCount = static_cast<int>(sizeof(kDestinations) / sizeof(kDestinations[0]));

class TBenchControl : public TTestGameControl {
 public:
  using TTestGameControl::TTestGameControl;
  std::vector<TGCharacter*> all;
  TGCharacter* GetCurrentCharacter() override { return all.empty() ? nullptr : all.front(); }
  std::vector<TGCharacter*> GetCharacters() override { return all; }
  TGCharacter* FindCharacter(const TObjectHandle& character) override {
    for (TGCharacter* candidate : all)
      if (candidate->GetHandle() == character) return candidate;
    return nullptr;
  }
};

struct TWalkingWorld {
  TRuntimeFixture runtime;
  TBenchControl control{&runtime.project.game, &runtime.sound};
  std::vector<std::unique_ptr<THCharacter>> characters;
  std::vector<int> next;

  ~TWalkingWorld() {
    characters.clear();
    DeleteSceneActionAreas();
  }

  TWalkingWorld() {
    TTestProject& project = runtime.project;
    TObjectHandle ways = project.WaySystem(project.scene, {{0, 0}, {1000, 0}, {1000, 600}, {0, 600}, kPolygonSeparator,
                                                           {300, 200}, {700, 200}, {700, 400}, {300, 400}});
    project.scene.AddLink(SceneCurrentWaySystem, ways, false);
    const TObjectHandle corners[] = {project.WayPoint(ways, {250, 150}, 60), project.WayPoint(ways, {750, 150}, 70),
                                     project.WayPoint(ways, {750, 450}, 100), project.WayPoint(ways, {250, 450}, 90)};
    for (int i = 0; i < 4; ++i) project.Relate(corners[i], corners[(i + 1) % 4]);
    // Two strips beside the pond, each with an entering and a leaving action.
    for (int left : {200, 700}) {
      TObjectHandle area = project.game.CreateObject(eActionAreas, project.scene, SceneActionAreas);
      area.SetVPoint(ActionAreaPolygon, {{left, 0}, {left + 100, 0}, {left + 100, 600}, {left, 600}}, kWriteOnChange);
      for (int type : {29, 30}) {
        TObjectHandle areaAction = project.game.CreateObject(eAreaActions, area, ActionAreaActions);
        TObjectHandle action = project.Action("Area");
        action.SetInt(ActionExecutionType, type, kWriteOnChange);
        areaAction.AddLink(AreaActionAction, action, false);
      }
    }
    BuildSceneActionAreas(project.game);
    const TVSprite frames = project.Frames({"w0", "w1", "w2", "w3", "w4", "w5"}, 20, 40);
    for (int i = 0; i < kCharacters; ++i) {
      TObjectHandle data = project.Character("Walker", project.scene);
      TObjectHandle outfit = data.GetLink(CharacterCurrentOutfit);
      outfit.SetInt(OutfitCharacterSpeed, kSpeed, kWriteOnChange);
      for (int field : {OutfitWalkAnimations, OutfitStandingAnimations}) {
        TObjectList animations;
        outfit.GetLinks(field, 0, animations);
        for (TObjectHandle& animation : animations) {
          animation.SetVSprite(AnimationSprites, frames, kWriteOnChange);
          animation.SetInt(AnimationPause, 90, kWriteOnChange);
        }
      }
      characters.push_back(std::make_unique<THCharacter>(data, project.scene));
      THCharacter* character = characters.back().get();
      control.all.push_back(character);
      character->PlaceInScene(project.scene, {20 + (i * 19) % 960, i % 2 ? 40 : 560}, -1);
      character->Init();
      character->RebuildScale();
      next.push_back(i % kDestinationCount);
    }
    project.game.ValidateBeforeSave(false);
  }

  void Frame() {
    runtime.clock.Advance(kFrameMs);
    TGAnimation::UpdateRunningAnimations();
    TGAction::ExecuteRunningActions();
    TGAction::RemoveFinishedActions();
    for (size_t i = 0; i < characters.size(); ++i) {
      THCharacter& character = *characters[i];
      character.UpdateWalking();
      character.UpdateFollowing();
      if (!character.IsMoving()) {
        TObjectHandle data = character.GetHandle();
        data.SetPoint(CharacterDestination, kDestinations[next[i]], kWriteNotifyOnChange);
        next[i] = (next[i] + 1) % kDestinationCount;
      }
    }
  }
};

void CharactersWalking(benchmark::State& state) {
  TWalkingWorld world;
  for (auto _ : state)
    for (int frame = 0; frame < kFramesPerIteration; ++frame) world.Frame();
  state.counters["us/frame"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFramesPerIteration * 1e-6,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["characters"] = kCharacters;
}
BENCHMARK(CharactersWalking)->Unit(benchmark::kMillisecond);

// The bare stepping: way finders on straight lines, no character around them.
void BareStepping(benchmark::State& state) {
  std::vector<TWayFinder> finders(kCharacters);
  std::vector<TPointF> positions(kCharacters);
  std::vector<int> next(kCharacters);
  for (int i = 0; i < kCharacters; ++i) {
    positions[static_cast<size_t>(i)] = {static_cast<float>(20 + (i * 19) % 960), i % 2 ? 40.0f : 560.0f};
    next[static_cast<size_t>(i)] = i % kDestinationCount;
    finders[static_cast<size_t>(i)].SetStraightLine(kDestinations[next[static_cast<size_t>(i)]]);
  }
  const float length = static_cast<float>(kSpeed) * kFrameMs / 1000.0f;
  for (auto _ : state) {
    for (int frame = 0; frame < kFramesPerIteration; ++frame) {
      for (size_t i = 0; i < finders.size(); ++i) {
        int direction = -1;
        if (finders[i].Step(positions[i], direction, length)) {
          next[i] = (next[i] + 1) % kDestinationCount;
          finders[i].SetStraightLine(kDestinations[next[i]]);
        }
      }
    }
    benchmark::DoNotOptimize(positions.data());
  }
  state.counters["us/frame"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFramesPerIteration * 1e-6,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BareStepping)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
