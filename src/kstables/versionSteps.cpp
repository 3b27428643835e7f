// Shared helpers of the project version steps.
#include "kstables/versionSteps.h"

#include "datastruct/kestrovane.h"

namespace versionsteps {

// Helpers the version steps share: table snapshots, table-driven rewriting of action-part
// commands, the threshold test that picks which steps run, and line-break tag conversion.
// RenumberCommands reads a part's three integers once, before any write, and Evaluate computes
// every cell from that copy, so a row can swap or derive values without seeing its own writes.
TObjectList Snapshot(const TKestrovane& project, int tableId) {
  TObjectList objects;
  project.GetTableObjects(tableId, &objects, false);
  return objects;
}

namespace {

struct TPartValues {
  int i, a, a2;
};

// What a cell other than kKeep writes.
int Evaluate(const TArg& arg, const TPartValues& before) {
  switch (arg.source) {
    case TArg::eKeep: break;
    case TArg::eConst: return arg.value;
    case TArg::eInt: return before.i;
    case TArg::eAltInt: return before.a;
    case TArg::eAltInt2: return before.a2;
    case TArg::eOneWhenIntZero: return before.i == 0 ? 1 : 0;
    case TArg::eFlipIntZeroOne: return before.i == 0 ? 1 : before.i == 1 ? 0 : before.i;
  }
  // Reached only for eKeep, which RenumberCommands filters out before calling.
  return 0;
}

}  // namespace

void RenumberCommands(const TKestrovane& project, std::span<const TCommandRow> rows) {
  for (TObjectHandle& part : Snapshot(project, eActionParts)) {
    const int command = part.GetInt(xmlname::ActionPartCommand);
    for (const TCommandRow& row : rows) {
      // The first row naming the part's command wins. The break below stops later rows, so a part
      // is rewritten at most once per call, even when its new command is named by another row.
      if (row.oldCommand != command) continue;
      const TPartValues before{part.GetInt(xmlname::ActionPartInt), part.GetInt(xmlname::ActionPartAltInt),
                               part.GetInt(xmlname::ActionPartAltInt2)};
      part.SetInt(xmlname::ActionPartCommand, row.newCommand, kQuiet);
      if (row.intArg.source != TArg::eKeep) part.SetInt(xmlname::ActionPartInt, Evaluate(row.intArg, before), kQuiet);
      if (row.altIntArg.source != TArg::eKeep)
        part.SetInt(xmlname::ActionPartAltInt, Evaluate(row.altIntArg, before), kQuiet);
      if (row.altInt2Arg.source != TArg::eKeep)
        part.SetInt(xmlname::ActionPartAltInt2, Evaluate(row.altInt2Arg, before), kQuiet);
      break;
    }
  }
}

void RunSteps(TKestrovaneGame& game, int storedVersion, std::span<const TVersionStep> steps) {
  for (const TVersionStep& entry : steps)
    if (storedVersion < entry.threshold && storedVersion >= entry.onlyFrom) entry.step(game, storedVersion);
}

std::string ReplaceLineBreakTags(const std::string& text) {
  static constexpr std::string_view kOld = "<br>";
  std::string result;
  result.reserve(text.size());
  size_t from = 0;
  for (size_t at = text.find(kOld); at != std::string::npos; at = text.find(kOld, from)) {
    result.append(text, from, at - from);
    result += "<br/>";
    from = at + kOld.size();
  }
  result.append(text, from, std::string::npos);
  return result;
}

}  // namespace versionsteps
