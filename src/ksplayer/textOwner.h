// TTextOwner: what everything that owns a displayed text answers to the
// displayed-text list, which owns the texts and tells the owner when one
// ends.
#pragma once

class THText;

class TTextOwner {
 public:
  virtual ~TTextOwner() = default;
  virtual void RemoveText(THText* text) = 0;
};
