// The clipboard project's root object: instead of game settings it holds
// the list of copied objects. Its type group is process-wide and built with
// the game's schemas.
#pragma once

#include "kstables/kesObjRef.h"

class TTypeGroup;

TTypeGroup& GetClipboardTypeGroup();
void BuildClipboardTypeGroup(int requestedVersion, int currentVersion);

// Accessor of the clipboard root; no operations of its own.
class TTClipboard : public TKesObjRef {
 public:
  TTClipboard() = default;
  explicit TTClipboard(const TObjectHandle& root) : TKesObjRef(root) {}
};
