// The version update of a generated version-99 game: scenes with objects
// whose actions hold many action parts, and characters that own their
// interfaces (the step that moves them scans the whole project per
// interface). Reports the time per action part.
#include <benchmark/benchmark.h>

#include <memory>

#include "baselib/log.h"
#include "datastruct/kestrovane.h"
#include "datastruct/table.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"

namespace {

using namespace xmlname;

class TQuietLog : public TLogTarget {
 public:
  void Write(const TLogRecord&) override {}
};

struct TSize {
  int scenes, objectsPerScene, partsPerObject, characters, interfacesPerCharacter, buttonsPerInterface;
  int ActionParts() const { return scenes * objectsPerScene * partsPerObject; }
};

TObjectHandle Make(TKestrovaneGame& game, int tableId, const TObjectHandle& parent, int field) {
  TTable* table = nullptr;
  game.GetTable(tableId, &table);
  return TObjectHandle(table->NewObject(parent.Get(), field, false));
}

// A version-99 game as a reader leaves it before the update.
std::unique_ptr<TKestrovaneGame> MakeGame(const TSize& size) {
  auto game = std::make_unique<TKestrovaneGame>();
  game->Clear();
  game->BuildSchemas(99);
  game->AllocateObsoleteBlocks();
  TObjectHandle settings = game->GetGameObject();
  TObjectList buttons;
  for (int c = 0; c < size.characters; ++c) {
    TObjectHandle character = Make(*game, eCharacters, settings, GameCharacterLinks);
    if (c == 0) settings.AddLink(GameFirstCharacter, character, false);
    for (int i = 0; i < size.interfacesPerCharacter; ++i) {
      TObjectHandle face = Make(*game, eInterfaces, character, CharacterInterfaces);
      for (int b = 0; b < size.buttonsPerInterface; ++b)
        buttons.push_back(Make(*game, eButtons, face, InterfaceButtons));
    }
  }
  int part = 0;
  for (int s = 0; s < size.scenes; ++s) {
    TObjectHandle scene = Make(*game, eScenes, settings, GameSceneLinks);
    for (int o = 0; o < size.objectsPerScene; ++o) {
      TObjectHandle object = Make(*game, eObjects, scene, SceneObjects);
      TObjectHandle action = Make(*game, eActions, object, ObjectActions);
      for (int p = 0; p < size.partsPerObject; ++p, ++part) {
        TObjectHandle step = Make(*game, eActionParts, action, ActionActionParts);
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
  const TSize size{200, 10, 10, 8, 3, 8};
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<TKestrovaneGame> game = MakeGame(size);
    state.ResumeTiming();
    benchmark::DoNotOptimize(game->UpdateVersion(99, false));
    state.PauseTiming();
    game->FreeObsoleteValues();
    game->BuildSchemas(171);
    game.reset();
    state.ResumeTiming();
  }
  state.counters["ns_per_part"] =
      benchmark::Counter(static_cast<double>(size.ActionParts()),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UpdateVersion99)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
