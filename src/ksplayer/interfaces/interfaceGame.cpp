// Interfaces: their buttons, the item layout on the slots, scrolling, the
// active command, fading, drawing and hit tests.
#include "ksplayer/interfaces/interfaceGame.h"

#include <algorithm>

#include "datastruct/datagrp.h"
#include "datastruct/kestrovane.h"
#include "graphicslib/rect_ops.h"
#include "kscommon/fontManager.h"
#include "ksplayer/animations/animationGame.h"
#include "ksplayer/characters/characterGame.h"
#include "ksplayer/gameControl.h"
#include "ksplayer/interfaces/buttonGame.h"
#include "ksplayer/interfaces/itemGame.h"
#include "ksplayer/runningGame.h"
#include "ksplayer/scenes/interactionState.h"
#include "kstables/button.h"
#include "kstables/gameXmlNames.h"
#include "kstables/interface.h"

using namespace xmlname;

namespace {

// Returns an empty handle when the interface has no owning project.
TObjectHandle GameObject(const TObjectHandle& interface) {
  TKestrovane* project = interface.GetOwner();
  return project ? project->GetGameObject() : TObjectHandle();
}

// An arrow is usable where it may scroll and its condition holds.
bool ArrowHolds(const TGScrollButton* arrow, bool mayScroll) {
  return mayScroll && TMButton::IsEnabled(arrow->GetHandle());
}

}  // namespace

TGInterface::TGInterface(const TObjectHandle& interface) : TKesObjRef(interface) {
  // Visible is set first, so UpdateVisibility sees a change only when InterfaceVisible is false.
  // There are no buttons yet, so hiding touches none of them; UpdateButtons at the end sets their
  // states.
  SetVisible(true);
  UpdateVisibility();
  // This writes InterfaceActiveCommand before the highlight loop below reads it. It runs in the
  // base constructor, before a THInterface has registered its handler.
  SelectStandardCommand();
  background_.CopyFrom(interface.GetSprite(InterfaceSprite));
  // The view and scroll bounds stay zero until UpdateButtons takes them from the background's
  // size.
  SetViewSize(0, 0);
  ResetScrollBounds(0, 0);
  TVPoint border;
  interface.GetVPoint(InterfaceBorder, border);
  SplitPolygons(border, border_);
  if (!border_.empty()) boundingRect_ = GetPolygonsBounds(border_);

  TObjectList buttons;
  interface.GetLinksSorted(InterfaceButtons, buttons);
  for (const TObjectHandle& object : buttons) {
    std::unique_ptr<THButton> made = CreateButton(object, this);
    // CreateButton returns null for command groups and unknown types, so those entries get no
    // button at all.
    if (!made) continue;
    // buttons_ keeps non-owning pointers in Buttons order. Ownership moves to the typed
    // containers, and the default case takes both kinds of command.
    buttons_.push_back(made.get());
    switch (object.GetInt(ButtonType)) {
      case eButtonPlaceholder:
        placeholders_.emplace_back(static_cast<TGPlaceHolder*>(made.release()));
        break;
      case eButtonScrollUp:
        scrollUp_.reset(static_cast<TGScrollButton*>(made.release()));
        break;
      case eButtonScrollDown:
        scrollDown_.reset(static_cast<TGScrollButton*>(made.release()));
        break;
      case eButtonActionArea:
        actionAreas_.emplace_back(static_cast<TGActionArea*>(made.release()));
        break;
      default:
        commands_.emplace_back(static_cast<TGCommand*>(made.release()));
        break;
    }
  }
  // A second arrow of a kind replaced the first one above; it is drawn and
  // hit no more.
  buttons_.erase(std::remove_if(buttons_.begin(), buttons_.end(),
                                [&](THButton* button) {
                                  auto* arrow = dynamic_cast<TGScrollButton*>(button);
                                  return arrow && arrow != scrollUp_.get() && arrow != scrollDown_.get();
                                }),
                 buttons_.end());
  const TObjectHandle active = interface.GetLink(InterfaceActiveCommand);
  for (const auto& command : commands_) {
    // Only the command named by the link is lit; highlighted_ stays null when no command matches.
    const bool lit = !active.IsNull() && command->GetHandle() == active;
    command->SetHighlighted(lit);
    if (lit) highlighted_ = command.get();
  }
  UpdateButtons(true);
}

TGInterface::~TGInterface() {
  // Nothing of it may stay the object under the mouse.
  if (TInteractionState* interaction = RunningInteraction()) {
    // The interaction state may still point at these buttons or items, so it forgets them before
    // they are destroyed.
    for (THButton* button : buttons_) interaction->ForgetDrawnObject(button);
    for (const auto& item : items_) interaction->ForgetDrawnObject(item.get());
  }
  // The non-owning list is emptied before the owning containers destroy the buttons.
  buttons_.clear();
  scrollUp_.reset();
  scrollDown_.reset();
  actionAreas_.clear();
  commands_.clear();
  placeholders_.clear();
  items_.clear();
  background_.Release();
}

void TGInterface::UpdateVisibility() {
  const bool visible = handle_.GetBool(InterfaceVisible);
  if (visible == IsVisible()) return;
  SetVisible(visible);
  if (visible) {
    UpdateButtons(true);
  } else {
    // A hidden interface switches every button and item off; becoming visible again re-evaluates
    // them in UpdateButtons.
    for (THButton* button : buttons_) button->SetActive(false);
    for (const auto& item : items_) item->SetActive(false);
  }
}

void TGInterface::SelectStandardCommand() {
  // The standard command wins. Otherwise the first command in Buttons order is used, and with
  // neither the active command link is left as it is.
  const TObjectHandle standard = handle_.GetLink(InterfaceStandardCommand);
  if (!standard.IsNull()) {
    handle_.AddLink(InterfaceActiveCommand, standard, true);
    return;
  }
  TObjectList buttons;
  handle_.GetLinksSorted(InterfaceButtons, buttons);
  for (const TObjectHandle& button : buttons)
    if (TTButton(button).IsCommand()) {
      handle_.AddLink(InterfaceActiveCommand, button, true);
      return;
    }
}

void TGInterface::UpdateButtons(bool refresh) {
  // The background's size sets the view, the scroll bounds and boundingRect_.
  background_.EnsureSize();
  const int width = background_.GetWidth(), height = background_.GetHeight();
  SetViewSize(width, height);
  ResetScrollBounds(width, height);
  boundingRect_ = {0, 0, width, height};
  activeSlots_ = 0;
  for (THButton* button : buttons_) {
    // A button whose object is empty is switched off and never counted as a slot.
    if (button->GetHandle().IsEmpty()) {
      button->SetActive(false);
      continue;
    }
    // The arrows are left to UpdateScrollButtons, which also needs the scroll position.
    if (button != scrollUp_.get() && button != scrollDown_.get())
      button->SetActive(TMButton::IsEnabled(button->GetHandle()));
    // activeSlots_ is the number of items shown at once, which UpdateScrollButtons and the slot
    // lookups depend on.
    if (button->GetHandle().GetInt(ButtonType) == eButtonPlaceholder && button->IsActive()) ++activeSlots_;
  }
  // If the highlighted command has just become inactive, the interface's table moves on to the
  // next command.
  if (highlighted_ && !highlighted_->IsActive()) TTInterface(handle_).SelectNextCommand();
  UpdateScrollButtons();
  if (refresh)
    if (TGameControl* control = GetGameControl()) control->RefreshMouseMove();
}

void TGInterface::UpdateScrollButtons() {
  const int position = handle_.GetInt(InterfaceItemsScrollPosition);
  const int count = static_cast<int>(items_.size());
  // For example, position 2 with 3 active slots and 7 items gives last 4: both arrows may be
  // active and items 2 to 4 are shown.
  const int last = position + activeSlots_ - 1;
  if (scrollUp_) scrollUp_->SetActive(ArrowHolds(scrollUp_.get(), position > 0));
  if (scrollDown_) scrollDown_->SetActive(ArrowHolds(scrollDown_.get(), last < count - 1));
  for (int i = 0; i < count; ++i) items_[static_cast<size_t>(i)]->SetActive(position <= i && i <= last);
}

int TGInterface::ActiveSlotIndex(const TGPlaceHolder* slot) const {
  // Counts only active placeholders, in list order. With A active, B inactive and C active, C is
  // slot 1; a slot not found gives -1.
  int index = 0;
  for (const auto& placeholder : placeholders_) {
    if (!placeholder->IsActive()) continue;
    if (placeholder.get() == slot) return index;
    ++index;
  }
  return -1;
}

TGItem* TGInterface::ItemOnSlot(int slot) const {
  // Position 4 and slot 1 give item 5; slot -1, or an index past the items, gives null.
  const int index = handle_.GetInt(InterfaceItemsScrollPosition) + slot;
  return slot >= 0 && index >= 0 && index < static_cast<int>(items_.size()) ? items_[static_cast<size_t>(index)].get()
                                                                             : nullptr;
}

void TGInterface::Paint() {
  if (!IsVisible() || handle_.IsEmpty()) return;
  // The fade is advanced first, so the buttons and items draw with the new alpha.
  UpdateFade();
  SetCurrent();
  background_.Draw(alpha_, -1);
  // Drawing runs in reverse, so the first listed button is drawn last and lies on top. HitTest
  // walks forward and finds that same button first.
  for (auto it = buttons_.rbegin(); it != buttons_.rend(); ++it) {
    THButton* button = *it;
    auto* slot = dynamic_cast<TGPlaceHolder*>(button);
    if (!slot) {
      button->Draw();
      continue;
    }
    // An inactive slot draws neither itself nor any item.
    if (!slot->IsActive()) continue;
    slot->Draw();
    if (TGItem* item = ItemOnSlot(ActiveSlotIndex(slot))) {
      const TRect box = slot->GetBoundingRect();
      // The item is centred on the slot; a box at x 10 with width 40 puts it at x 30.
      item->SetDrawPosition({box.x + box.width / 2, box.y + box.height / 2});
      item->Draw();
    }
  }
  if (handle_.GetBool(InterfaceDrawActionText)) DrawActionText();
}

void TGInterface::DrawActionText() {
  TMasterControl* control = GetMasterControl();
  TFontManager* fonts = control ? control->GetFontManager() : nullptr;
  TInteractionState* interaction = RunningInteraction();
  if (!fonts || !interaction) return;
  fonts->SelectFont(handle_.GetLink(InterfaceActionTextFont));
  const std::string text = interaction->GetActionText();
  const TRect& r = handle_.GetRect(InterfaceActionTextRect);
  TSize size;
  fonts->GetTextSize(text, size);
  // Text is centred horizontally in the rect. For x 100, width 200 and text width 60 it starts at
  // 170.
  fonts->DrawText(text, 0, {r.x + (r.width >> 1) - (size.width >> 1), r.y}, alpha_);
}

TManagedObject* TGInterface::HitTest(const TPoint& point) {
  if (!IsVisible()) return nullptr;
  const TPoint local = ScreenToView(point);
  for (THButton* button : buttons_) {
    if (!button->IsInside(local)) continue;
    // A slot holding an item returns the item; an empty slot returns itself.
    if (auto* slot = dynamic_cast<TGPlaceHolder*>(button))
      if (TGItem* item = ItemOnSlot(ActiveSlotIndex(slot))) return item;
    return button;
  }
  return nullptr;
}

bool TGInterface::IsInside(const TPoint& point) {
  if (!IsVisible()) return false;
  const TPoint offset = GetOffset();
  // The interface's offset is removed, so the point is compared in the same coordinates as
  // boundingRect_ and the border polygons.
  const TPoint local{point.x - offset.x, point.y - offset.y};
  // The border polygons only narrow the rect test; without them the rect alone decides.
  return RectContainsPoint(boundingRect_, local) && (border_.empty() || IsPointInPolygons(local, border_));
}

TManagedObject* TGInterface::FindObject(const TObjectHandle& object) {
  // Buttons are searched before items; only the first match is returned.
  for (THButton* button : buttons_)
    if (button->GetHandle() == object) return button;
  for (const auto& item : items_)
    if (item->GetHandle() == object) return item.get();
  return nullptr;
}

TGPlaceHolder* TGInterface::FindPlaceholderOfItem(const TGItem* item) {
  // This is the reverse of ItemOnSlot; an item scrolled out of view, or not shown, gives null.
  int index = handle_.GetInt(InterfaceItemsScrollPosition);
  const int count = static_cast<int>(items_.size());
  for (const auto& placeholder : placeholders_) {
    if (!placeholder->IsActive()) continue;
    if (index >= 0 && index < count && items_[static_cast<size_t>(index)].get() == item) return placeholder.get();
    ++index;
  }
  return nullptr;
}

void TGInterface::SetItems(const TObjectList& objects) {
  std::vector<std::unique_ptr<TGItem>> items;
  for (const TObjectHandle& object : objects) {
    // Items are matched by object id, so one already shown keeps its TGItem and state.
    auto same = std::find_if(items_.begin(), items_.end(), [&](const std::unique_ptr<TGItem>& item) {
      return item && item->GetHandle().GetObjectId() == object.GetObjectId();
    });
    if (same != items_.end()) {
      items.push_back(std::move(*same));
      continue;
    }
    auto made = std::make_unique<TGItem>(object, true);
    // A new item starts at the interface's current alpha.
    made->StartFade(static_cast<int>(alpha_ * 100), 0);
    items.push_back(std::move(made));
  }
  for (auto& old : items_) {
    // Entries moved into the new list are null; the rest are forgotten by the interaction state,
    // then destroyed.
    if (!old) continue;
    if (TInteractionState* interaction = RunningInteraction()) {
      interaction->ForgetObject(old->GetHandle());
      interaction->ForgetDrawnObject(old.get());
    }
    old.reset();
  }
  items_ = std::move(items);
  // The position is kept within the new items before the arrows and shown items are updated.
  ClampScrollPosition();
  UpdateScrollButtons();
}

void TGInterface::ClampScrollPosition() {
  const int count = static_cast<int>(items_.size());
  const int step = handle_.GetInt(InterfaceScrollStepSize);
  int position = handle_.GetInt(InterfaceItemsScrollPosition);
  // With 5 items and step 3, position 6 becomes 3 and 9 goes 6 then 3. A step of 0 or less leaves
  // a non-empty list's position unchanged.
  if (count == 0) {
    position = 0;
  } else if (step > 0) {
    // Back in whole steps, so the slots show the same kind of page.
    while (position >= count) position -= step;
    position = std::max(position, 0);
  }
  handle_.SetInt(InterfaceItemsScrollPosition, position, kWriteOnChange);
}

void TGInterface::FadeTo(int percent, int ms) {
  // The fade starts from the current alpha, wherever an earlier fade left it.
  fadeStart_ = alpha_;
  fadeTarget_ = static_cast<float>(percent) / 100.0f;
  fadeDuration_ = ms;
  // With 0 ms, UpdateFade sees elapsed ≥ duration and sets the target at once.
  if (ms == 0) UpdateFade();
  fadeStopwatch_.Restart();
}

void TGInterface::UpdateFade() {
  // Once the target is reached, buttons and items are not faded again on every paint.
  if (fadeTarget_ == alpha_) return;
  const int elapsed = fadeStopwatch_.Elapsed();
  // The fade is linear. Start 0, target 1, duration 400 and 100 elapsed give 0.25.
  if (elapsed >= fadeDuration_)
    alpha_ = fadeTarget_;
  else
    alpha_ = fadeStart_ + (fadeTarget_ - fadeStart_) * static_cast<float>(elapsed) / static_cast<float>(fadeDuration_);
  const int percent = static_cast<int>(alpha_ * 100);
  // Every button and item takes the interface's alpha as a percentage, immediately.
  for (THButton* button : buttons_) button->StartFade(percent, 0);
  for (const auto& item : items_) item->StartFade(percent, 0);
}

void TGInterface::SetActiveCommand(const TObjectHandle& command, bool notify) {
  for (const auto& button : commands_) {
    const bool lit = !command.IsNull() && button->GetHandle() == command;
    button->SetHighlighted(lit);
    if (lit) highlighted_ = button.get();
  }
  // Without notify, or with an empty command, only the highlights change.
  if (!notify || command.IsNull()) return;
  TGameControl* control = GetGameControl();
  if (TGCharacter* character = control ? control->GetCurrentCharacter() : nullptr) {
    TObjectHandle owner = character->GetHandle();
    // The command is stored on the current character and on the game object.
    if (!owner.IsNull()) owner.AddLink(CharacterActiveCommand, command, true);
  }
  GameObject(handle_).AddLink(GameActiveCommand, command, true);
}

void TGInterface::Restore() {
  // Visibility is restored first, because it switches buttons and items on or off before their
  // animations are restarted.
  UpdateVisibility();
  for (THButton* button : buttons_) button->RestartAnimation();
  for (const auto& item : items_) item->RestartAnimation();
  for (THButton* button : buttons_) TGAnimation::ReattachAnimations(button);
  // The first fade jumps to the stored visibility; the second fades from there to the destination
  // over its stored time.
  FadeTo(handle_.GetInt(InterfaceVisibility), 0);
  FadeTo(handle_.GetInt(InterfaceDestVisibility), handle_.GetInt(InterfaceTimeToDestVisibility));
  // notify is false, so the loaded character and game links are not written again.
  SetActiveCommand(handle_.GetLink(InterfaceActiveCommand), false);
}

void TGInterface::DeleteItems() {
  // Each item is forgotten by the interaction state before the list destroys it.
  for (auto& item : items_)
    if (TInteractionState* interaction = RunningInteraction()) interaction->ForgetDrawnObject(item.get());
  items_.clear();
}

void TGInterface::Deactivate() {
  for (THButton* button : buttons_) {
    button->SetActive(false);
    // Beyond switching off, all of a button's animations are hidden, not only its own.
    button->HideAllAnimations();
  }
  for (const auto& item : items_) item->SetActive(false);
}
