// Typed accessor of Scenes objects; a base of the run-time scene.
#pragma once

#include <string>
#include <vector>

#include "baselib/utf8string.h"
#include "kstables/kesObjRef.h"

class TTScene : public TKesObjRef {
 public:
  using TKesObjRef::TKesObjRef;

  // The scene's name text in the current text language; empty without one.
  std::string GetNameText() const;
  // Sound and music files of the scene's actions, its objects' actions and
  // its background music, in that order (duplicates kept).
  void CollectFiles(std::vector<TUtf8String>& files) const;
};
