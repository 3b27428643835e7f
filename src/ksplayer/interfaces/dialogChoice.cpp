// The chosen line of a dialog: the dialog action that plays the exchange
// and leads on, built in the game's GameDialogAction and started.
//
// The dialog action may still run when the next line is chosen (a dialog
// started by it while it goes on). It is then left as it is, since the
// interpreter walks its parts, and a new one is made; the replaced ones are
// deleted once they no longer run, so the project does not fill up with them.
#include "baselib/log.h"
#include "datastruct/datagrp.h"
#include "datastruct/kestrovane.h"
#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/gameControl.h"
#include "ksplayer/interfaces/dialogArea.h"
#include "kstables/gameXmlNames.h"
#include "kstables/tableIds.h"
#include "kstables/isInTable.h"
#include "ksplayer/characters/characterGame.h"

using namespace xmlname;

namespace {

bool Runs(const TObjectHandle& action) { return TGAction::FindRunningAction(action) != nullptr; }

// A part created under the action, placed first (or last).
TObjectHandle AddPart(TKestrovane& project, const TObjectHandle& action, int command, const TObjectHandle& link,
                      const TObjectHandle& altLink, bool first) {
  TObjectHandle part = project.CreateObject(eActionParts, action, ActionActionParts);
  part.SetInt(ActionPartCommand, command, kWriteOnChange);
  part.AddLink(ActionPartLink, link, true);
  if (!altLink.IsNull()) part.AddLink(ActionPartAltLink, altLink, true);
  part.Move(first ? 2 : 3);
  return part;
}

}  // namespace

bool HasAvailablePart(const TObjectHandle& dialog) {
  TObjectList parts;
  dialog.GetLinks(DialogDialogParts, 0, parts);
  for (const TObjectHandle& part : parts)
    if (part.GetBool(DialogPartAvailable)) return true;
  return false;
}

TObjectHandle TDialogArea::MakeDialogAction(TKestrovane& project, const TObjectHandle& part) {
  TObjectHandle game = project.GetGameObject();
  const TObjectHandle previous = game.GetLink(GameDialogAction);
  // A new action in the slot would delete the one there with its parts. The
  // running one is let go, held by no field: a field of the game object
  // that held it (as the game's own actions did) would hold it still when
  // a savegame of the time before gives it back to the slot, and a retired
  // line is no game-wide action.
  if (!previous.IsNull() && Runs(previous) && game.ReleaseOwnedChild(GameDialogAction))
    retiredActions_.push_back(previous);
  const TObjectHandle linked = part.GetLink(DialogPartLinkedAction);
  const TObjectHandle own = part.GetLink(DialogPartAction);
  TObjectHandle action = game.GetLink(GameDialogAction);
  if (!linked.IsNull()) {
    action = project.CopyObject(linked, game, GameDialogAction);
  } else if (!own.IsNull()) {
    action = project.CopyObject(own, game, GameDialogAction);
  } else if (action.IsNull()) {
    action = project.CreateObject(eActions, game, GameDialogAction);
  } else {
    // The field holds only a copy the running game made (its rule refuses
    // a game file's own action there), so no game file's parts go.
    TObjectList parts;
    action.GetLinks(ActionActionParts, 0, parts);
    for (TObjectHandle& old : parts) old.Delete();
  }
  for (auto it = retiredActions_.begin(); it != retiredActions_.end();) {
    if (!it->IsNull() && Runs(*it)) {
      ++it;
      continue;
    }
    it->Delete();
    it = retiredActions_.erase(it);
  }
  return action;
}

void TDialogArea::AddLineParts(TKestrovane& project, const TObjectHandle& action, const TObjectHandle& part,
                               const TObjectHandle& dialog, const TObjectHandle& character) {
  TObjectList parts;
  action.GetLinksSorted(ActionActionParts, parts);
  if (!parts.empty() && parts.front().GetLink(ActionPartLink) == part) return;  // prepared by the project
  // Each goes first: the line, then the answer, then the action's own parts.
  // Whether a part is made follows from the line's links alone, which the
  // game file fixes, never from what its text says in the language of the
  // moment: a load makes the same parts in the same places, whatever
  // language its run started in. A text with nothing to say in the
  // language is shown as nothing and ends at once.
  const TObjectHandle answer = part.GetLink(DialogPartAnswerText);
  if (!answer.IsNull()) AddPart(project, action, eCmdSayText, answer, OwnerCharacterOf(dialog), true);
  const TObjectHandle said = part.GetLink(part.GetBool(DialogPartUseAltText) ? DialogPartAltText : DialogPartText);
  if (!said.IsNull()) AddPart(project, action, eCmdSayText, said, character, true);

  const TObjectHandle next = part.GetLink(DialogPartNextDialog);
  TObjectHandle following;
  if (!next.IsNull() && HasAvailablePart(next)) {
    following = next;
  } else {
    int kind = part.GetInt(DialogPartReturn);
    if (kind == 0) {
      if (HasAvailablePart(dialog)) following = dialog;
      else kind = 1;  // nothing left here: up a level
    }
    if (kind == 1) {
      const TObjectHandle upper = dialog.GetParent().GetParent();
      if (!upper.IsNull() && upper.GetObjectId().GetTableId() == eDialogs && HasAvailablePart(upper))
        following = upper;
    }
  }
  if (!following.IsNull()) AddPart(project, action, eCmdStartDialog, following, {}, false);
}

void TDialogArea::Remember(TKestrovane& project, const TObjectHandle& part) {
  // What the game holds, it saves: the line names the action a load makes
  // again, since savegames hold no actions.
  project.GetGameObject().AddLink(GameCurrentDialogAction, part, true);
}

void TDialogArea::ChoosePart(const TObjectHandle& chosen) {
  TKestrovane* project = chosen.GetOwner();
  if (!project) return;
  TObjectHandle part = chosen;
  if (part.GetBool(DialogPartRemove)) part.SetBool(DialogPartAvailable, false, kWriteOnChange);

  const TObjectHandle action = MakeDialogAction(*project, part);
  AddLineParts(*project, action, part, dialog_, character_);
  Remember(*project, part);
  TGAction::AddRunningAction(action);
  if (TGameControl* control = GetGameControl()) control->EndDialog();
}

void TDialogArea::RestoreDialogAction(TKestrovane& project) {
  // The load deleted the copies this run made and ends the actions it ran:
  // none of them is the state's, whatever ids they took.
  retiredActions_.clear();
  TObjectHandle game = project.GetGameObject();
  // Inside the state, the id of its game's copy tells which of the state's
  // running actions ran it; it names no object of this run. The field lets
  // go of it and takes nothing with it: no object of that id is its child.
  const TObjectId named = game.GetLinkTarget(GameDialogAction);
  game.ClearLink(GameDialogAction, false);
  const TObjectHandle part = game.GetLink(GameCurrentDialogAction);
  const bool makeAgain = !named.IsNone() && IsInTable(part, eDialogParts);
  if (!named.IsNone() && !makeAgain)
    LOG_WARN("The savegame's dialog action %d names no dialog line to make it again from: it is not made again.",
             named.GetObjectId());
  auto stop = [](TObjectHandle& active, const TObjectId& action) {
    LOG_WARN("The running action %d is not held by the savegame, nor made again by its load (savegames hold no "
             "actions), and does not go on.",
             action.GetObjectId());
    active.ClearLink(ActionSavedObject, false);
  };
  // Each running action is judged before the copy is made, which may take
  // any id: one runs an action of the game file, or the copy made again
  // for the line, or nothing (a line's copy that a later choice let go,
  // which no field holds).
  TObjectList actives, runningTheCopy;
  project.GetTableObjects(eActiveActions, &actives, false);
  for (TObjectHandle& active : actives) {
    const TObjectId target = active.GetLinkTarget(ActionSavedObject);
    TObjectHandle found;
    if (target.IsNone() || project.GetObject(target, &found, false)) continue;
    if (makeAgain && ObjectIdEquals(target, named))
      runningTheCopy.push_back(active);
    else
      stop(active, target);
  }
  if (!makeAgain) return;
  const TObjectHandle linked = part.GetLink(DialogPartLinkedAction);
  const TObjectHandle source = linked.IsNull() ? part.GetLink(DialogPartAction) : linked;
  const TObjectHandle action = source.IsNull() ? project.CreateObject(eActions, game, GameDialogAction)
                                               : project.CopyObject(source, game, GameDialogAction);
  if (action.IsNull()) {
    for (TObjectHandle& active : runningTheCopy) stop(active, named);
    return;
  }
  TObjectHandle character;
  if (TGameControl* control = GetGameControl())
    if (TGCharacter* current = control->GetCurrentCharacter()) character = current->GetHandle();
  AddLineParts(project, action, part, part.GetParent(), character);
  Remember(project, part);
  for (TObjectHandle& active : runningTheCopy) active.AddLink(ActionSavedObject, action, true);
}
