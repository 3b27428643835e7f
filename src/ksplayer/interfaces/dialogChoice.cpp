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
#include "kstables/text.h"
#include "ksplayer/characters/characterGame.h"

using namespace xmlname;

namespace {

// Every dialog part is made with its three texts, most of them left empty:
// a text with nothing to say in the current language is taken as none.
bool HasWords(const TObjectHandle& text) { return !text.IsNull() && !TTText(text).GetText().empty(); }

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
  const TObjectHandle answer = part.GetLink(DialogPartAnswerText);
  if (HasWords(answer)) AddPart(project, action, eCmdSayText, answer, OwnerCharacterOf(dialog), true);
  const TObjectHandle said = part.GetLink(part.GetBool(DialogPartUseAltText) ? DialogPartAltText : DialogPartText);
  if (HasWords(said)) AddPart(project, action, eCmdSayText, said, character, true);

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

void TDialogArea::Remember(TKestrovane& project, const TObjectHandle& action, const TObjectHandle& part) {
  std::erase_if(made_, [&action](const auto& entry) { return entry.first.IsNull() || entry.first == action; });
  made_.emplace_back(action, part);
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
  Remember(*project, action, part);
  TGAction::AddRunningAction(action);
  if (TGameControl* control = GetGameControl()) control->EndDialog();
}

void TDialogArea::DeleteCopiesTheStateLeft(TKestrovane& project) {
  TObjectList actives;
  project.GetTableObjects(eActiveActions, &actives, false);
  auto runs = [&actives](const TObjectHandle& action) {
    for (const TObjectHandle& active : actives)
      if (ObjectIdEquals(active.GetLinkTarget(ActionSavedObject), action.GetObjectId())) return true;
    return false;
  };
  // True when the copy is gone from the list; it is deleted where nothing
  // of the loaded state holds or runs it.
  auto goes = [&runs](const TObjectHandle& action, bool heldStays) {
    if (action.IsNull()) return true;
    if (!action.GetParent().IsNull()) return !heldStays;
    if (runs(action)) return false;
    TObjectHandle(action).Delete();
    return true;
  };
  // A retired copy that the state gave back to GameDialogAction is the
  // dialog's action again, no longer one to delete once it ends.
  std::erase_if(retiredActions_, [&goes](const TObjectHandle& action) { return goes(action, false); });
  std::erase_if(made_, [&goes](const auto& entry) { return goes(entry.first, true); });
}

void TDialogArea::RestoreDialogAction(TKestrovane& project) {
  // The copies this run made that the loaded state neither holds nor runs
  // would stay in the project, owned by nothing.
  DeleteCopiesTheStateLeft(project);
  TObjectHandle game = project.GetGameObject();
  const TObjectHandle part = game.GetLink(GameCurrentDialogAction);
  if (!IsInTable(part, eDialogParts)) return;
  const TObjectHandle held = game.GetLink(GameDialogAction);
  for (const auto& [action, madeFor] : made_)
    if (!held.IsNull() && action == held && madeFor == part) return;
  const TObjectId named = game.GetLinkTarget(GameDialogAction);
  TObjectList actives;
  project.GetTableObjects(eActiveActions, &actives, false);
  // A line's copy that a later choice let go while it ran is held by no
  // field, so savegames do not hold it: where it is gone at the load, the
  // copy made below could take its id and run in its place. Its running
  // copy does not go on, and says so.
  for (TObjectHandle& active : actives) {
    const TObjectId target = active.GetLinkTarget(ActionSavedObject);
    TObjectHandle found;
    if (target.GetTableId() != eActions || ObjectIdEquals(target, named) || project.GetObject(target, &found, false))
      continue;
    LOG_WARN("The running action %d, a dialog line's that a later choice replaced, is not held by the savegame and "
             "does not go on.",
             target.GetObjectId());
    active.ClearLink(ActionSavedObject, false);
  }
  const TObjectHandle linked = part.GetLink(DialogPartLinkedAction);
  const TObjectHandle source = linked.IsNull() ? part.GetLink(DialogPartAction) : linked;
  const TObjectHandle action = source.IsNull() ? project.CreateObject(eActions, game, GameDialogAction)
                                               : project.CopyObject(source, game, GameDialogAction);
  if (action.IsNull()) return;
  const TObjectHandle dialog = part.GetParent();
  TObjectHandle character;
  if (TGameControl* control = GetGameControl())
    if (TGCharacter* current = control->GetCurrentCharacter()) character = current->GetHandle();
  AddLineParts(project, action, part, dialog, character);
  Remember(project, action, part);
  if (named.IsNone()) return;
  for (TObjectHandle& active : actives)
    if (ObjectIdEquals(active.GetLinkTarget(ActionSavedObject), named)) active.AddLink(ActionSavedObject, action, true);
}
