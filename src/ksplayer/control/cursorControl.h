// TCursorControl: the game's mouse cursor. Every Cursors object gets an
// entry with its active look (something usable under the mouse) and its
// inactive look, both animations that run as ordinary running animations
// with the cursor control as their owner. A cursor is selected by its own id
// or by a command (button) that names it in ButtonCursor; the frame update
// switches its look every frame, and while an item hangs on the cursor the
// item's picture is drawn with it. The master control paints it last of the
// game picture, with the action text beside it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "baselib/geometry.h"
#include "datastruct/objecthandle.h"
#include "graphicslib/paint_control.h"
#include "ksplayer/animations/animationOwner.h"

class TGAnimation;
class TGItem;

class TCursorControl : public TPaintControl, public TAnimationOwner {
 public:
  struct TCursorEntry {
    TObjectHandle activeAnimation;
    TObjectHandle inactiveAnimation;
    bool shownActive = false;
    // Object ids of the command buttons whose ButtonCursor is this cursor.
    std::vector<int> commandIds;
    int cursorId = -1;
  };

  TCursorControl();
  // Unloads both animations of every entry.
  ~TCursorControl() override;

  // The entry of the cursor object, made (and its animations preloaded) the
  // first time; no entry is current after a new one was made.
  TCursorEntry* AddCursor(const TObjectHandle& cursor);
  // The cursor stands for the command; nothing when no entry has that id.
  void AddCursorCommand(int cursorId, int commandId);
  // Selects the entry by its cursor id (byCursorId) or as the first entry
  // that lists the command id, in the look asked for. Without a match no
  // entry is current and the animation shown so far stays.
  void SetCursor(bool active, int id, bool byCursorId);
  // Selects a cursor keeping the look the current one shows.
  void ChangeCursor(int id, bool byCursorId);
  // Switch the current entry's look; nothing when it shows that look already
  // (the frame update calls them every frame).
  void ShowActiveCursor();
  void ShowInactiveCursor();
  bool IsActive() const;

  // The used item drawn with the cursor (an empty handle: none).
  void SetItemCursor(const TObjectHandle& item);
  // Removes the item; the look then follows what is under the mouse.
  void DropItemCursor(bool usableUnderMouse);
  bool HasItemCursor() const;

  void SetPosition(int x, int y) { position_ = {x, y}; }
  TPoint GetPosition() const { return position_; }
  // Where the action text starts: right of the cursor's picture, or beside
  // the item on the cursor.
  TPoint GetTextPosition();
  void Paint() override;
  // Every entry goes, with its animations; the position becomes (0, 0).
  void Clear();

  // The animation owner's side.
  void RemoveAnimation(TGAnimation* animation) override;
  std::string GetOwnerName() override { return "Cursor"; }
  TObjectId GetOwnerId() override;

  const std::vector<std::unique_ptr<TCursorEntry>>& GetEntries() const { return entries_; }
  // Null when none is current.
  const TCursorEntry* GetCurrentEntry() const { return current_; }
  TGAnimation* GetShownAnimation() const { return shown_; }

 private:
  void InitCursorEntry(const TObjectHandle& cursor, TCursorEntry& entry);
  void HideShownAnimation();
  // Hides the shown animation for this owner and starts the other one.
  void ShowAnimation(const TObjectHandle& animation);

  std::vector<std::unique_ptr<TCursorEntry>> entries_;
  TCursorEntry* current_ = nullptr;
  TPoint position_;
  TGAnimation* shown_ = nullptr;
  std::unique_ptr<TGItem> itemCursor_;
};

// The name a cursor's animation is given: the cursor's name with
// " (active)" or " (inactive)".
std::string CursorAnimationName(const std::string& cursorName, bool active);
