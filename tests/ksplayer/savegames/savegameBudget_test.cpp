// What the load of a real game's savegame takes of its one budget
// (datastruct/savegameLimits.h): the demo's, a game of 5,000 objects and a
// script's table of 50,000 elements, each as the player writes it (KBIN)
// and as older players wrote it (XML), take less than half of the budget,
// so the budget refuses no state a game writes, with room to spare.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "baselib/composedfileManager.h"
#include "baselib/kpffile.h"
#include "baselib/xmlStringWriter.h"
#include "datastruct/checkedSavegameState.h"
#include "kscommon/scripting/kesLua.h"
#include "kscommon/scripting/scriptVariables.h"
#include "ksplayer/demo/demoGameFile.h"
#include "kstables/kestrovaneGame.h"
#include "testsupport/savegame_states.h"
#include "testsupport/scratch_dir.h"
#include "testsupport/xml_savegame_state.h"

namespace {

// The state read and checked from the file, as a load reads it; null when
// it does not read.
std::unique_ptr<TCheckedSavegameState> ReadState(TKestrovaneGame& game, const std::filesystem::path& file) {
  TKpfFile reader;
  if (!TComposedFileManager::OpenFileOrEntry(reader, file.string())) return nullptr;
  auto state = std::make_unique<TCheckedSavegameState>();
  if (!state->Read(game, reader, "", file.filename().string())) return nullptr;
  return state;
}

TEST(SavegameBudget, RealStatesTakeLessThanHalfOfTheirBudget) {
  TScratchDir dir;
  struct TGame {
    const char* what;
    std::function<bool(TKestrovaneGame&)> build;
  };
  const std::vector<TGame> games = {
      {"the demo's", [](TKestrovaneGame& game) { return LoadDemoGame(game); }},
      {"a game of 5,000 objects",
       [](TKestrovaneGame& game) {
         BuildGameStateOf5000Objects(game);
         return true;
       }},
      {"a script's table of 50,000 elements",
       [](TKestrovaneGame& game) {
         InitLua(game, "");
         const bool filled = LuaDoString("big = {} for i = 1, 50000 do big[i] = i end");
         SaveScriptVariables(game);
         return filled;
       }},
  };
  for (const TGame& built : games) {
    SCOPED_TRACE(built.what);
    TKestrovaneGame game;
    ASSERT_TRUE(built.build(game));
    TXMLStringWriter writer;
    ASSERT_TRUE(game.SaveToWriter(writer));
    const TMemoryBuffer& kbin = writer.GetBuffer();
    std::ofstream(dir / "state.kbin", std::ios::binary)
        .write(reinterpret_cast<const char*>(kbin.GetData()), kbin.GetSize());
    std::ofstream(dir / "state.xml", std::ios::binary) << XmlSavegameState(game);
    for (const char* form : {"state.kbin", "state.xml"}) {
      SCOPED_TRACE(form);
      const std::unique_ptr<TCheckedSavegameState> state = ReadState(game, dir / form);
      ASSERT_TRUE(state);
      const double bytes = static_cast<double>(std::filesystem::file_size(dir / form));
      std::printf("%s state, %s: %.0f bytes, takes %.2f times them of a budget of %.2f times them\n", built.what,
                  form, bytes, static_cast<double>(state->BudgetTaken()) / bytes,
                  static_cast<double>(state->Budget()) / bytes);
      EXPECT_LT(state->BudgetTaken() * 2, state->Budget());
    }
    CloseLua();
    TComposedFileManager::CloseAll();
  }
}

}  // namespace
