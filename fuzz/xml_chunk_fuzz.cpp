// XML project streams come from game files and savegames: the chunk
// decoding, the parse and the walk into a small project must stay inside
// their buffers and end cleanly on any bytes. The first byte chooses the
// framing (bit 0 chunked, bit 1 scrambled), the document kind (bit 2
// savegame) and a savegame's budget (bit 3, budget_choice.h); the rest is
// the stream. A savegame's state goes the one way the player reads it:
// read with its form checked, judged and loaded.
#include <cstddef>
#include <cstdint>
#include <fstream>

#include "../tests/datastruct/streamproject.h"
#include "baselib/composedentry.h"
#include "baselib/kpffile.h"
#include "baselib/xmlNames.h"
#include "datastruct/checkedSavegameState.h"
#include "datastruct/xmlProjectReader.h"
#include "budget_choice.h"
#include "quiet_log.h"
#include "scratch_file.h"

namespace {

constexpr char kPassword[] = "fuzz password";

void LoadSavegame(streamproject::TStreamProject& project, const uint8_t* data, size_t size, uint32_t flags,
                  uint64_t budgetCap) {
  static const TFuzzScratchFile scratch("xml_chunk_fuzz-", ".xml");
  {
    std::ofstream out(scratch.Path(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  TKpfFile file;
  if (!file.OpenRead(scratch.Path())) return;
  file.SetFlags(flags);
  TCheckedSavegameState state(budgetCap);
  if (state.Read(project, file, kPassword, "fuzz")) project.LoadSavegameState(state, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SilenceLogOnce();
  if (size < 1) return 0;
  const uint8_t choice = data[0];
  streamproject::TStreamProject project;
  if (choice & 4) {
    TFuzzBudget budget;
    if (!ChooseBudget(data, size, 8, budget)) return 0;
    streamproject::Populate(project, 1, 1);
    uint32_t flags = 0;
    if (choice & 1) flags |= kEntryChunked;
    if (choice & 2) flags |= kEntryScrambled;
    LoadSavegame(project, data + budget.streamAt, size - budget.streamAt, flags, budget.cap);
    return 0;
  }
  if (!TXMLProjectReader::LoadDocument(data + 1, size - 1, choice & 1, choice & 2, kPassword, "fuzz")) return 0;
  TXMLProjectReader(project).WalkDocument(XMLNAME_FIRST_GAME, 2, nullptr, nullptr, nullptr, "fuzz");
  project.SetupParents();
  project.SortLinks();
  return 0;
}
