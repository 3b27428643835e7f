// TKestrovaneClipboard: a small project with the game's tables that carries
// copies of object trees between projects as project XML text, and keeps a
// stack of saved trees with the outside references to them so a tree can be
// put back under its old ids.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "baselib/logRepeatLimit.h"
#include "datastruct/backlinks.h"
#include "datastruct/kestrovane.h"

struct TClipboardEntry {
  // Each object before its children, depth first.
  TObjectList objects;
  // Links into the saved set from objects outside it.
  std::vector<TBackLink> referrers;
};

class TKestrovaneClipboard : public TKestrovane {
 public:
  // The game's schemas must have been built, by a TKestrovaneGame made
  // earlier in the process.
  TKestrovaneClipboard();
  ~TKestrovaneClipboard() override;

  // The type groups are process-wide and built by the game project.
  bool BuildSchemas(int /*version*/) override { return true; }

  // Copies each object with its tree and lists the objects in the root.
  void AddObjects(const TObjectList& objects);
  void AddObjectTree(const TObjectHandle& object);
  // Reads clipboard text into this fresh clipboard. Clipboard text comes
  // from any program: its read, and the paste of what it read, say each
  // kind of fault a few times and then count it, under one limit for the
  // text (logRepeatLimit.h), as a load does whatever its file holds.
  bool ReadFromText(const std::string& text);
  // Duplicates the copied trees under the parent's links field with new
  // ids; false, with the target untouched, when the field cannot hold them.
  // The copies keep to the target's rules of savegame links: a link that
  // its field's rule refuses is dropped with a warning.
  bool PasteInto(TKestrovane& target, const TObjectHandle& parent, int fieldId, TObjectList& result);
  // `copies` takes every copy made, `result` the tree's top.
  void CopyObjectTree(TKestrovane& target, const TObjectHandle& source, const TObjectHandle& parent, int fieldId,
                      TObjectList& result, bool topLevel, TObjectList& copies);

  void PushObjectTree(const TObjectHandle& root);
  void StoreObjectTree(const TObjectHandle& object);
  void GetTopObjects(TObjectList& objects) const;
  void DiscardTop();
  TObjectHandle RestoreTop(TKestrovane& target, const TObjectId& rootId);

 private:
  void ImportTree(const TObjectHandle& object);

  std::deque<TClipboardEntry> entries_;
  // What the read of the text and its paste said.
  TLogRepeatLimit said_{"clipboard"};
};
