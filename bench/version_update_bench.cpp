// The version update of a generated version-99 game: scenes with objects
// whose actions hold many action parts, and characters that own their
// interfaces (the step that moves them scans the whole project per
// interface). Reports the time per action part.
#include <benchmark/benchmark.h>

#include <memory>

#include "baselib/log.h"
#include "kstables/updateTestProject.h"
#include "kstables/gameXmlNames.h"

namespace {

using namespace xmlname;

// Write drops every record; the benchmark installs this target before timing, so whatever the
// update logs goes nowhere.
class TQuietLog : public TLogTarget {
 public:
  void Write(const TLogRecord&) override {}
};

// The counts the generated game is built from; ActionParts is the divisor of the per-part figure,
// e.g. 200 scenes × 10 objects × 10 parts = 20,000.
struct TSize {
  int scenes, objectsPerScene, partsPerObject, characters, interfacesPerCharacter, buttonsPerInterface;
  int ActionParts() const { return scenes * objectsPerScene * partsPerObject; }
};

// A version-99 game as a reader leaves it before the update.
std::unique_ptr<TUpdateTestProject> MakeGame(const TSize& size) {
  auto game = std::make_unique<TUpdateTestProject>(99);
  TObjectHandle settings = game->Settings();
  TObjectList buttons;
  // Each character owns its interfaces and their buttons; every button of every interface is
  // collected so action parts can link to them. Only the first character is linked as
  // GameFirstCharacter.
  for (int c = 0; c < size.characters; ++c) {
    TObjectHandle character = game->Create(eCharacters, settings, GameCharacterLinks);
    if (c == 0) settings.AddLink(GameFirstCharacter, character, false);
    for (int i = 0; i < size.interfacesPerCharacter; ++i) {
      TObjectHandle face = game->Create(eInterfaces, character, CharacterInterfaces);
      for (int b = 0; b < size.buttonsPerInterface; ++b)
        buttons.push_back(game->Create(eButtons, face, InterfaceButtons));
    }
  }
  // part counts across all scenes and objects, so commands cycle through 0..159, ints through
  // 0..6, and every fifth part links the next button in turn; the empty check keeps sizes without
  // buttons from dividing by zero.
  int part = 0;
  for (int s = 0; s < size.scenes; ++s) {
    TObjectHandle scene = game->Create(eScenes, settings, GameSceneLinks);
    for (int o = 0; o < size.objectsPerScene; ++o) {
      TObjectHandle object = game->Create(eObjects, scene, SceneObjects);
      TObjectHandle action = game->Create(eActions, object, ObjectActions);
      for (int p = 0; p < size.partsPerObject; ++p, ++part) {
        TObjectHandle step = game->Create(eActionParts, action, ActionActionParts);
        step.SetInt(ActionPartCommand, part % 160, kWriteOnChange);
        step.SetInt(ActionPartInt, part % 7, kWriteOnChange);
        if (part % 5 == 0 && !buttons.empty())
          step.AddLink(ActionPartLink, buttons[static_cast<size_t>(part) % buttons.size()], false);
      }
    }
  }
  return game;
}

void BM_UpdateVersion99(benchmark::State& state) {
  Log::SetTarget(std::make_unique<TQuietLog>());
  // 200 scenes, 10 objects each, 10 parts per object, 8 characters with 3 interfaces of 8 buttons:
  // 20,000 action parts, 24 interfaces, 192 buttons.
  const TSize size{200, 10, 10, 8, 3, 8};
  for (auto _ : state) {
    // Building and destroying the game run with the timer paused, so only UpdateVersion is
    // measured.
    state.PauseTiming();
    std::unique_ptr<TUpdateTestProject> game = MakeGame(size);
    state.ResumeTiming();
    benchmark::DoNotOptimize(game->Game().UpdateVersion(99, false));
    state.PauseTiming();
    game.reset();
    state.ResumeTiming();
  }
  // An inverted, iteration-invariant rate of 20,000 gives the elapsed time divided by iterations ×
  // 20,000, i.e. the time per action part.
  state.counters["ns_per_part"] =
      benchmark::Counter(static_cast<double>(size.ActionParts()),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UpdateVersion99)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
