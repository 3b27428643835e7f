// TGInterface: a screen control holding buttons: a command bar, an
// inventory with item slots and scroll arrows, or a mix, over a background
// picture, with an optional line for the action text. It builds its buttons
// from InterfaceButtons (kept for the whole run), evaluates their
// conditions, lays the current character's items out on its active slots
// from the scroll position on, highlights the active command, fades, draws
// and hit-tests. Where it stands and when it is shown is the game
// control's; THInterface (interfaceEvth.h) adds the reactions to changes of
// the Interfaces object.
#pragma once

#include <memory>
#include <vector>

#include "baselib/stopwatch.h"
#include "graphicslib/paint_control.h"
#include "graphicslib/picture.h"
#include "ksplayer/ways/polygons.h"
#include "kstables/kesObjRef.h"

class TGActionArea;
class TGCommand;
class TGItem;
class TGPlaceHolder;
class TGScrollButton;
class THButton;
class TManagedObject;

class TGInterface : public TPaintControl, public TKesObjRef {
 public:
  explicit TGInterface(const TObjectHandle& interface);
  ~TGInterface() override;

  // Background, buttons from the last to the first (the first ends on top),
  // each active slot's item right after its slot, then the action text.
  void Paint() override;
  // Re-evaluates every button's condition and the scroll arrows; with
  // refresh the game control finds the object under the mouse anew.
  void UpdateButtons(bool refresh);
  // The arrows and items from the scroll position.
  void UpdateScrollButtons();
  // Follows InterfaceVisible.
  void UpdateVisibility();
  // Writes the starting active command.
  void SelectStandardCommand();
  // Highlights the command's button; with notify also stores it for the
  // current character and the game.
  void SetActiveCommand(const TObjectHandle& command, bool notify);
  void FadeTo(int percent, int ms);
  void UpdateFade();
  // The items to show, in their order (a character's CharacterItems).
  void SetItems(const TObjectList& items);
  // The button or item at a screen point; null when none.
  TManagedObject* HitTest(const TPoint& point);
  bool IsInside(const TPoint& point);
  // The button or item mirroring a data object; null when none.
  TManagedObject* FindObject(const TObjectHandle& object);
  // The slot that shows the item; null when none does.
  TGPlaceHolder* FindPlaceholderOfItem(const TGItem* item);
  // After a load (the items given anew first): visibility, animations,
  // fades and the active command again.
  void Restore();
  void DeleteItems();
  // Every button and item off (the interface left the current character's).
  void Deactivate();

  float GetAlpha() const { return alpha_; }
  int GetActiveSlotCount() const { return activeSlots_; }
  TGCommand* GetHighlightedCommand() const { return highlighted_; }
  const std::vector<THButton*>& GetButtons() const { return buttons_; }
  const std::vector<std::unique_ptr<TGItem>>& GetItems() const { return items_; }
  TGScrollButton* GetScrollUpButton() const { return scrollUp_.get(); }
  TGScrollButton* GetScrollDownButton() const { return scrollDown_.get(); }
  TRect GetBoundingRect() const { return boundingRect_; }
  // The item shown on the k-th active slot (from 0); null when none.
  TGItem* ItemOnSlot(int slot) const;

 protected:
  // Keeps InterfaceItemsScrollPosition within the items (written silently).
  void ClampScrollPosition();

 private:
  // The k of a slot among the active slots; -1 for an inactive one.
  int ActiveSlotIndex(const TGPlaceHolder* slot) const;
  void DrawActionText();

  float alpha_ = 1.0f;
  float fadeStart_ = 1.0f;
  float fadeTarget_ = 1.0f;
  int fadeDuration_ = 0;
  TStopwatch fadeStopwatch_;
  TRect boundingRect_;
  TPolygonList border_;
  TPictureIO background_;
  std::vector<std::unique_ptr<TGActionArea>> actionAreas_;
  std::vector<std::unique_ptr<TGCommand>> commands_;
  std::vector<std::unique_ptr<TGItem>> items_;
  std::unique_ptr<TGScrollButton> scrollUp_;
  std::unique_ptr<TGScrollButton> scrollDown_;
  std::vector<std::unique_ptr<TGPlaceHolder>> placeholders_;
  std::vector<THButton*> buttons_;  // every button in creation order, not owned
  TGCommand* highlighted_ = nullptr;
  int activeSlots_ = 0;
};
