// TTextOwner: what everything that shows a displayed text answers to the
// displayed-text list, which owns the texts and tells the owner when one
// ends.
#pragma once

class TGText;

class TTextOwner {
 public:
  virtual ~TTextOwner() = default;
  // The text ended or goes away; one that is not the owner's is ignored.
  virtual void RemoveText(TGText* text) = 0;
};
