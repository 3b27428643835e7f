// What the load of a real game's savegame takes of its one budget
// (datastruct/savegameLimits.h): the demo's, a game of 5,000 objects and a
// script's table of 50,000 elements, each as the player writes it (KBIN)
// and as older players wrote it (XML), take less than half of the budget,
// so the budget refuses no state a game writes, with room to spare.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baselib/composedfileManager.h"
#include "baselib/kpffile.h"
#include "baselib/membuf.h"
#include "baselib/xmlStringWriter.h"
#include "datastruct/checkedSavegameState.h"
#include "datastruct/kbinFormat.h"
#include "datastruct/savegameLimits.h"
#include "kscommon/scripting/kesLua.h"
#include "kscommon/scripting/scriptVariables.h"
#include "ksplayer/demo/demoGameFile.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"
#include "testsupport/checked_savegame_state.h"
#include "testsupport/log_capture.h"
#include "testsupport/peak_memory.h"
#include "testsupport/savegame_states.h"
#include "testsupport/scratch_dir.h"
#include "testsupport/xml_savegame_state.h"

namespace {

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
      const std::unique_ptr<TCheckedSavegameState> state = ReadCheckedState(game, dir / form);
      ASSERT_TRUE(state);
      // The judge of its links takes from the same budget.
      ASSERT_TRUE(state->Judge(game));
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

// Writes the game's state as a KBIN savegame whose script table lists its
// one entry `listed` times (a parent link of 10 bytes each), packed, as a
// few hundred KB for ten million; answers the payload's size, 0 when the
// state could not be made.
uint32_t WriteStateListingAnEntry(TKestrovaneGame& game, uint32_t listed, const std::filesystem::path& file) {
  using namespace xmlname;
  const TObjectHandle table = game.CreateObject(eScriptVariables, TObjectHandle(), -1);
  const TObjectHandle entry = game.CreateObject(eScriptVariables, table, ScriptVariableItems);
  TXMLStringWriter writer;
  if (!game.SaveToWriter(writer)) return 0;
  // The envelope (magic, object count, raw and stored size), then the
  // payload, where the table's list of one parent link (a count, then the
  // entry's id and table, not "any", a parent link) stands once.
  const TMemoryBuffer& saved = writer.GetBuffer();
  auto u32At = [](const uint8_t* at) { return at[0] | at[1] << 8 | at[2] << 16 | static_cast<uint32_t>(at[3]) << 24; };
  if (saved.GetSize() < 16) return 0;
  TMemoryBuffer payload;
  payload.Append(saved.GetData() + 16, saved.GetSize() - 16);
  if (const uint32_t rawSize = u32At(saved.GetData() + 8); rawSize != payload.GetSize() && !payload.Uncompress(rawSize))
    return 0;
  std::vector<uint8_t> link;
  auto append = [](std::vector<uint8_t>& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  for (uint32_t value : {1u, static_cast<uint32_t>(entry.GetObjectId().GetObjectId()), uint32_t{eScriptVariables}})
    append(link, value);
  link.push_back(0);
  link.push_back(1);
  const std::vector<uint8_t> bytes(payload.GetData(), payload.GetData() + payload.GetSize());
  const auto list = std::search(bytes.begin(), bytes.end(), link.begin(), link.end());
  if (list == bytes.end()) return 0;
  std::vector<uint8_t> crafted(bytes.begin(), list);
  append(crafted, listed);
  for (uint32_t i = 0; i < listed; ++i) crafted.insert(crafted.end(), link.begin() + 4, link.end());
  crafted.insert(crafted.end(), list + static_cast<std::ptrdiff_t>(link.size()), bytes.end());
  const auto craftedSize = static_cast<uint32_t>(crafted.size());
  TMemoryBuffer packed;
  packed.Append(crafted.data(), craftedSize);
  if (!packed.Compress()) return 0;
  std::vector<uint8_t> stream(kbin::kMagic, kbin::kMagic + 4);
  for (uint32_t value : {0u, craftedSize, packed.GetSize()}) append(stream, value);
  stream.insert(stream.end(), packed.GetData(), packed.GetData() + packed.GetSize());
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
  return craftedSize;
}

// Whatever a state's links hold, what its check and its load hold for them
// takes from the load's one budget: a list's links are judged as they are
// read, never held whole, and each takes what the load's record of it and
// the judge's records take. A state whose links pass the budget is refused
// with one line naming the file, and its peak stays under its payload and
// its budget. The budget is capped lower here than a load's, so that a few
// MB of payload pass it.
TEST(SavegameBudget, AStateWhoseLinksPassTheBudgetIsRefusedWithinIt) {
  constexpr uint64_t kCap = 8u << 20;
  struct TCase {
    const char* what;
    uint32_t listed;
  };
  const TCase cases[] = {
      // The records the load would keep pass the budget: refused as read.
      {"a million links", 1'000'000},
      // Those fit, with the judge's own records they pass it.
      {"links that the load could record, but not judge too", static_cast<uint32_t>(kCap * 6 / 10 / 40)},
  };
  for (const TCase& row : cases) {
    SCOPED_TRACE(row.what);
    TScratchDir dir;
    TKestrovaneGame game;
    const std::filesystem::path file = dir / "listed.kbin";
    const uint32_t payload = WriteStateListingAnEntry(game, row.listed, file);
    ASSERT_GT(payload, 0u);
    {
      TLogCapture log;
      const std::unique_ptr<TCheckedSavegameState> state = ReadCheckedState(game, file, kCap);
      EXPECT_FALSE(state && state->Judge(game)) << "the state was taken";
      ASSERT_EQ(log.Count(LOG_ERROR), 1u);
      EXPECT_TRUE(log.HasError("listed.kbin"));
    }
    if (const char* reason = PeakMemoryUnmeasurable()) {
      std::printf("peak not measured: %s\n", reason);
      continue;
    }
    const int64_t growth = PeakGrowthInChild([&] {
      TLogCapture log;
      const std::unique_ptr<TCheckedSavegameState> state = ReadCheckedState(game, file, kCap);
      if (state) state->Judge(game);
      return true;
    });
    ASSERT_GE(growth, 0);
    const int64_t bound = static_cast<int64_t>(payload + MaxSavegameLoad(payload, kCap)) + (4 << 20);
    EXPECT_LT(growth, bound) << "payload " << payload << " bytes, peak growth " << growth;
  }
}

}  // namespace
