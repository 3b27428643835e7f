// The pieces the project version steps share: snapshots of a table, the
// write modes of the steps, command renumbering by table rows and the step
// groups the update driver runs in order. Internal to the project and
// savegame version updates.
#pragma once

#include <initializer_list>
#include <span>
#include <string>

#include "datastruct/datagrp.h"
#include "datastruct/objecthandle.h"
#include "kstables/gameXmlNames.h"
#include "kstables/isInTable.h"
#include "kstables/tableIds.h"

class TKestrovane;
class TKestrovaneGame;

namespace versionsteps {

// Steps write only on a change and notify nobody, except where a step
// names the notifying mode.
inline constexpr int kQuiet = kWriteOnChange;
inline constexpr int kNotify = kWriteNotifyOnChange;

// The table's objects when the loop starts, in id order. Objects deleted
// meanwhile stay in the list and read as neutral values.
TObjectList Snapshot(const TKestrovane& project, int tableId);

template <typename TStep>
void ForEachObject(const TKestrovane& project, int tableId, TStep&& step) {
  for (TObjectHandle& object : Snapshot(project, tableId)) step(object);
}

// The action parts whose command is one of the given ones at loop start.
template <typename TStep>
void ForEachActionPart(const TKestrovane& project, std::initializer_list<int> commands, TStep&& step) {
  for (TObjectHandle& part : Snapshot(project, eActionParts)) {
    const int command = part.GetInt(xmlname::ActionPartCommand);
    for (int wanted : commands)
      if (command == wanted) {
        step(part);
        break;
      }
  }
}

// What one cell of a command table writes into Int, AltInt or AltInt2, from
// the part's values before the step.
struct TArg {
  enum TSource { eKeep, eConst, eInt, eAltInt, eAltInt2, eOneWhenIntZero, eFlipIntZeroOne };
  TSource source = eKeep;
  int value = 0;
};
inline constexpr TArg kKeep{};
inline constexpr TArg kI{TArg::eInt};
inline constexpr TArg kA{TArg::eAltInt};
inline constexpr TArg kA2{TArg::eAltInt2};
// 1 when I is 0, else 0.
inline constexpr TArg kNotI{TArg::eOneWhenIntZero};
// 1 when I is 0, 0 when I is 1, else I.
inline constexpr TArg kFlipI{TArg::eFlipIntZeroOne};
constexpr TArg Set(int value) { return {TArg::eConst, value}; }

struct TCommandRow {
  int oldCommand;
  int newCommand;
  TArg intArg = kKeep;
  TArg altIntArg = kKeep;
  TArg altInt2Arg = kKeep;
};

// Every action part whose command one row names is rewritten by that row.
void RenumberCommands(const TKestrovane& project, std::span<const TCommandRow> rows);

// Replaces every "<br>" by "<br/>", scanning left to right; inserted text is
// not scanned again.
std::string ReplaceLineBreakTags(const std::string& text);

// One step: it runs when the stored version is below the threshold and not
// below onlyFrom.
struct TVersionStep {
  int threshold;
  void (*step)(TKestrovaneGame& game, int storedVersion);
  int onlyFrom = -1;
};
void RunSteps(TKestrovaneGame& game, int storedVersion, std::span<const TVersionStep> steps);

// Step groups, each running its steps in order.
void RunStepsBelow110(TKestrovaneGame& game, int storedVersion);
void RunStepsBelow114(TKestrovaneGame& game, int storedVersion);
void RunStepsBelow171(TKestrovaneGame& game, int storedVersion);

}  // namespace versionsteps
