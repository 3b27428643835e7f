// KBIN streams come from project files and every savegame: the envelope,
// the schema tree and the values must be read without going past the
// payload, whatever the bytes say. The first byte chooses project or
// savegame reading (bit 0) and a savegame's budget (bit 1, budget_choice.h);
// the rest is the stream. A savegame's state goes the way the player reads
// it: checked whole, judged, then loaded.
#include <cstddef>
#include <cstdint>

#include "../tests/datastruct/streamproject.h"
#include "budget_choice.h"
#include "quiet_log.h"
#include "datastruct/kbinSavegame.h"
#include "datastruct/kbinStream.h"
#include "datastruct/table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SilenceLogOnce();
  if (size < 1) return 0;
  const bool savegame = data[0] & 1;
  streamproject::TStreamProject project;
  if (savegame) {
    TFuzzBudget budget;
    if (!ChooseBudget(data, size, 2, budget)) return 0;
    streamproject::Populate(project, 1, 1);
    kbin::TCheckedSavegame state(budget.cap);
    const uint8_t* stream = data + budget.streamAt;
    const auto length = static_cast<uint32_t>(size - budget.streamAt);
    if (!state.Read(project, stream, length, "fuzz") || !state.Judge(project)) return 0;
    // As every savegame load: the savegame-only tables are made anew.
    for (TTable* table : project.GetTablesInOrder()) table->ClearIfSavegameOnly();
    kbin::LoadCheckedSavegame(project, state, nullptr);
  } else {
    if (!kbin::ReadEnvelope(data + 1, static_cast<uint32_t>(size - 1), "fuzz")) return 0;
    kbin::ReadPayload(project, 2, nullptr, nullptr, nullptr, "fuzz");
  }
  project.SetupParents();
  project.SortLinks();
  return 0;
}
