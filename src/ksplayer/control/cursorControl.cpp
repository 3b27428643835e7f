// The game's mouse cursor.
#include "ksplayer/control/cursorControl.h"

#include <algorithm>

#include "graphicslib/picture.h"
#include "ksplayer/animations/animationGame.h"
#include "ksplayer/interfaces/itemGame.h"
#include "kstables/gameXmlNames.h"

namespace {

using namespace xmlname;

// A cursor animation loops for as long as it is shown.
constexpr int kEndlessLoops = 0;
// kUnchangedSize goes with the cursor position to SetPositionAndSize on every Paint, and
// kNaturalSize is the size StartAnimation gets each time a look is shown.
constexpr float kUnchangedSize = -1.0f;
constexpr float kNaturalSize = 100.0f;

}  // namespace

// A cursor named "Hand" gives "Hand (active)" and "Hand (inactive)"; InitCursorEntry renames both
// of the cursor's animations with these names.
std::string CursorAnimationName(const std::string& cursorName, bool active) {
  return cursorName + (active ? " (active)" : " (inactive)");
}

TCursorControl::TCursorControl() = default;

// Clear unloads both animations of every entry before the animation side is told to forget this
// owner.
TCursorControl::~TCursorControl() {
  Clear();
  TGAnimation::ForgetOwner(this);
}

// A cursor already added returns its existing entry, with no new preload. Entries are held by
// unique_ptr, so the returned pointer and current_ stay valid as the vector grows. A new entry
// leaves none current, so the look switches do nothing until SetCursor selects one.
TCursorControl::TCursorEntry* TCursorControl::AddCursor(const TObjectHandle& cursor) {
  const int id = cursor.GetObjectId().GetObjectId();
  for (auto& entry : entries_)
    if (entry->cursorId == id) return entry.get();
  auto entry = std::make_unique<TCursorEntry>();
  InitCursorEntry(cursor, *entry);
  TGAnimation::PreloadAnimation(entry->activeAnimation);
  TGAnimation::PreloadAnimation(entry->inactiveAnimation);
  entries_.push_back(std::move(entry));
  current_ = nullptr;
  return entries_.back().get();
}

// Writes into the cursor's own linked animation objects: both loop endlessly and get the cursor's
// name with their suffix.
void TCursorControl::InitCursorEntry(const TObjectHandle& cursor, TCursorEntry& entry) {
  const std::string name = cursor.GetName().CStr();
  entry.cursorId = cursor.GetObjectId().GetObjectId();
  entry.activeAnimation = cursor.GetLink(CursorActiveAnimation);
  entry.inactiveAnimation = cursor.GetLink(CursorInactiveAnimation);
  for (const bool active : {true, false}) {
    TObjectHandle animation = active ? entry.activeAnimation : entry.inactiveAnimation;
    animation.SetInt(AnimationNumberOfLoops, kEndlessLoops, kWriteNotifyOnChange);
    animation.SetName(TUtf8String(CursorAnimationName(name, active)));
  }
}

// The command id is appended without a duplicate check. If a command is listed under two cursors,
// SetCursor by command picks the first entry that was added.
void TCursorControl::AddCursorCommand(int cursorId, int commandId) {
  for (auto& entry : entries_)
    if (entry->cursorId == cursorId) {
      entry->commandIds.push_back(commandId);
      return;
    }
}

// current_ is cleared before the search, so a failed match leaves none current while shown_ keeps
// painting. Example: byCursorId false and id 42 selects the first entry whose commandIds contain
// 42.
void TCursorControl::SetCursor(bool active, int id, bool byCursorId) {
  current_ = nullptr;
  TCursorEntry* found = nullptr;
  for (auto& entry : entries_) {
    const bool matches = byCursorId ? entry->cursorId == id
                                    : std::find(entry->commandIds.begin(), entry->commandIds.end(), id) !=
                                          entry->commandIds.end();
    if (matches) {
      found = entry.get();
      break;
    }
  }
  if (!found) return;
  HideShownAnimation();
  current_ = found;
  // The flag is set to the other look first, so the switch always starts
  // the chosen animation.
  if (active) {
    current_->shownActive = false;
    ShowActiveCursor();
  } else {
    current_->shownActive = true;
    ShowInactiveCursor();
  }
}

// IsActive is false when none is current, so after a failed selection this picks the inactive
// look.
void TCursorControl::ChangeCursor(int id, bool byCursorId) { SetCursor(IsActive(), id, byCursorId); }

bool TCursorControl::IsActive() const { return current_ && current_->shownActive; }

// The early return on the look already shown makes the per-frame calls start nothing new.
void TCursorControl::ShowActiveCursor() {
  if (!current_ || current_->shownActive) return;
  current_->shownActive = true;
  ShowAnimation(current_->activeAnimation);
}

void TCursorControl::ShowInactiveCursor() {
  if (!current_ || !current_->shownActive) return;
  current_->shownActive = false;
  ShowAnimation(current_->inactiveAnimation);
}

void TCursorControl::HideShownAnimation() {
  if (!shown_) return;
  // Forgotten first: hiding tells this owner, which must not see it again.
  TGAnimation* shown = shown_;
  shown_ = nullptr;
  TGAnimation::HideAnimation(shown, this);
}

void TCursorControl::ShowAnimation(const TObjectHandle& animation) {
  HideShownAnimation();
  shown_ = TGAnimation::StartAnimation(animation, this, false, kNaturalSize);
}

// The old item goes first, so an empty handle just removes it.
void TCursorControl::SetItemCursor(const TObjectHandle& item) {
  itemCursor_.reset();
  // The cursor shows the item's picture, not the animation it plays in
  // interfaces.
  if (!item.IsEmpty()) itemCursor_ = std::make_unique<TGItem>(item, false);
}

// Without an item on the cursor the look is left as it is.
void TCursorControl::DropItemCursor(bool usableUnderMouse) {
  if (!itemCursor_) return;
  itemCursor_.reset();
  if (usableUnderMouse)
    ShowActiveCursor();
  else
    ShowInactiveCursor();
}

bool TCursorControl::HasItemCursor() const { return itemCursor_ != nullptr; }

// An item on the cursor takes precedence. Otherwise x moves right by the picture's scaled width
// less the centre: at (100, 50) with width 32 and centre x 4 the text starts at (128, 50); y is
// unchanged.
TPoint TCursorControl::GetTextPosition() {
  TPoint at = position_;
  if (itemCursor_) return itemCursor_->GetCenteredPosition();
  if (!shown_) return at;
  if (const TPictureIO* picture = shown_->GetCurrentPicture()) {
    const TPoint centre = shown_->GetAnimationObjectRef().GetPoint(AnimationCenter);
    at.x = static_cast<int>(at.x + picture->GetScaledWidth() - centre.x);
  }
  return at;
}

// The item is drawn first, so the cursor animation lies over it.
void TCursorControl::Paint() {
  if (itemCursor_) {
    itemCursor_->SetDrawPosition(position_);
    itemCursor_->Draw();
  }
  if (!shown_) return;
  shown_->SetPositionAndSize(position_, kUnchangedSize);
  shown_->Draw(1.0f);
}

// shown_ is only set to null here, with no HideAnimation call.
void TCursorControl::Clear() {
  itemCursor_.reset();
  for (auto& entry : entries_) {
    TGAnimation::UnloadAnimation(entry->activeAnimation);
    TGAnimation::UnloadAnimation(entry->inactiveAnimation);
  }
  entries_.clear();
  current_ = nullptr;
  position_ = {};
  shown_ = nullptr;
}

// Called from the animation side; another owner's animation leaves shown_ as it is.
void TCursorControl::RemoveAnimation(TGAnimation* animation) {
  if (animation == shown_) shown_ = nullptr;
}

TObjectId TCursorControl::GetOwnerId() { return TObjectId(); }
