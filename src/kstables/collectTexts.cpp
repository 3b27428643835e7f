// The texts of a game in reading order, for tools that list or translate
// them: scenes with their objects, items, comment sets, characters with
// their dialogs, the game's actions, buttons and interfaces.
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "datastruct/objecthandle.h"
#include "kstables/gameXmlNames.h"
#include "kstables/isInTable.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/sortByName.h"
#include "kstables/tableIds.h"

using namespace xmlname;

namespace {

TObjectList Linked(const TObjectHandle& owner, int field) {
  TObjectList objects;
  owner.GetLinks(field, 1, objects);
  return objects;
}

TObjectList LinkedByName(const TObjectHandle& owner, int field) {
  TObjectList objects = Linked(owner, field);
  SortByName(objects);
  return objects;
}

TObjectList TableByName(const TKestrovane& project, int tableId) {
  TObjectList objects;
  project.GetTableObjects(tableId, &objects, false);
  SortByName(objects);
  return objects;
}

bool IsText(const TObjectHandle& object) { return IsInTable(object, eTexts); }

bool HasText(const TObjectHandle& text) {
  const TVText* entries = nullptr;
  if (!IsText(text) || !text.GetVTextRef(TextTextLanguages, &entries) || !entries) return false;
  return std::any_of(entries->begin(), entries->end(), [](const TTextEntry& entry) { return entry.text.HasText(); });
}

void AppendIfHasText(const TObjectHandle& text, TObjectList& out) {
  if (HasText(text)) out.push_back(text);
}

void CollectActionTexts(const TObjectHandle& action, TObjectList& out) {
  for (const TObjectHandle& part : Linked(action, ActionActionParts)) {
    TObjectHandle linked = part.GetLink(ActionPartLink);
    if (IsText(linked)) out.push_back(linked);
  }
}

// Dialogs may lead back to themselves and to each other: each dialog is
// entered once per dialog the walk starts from, so the walk ends and its time
// grows with the parts, not with the ways through them. The walk keeps its
// own stack, since a chain of dialogs read from a file may be long.
void CollectDialogTexts(const TObjectHandle& start, TObjectList& out) {
  struct TFrame {
    TObjectList parts;
    size_t index = 0;
    // The current part's texts are listed and its next dialog entered.
    bool descended = false;
  };
  std::unordered_set<const TKestrovaneObject*> entered;
  std::vector<TFrame> frames;
  auto enter = [&](const TObjectHandle& dialog) {
    if (dialog.IsNull() || !entered.insert(dialog.Get()).second) return;
    frames.push_back({Linked(dialog, DialogDialogParts)});
  };
  enter(start);
  while (!frames.empty()) {
    TFrame& frame = frames.back();
    if (frame.index == frame.parts.size()) {
      frames.pop_back();
      continue;
    }
    const TObjectHandle part = frame.parts[frame.index];
    if (!frame.descended) {
      for (int field : {DialogPartText, DialogPartAltText, DialogPartAnswerText}) {
        TObjectHandle text = part.GetLink(field);
        if (!text.IsNull()) out.push_back(text);
      }
      frame.descended = true;
      enter(part.GetLink(DialogPartNextDialog));  // may move the frames
      continue;
    }
    TObjectHandle action = part.GetLink(DialogPartAction);
    if (!action.IsNull()) CollectActionTexts(action, out);
    frame.descended = false;
    ++frame.index;
  }
}

void CollectObjectTexts(const TObjectHandle& object, TObjectList& out) {
  AppendIfHasText(object.GetLink(ObjectName), out);
  for (const TObjectHandle& action : LinkedByName(object, ObjectActions)) CollectActionTexts(action, out);
}

}  // namespace

void TKestrovaneGame::CollectTexts(int tableId, TObjectList& out, bool sortByOrder) const {
  if (tableId != eTexts) {
    GetTableObjects(tableId, &out, sortByOrder);
    return;
  }
  const TObjectHandle game = GetGameObject();
  if (game.GetName().EqualsWx("##TEXTS")) {
    for (const TObjectHandle& linked : Linked(game, GameSceneLinks))
      if (IsText(linked)) out.push_back(linked);
    return;
  }
  for (const TObjectHandle& scene : LinkedByName(game, GameSceneLinks)) {
    for (const TObjectHandle& object : LinkedByName(scene, SceneObjects)) CollectObjectTexts(object, out);
    for (const TObjectHandle& action : LinkedByName(scene, SceneActions)) CollectActionTexts(action, out);
  }
  for (const TObjectHandle& item : LinkedByName(game, GameItems)) CollectObjectTexts(item, out);

  TObjectList commentSets;
  GetTableObjects(eCommentSets, &commentSets, false);
  for (const TObjectHandle& commentSet : commentSets) {
    TObjectList texts;
    for (const TObjectHandle& entry : Linked(commentSet, CommentSetEntries)) {
      TObjectHandle text = entry.GetLink(CommentSetEntryText);
      if (!text.IsNull()) texts.push_back(text);
    }
    SortByName(texts);
    out.insert(out.end(), texts.begin(), texts.end());
  }

  for (const TObjectHandle& character : LinkedByName(game, GameCharacterLinks)) {
    AppendIfHasText(character.GetLink(CharacterName), out);
    for (const TObjectHandle& action : LinkedByName(character, CharacterActions)) CollectActionTexts(action, out);
    for (const TObjectHandle& dialog : LinkedByName(character, CharacterDialogs)) CollectDialogTexts(dialog, out);
  }

  for (const TObjectHandle& action : LinkedByName(game, GameActions)) CollectActionTexts(action, out);
  for (int field : {GameStartAction, GameRightClickAction, GameLeftDblClickAction, GameLeftHoldAction,
                    GameLeftHoldingAction})
    CollectActionTexts(game.GetLink(field), out);

  for (const TObjectHandle& button : TableByName(*this, eButtons)) {
    AppendIfHasText(button.GetLink(ButtonName), out);
    TObjectList actions;
    button.GetLinks(ButtonActions, 0, actions);
    for (const TObjectHandle& action : actions) CollectActionTexts(action, out);
  }
  for (const TObjectHandle& interface : TableByName(*this, eInterfaces))
    CollectActionTexts(interface.GetLink(InterfaceLeaveAction), out);
}
