// The displayed texts the game control owns: one blocking current text
// (GameCurrentText, which also hides the cursor), the background lines of
// speaking characters, and the texts of objects, which their drawn objects
// show. The frame times them; the paint draws them.
#include <algorithm>

#include "graphicslib/paint_control.h"
#include "ksplayer/characters/characterGame.h"
#include "ksplayer/control/gameControlEvth.h"
#include "ksplayer/managedObject.h"
#include "ksplayer/scenes/sceneEvth.h"
#include "ksplayer/texts/textEvth.h"
#include "kstables/gameXmlNames.h"
#include "kstables/isInTable.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"

using namespace xmlname;

namespace {

bool SameText(const THText& shown, const TObjectHandle& text) { return shown.GetTextObject() == text; }

}  // namespace

std::unique_ptr<THText> THGameControl::MakeText(const TObjectHandle& text, TGCharacter* speaker,
                                                const TObjectHandle& owner, int alignment, const TObjectHandle& font,
                                                const TPoint& position, bool background, bool autoTime) {
  if (!game_ || text.IsNull()) return nullptr;
  const TObjectHandle active = game_->CreateActiveObject(eActiveTexts, text);
  if (active.IsNull()) return nullptr;
  return std::make_unique<THText>(active, text, speaker, owner, alignment, font, position, background, autoTime);
}

void THGameControl::SetCurrentTextField(const TObjectHandle& active) {
  if (!game_) return;
  TObjectHandle gameObject = game_->GetGameObject();
  if (active.IsNull())
    gameObject.ClearLink(GameCurrentText, true);
  else
    gameObject.AddLink(GameCurrentText, active, true);
}

// The free text's fourth argument is its font: a speaker's line takes his
// own, and the current and background lines have no owner.
void THGameControl::ShowText(const TObjectHandle& text, TGCharacter* speaker, int alignment,
                             const TObjectHandle& font, const TPoint& position) {
  if (speaker) {
    auto his = std::find_if(characterTexts_.begin(), characterTexts_.end(),
                            [speaker](const auto& shown) { return shown->GetSpeaker() == speaker; });
    if (his != characterTexts_.end()) characterTexts_.erase(his);
  }
  StopCurrentText();
  std::unique_ptr<THText> shown = MakeText(text, speaker, {}, alignment, font, position, false, true);
  // A text with nothing to show (or say) is over before it began.
  if (!shown || !shown->IsActive()) return;
  currentText_ = std::move(shown);
  SetCurrentTextField(currentText_->GetHandle());
}

void THGameControl::ShowBackgroundText(const TObjectHandle& text, TGCharacter* speaker, int alignment,
                                       const TObjectHandle& font, const TPoint& position) {
  if (speaker) {
    // He says one thing at a time; the blocking line wins.
    if (currentText_ && currentText_->IsActive() && currentText_->GetSpeaker() == speaker) return;
    for (const auto& shown : characterTexts_)
      if (shown->GetSpeaker() == speaker) return;
  }
  std::unique_ptr<THText> shown = MakeText(text, speaker, {}, alignment, font, position, true, true);
  // As a waiting one: a text with nothing to show (or say) is over.
  if (shown && shown->IsActive()) characterTexts_.push_back(std::move(shown));
}

TManagedObject* THGameControl::FindTextOwner(const TObjectHandle& owner) {
  if (scene_)
    if (TManagedObject* drawn = scene_->FindObject(owner)) return drawn;
  return FindCharacterAnywhere(owner);
}

void THGameControl::ShowObjectText(const TObjectHandle& text, const TObjectHandle& owner, int alignment,
                                   const TObjectHandle& font, const TPoint& position) {
  RemoveObjectText(owner);
  std::unique_ptr<THText> shown = MakeText(text, nullptr, owner, alignment, font, position, true, false);
  // Only a drawn object shows an object's text, found by the owner its
  // TextOwner holds. One whose owner the field refused (logged) would show
  // nowhere and could not be removed, and a savegame would bring it back as
  // a free line that draws.
  if (!shown || owner.IsNull() || !(shown->GetHandle().GetLink(TextOwner) == owner)) return;
  THText* added = shown.get();
  objectTexts_.push_back(std::move(shown));
  if (TManagedObject* drawn = FindTextOwner(owner)) drawn->SetText(added);
}

void THGameControl::RemoveObjectText(const TObjectHandle& owner) {
  auto found = std::find_if(objectTexts_.begin(), objectTexts_.end(),
                            [&owner](const auto& shown) { return shown->GetHandle().GetLink(TextOwner) == owner; });
  if (found != objectTexts_.end()) objectTexts_.erase(found);
}

void THGameControl::StopText(const TObjectHandle& text) {
  auto found = std::find_if(characterTexts_.begin(), characterTexts_.end(),
                            [&text](const auto& shown) { return SameText(*shown, text); });
  if (found != characterTexts_.end()) characterTexts_.erase(found);
  if (currentText_ && SameText(*currentText_, text)) StopCurrentText();
}

void THGameControl::StopCurrentText() {
  if (!currentText_) return;
  currentText_.reset();
  SetCurrentTextField({});
}

void THGameControl::ClearTexts() {
  characterTexts_.clear();
  objectTexts_.clear();
  StopCurrentText();
}

void THGameControl::LetGoOfReplacedTexts() {
  characterTexts_.clear();
  objectTexts_.clear();
  currentText_.reset();
}

void THGameControl::SkipText() {
  if (!game_) return;
  const TObjectHandle gameObject = game_->GetGameObject();
  if (gameObject.GetBool(GameHideCursor) && !gameObject.GetBool(GameAlwaysAllowSkipText)) return;
  if (!currentText_ || !currentText_->IsActive()) return;
  currentText_->CalculateRestText();
  if (!currentText_->IsActive()) StopCurrentText();
}

void THGameControl::UpdateCurrentText() {
  for (const auto& shown : characterTexts_)
    if (shown->IsActive()) shown->CheckTextTime();
  if (!currentText_ || !currentText_->IsActive()) return;
  currentText_->CheckTextTime();
  if (!currentText_->IsActive()) StopCurrentText();
}

void THGameControl::ReattachCharacterTexts() {
  if (!scene_) return;
  for (const auto& shown : objectTexts_) {
    const TObjectHandle owner = shown->GetHandle().GetLink(TextOwner);
    if (!IsInTable(owner, eObjects)) continue;
    if (TManagedObject* drawn = scene_->FindObject(owner)) {
      drawn->SetText(shown.get());
      return;
    }
  }
}

bool THGameControl::IsTextActive(const TObjectHandle& text) {
  return currentText_ && SameText(*currentText_, text) && currentText_->IsActive();
}

bool THGameControl::NoTextOrDialog() {
  if (currentText_ && currentText_->IsActive()) return false;
  return GetDialog().IsEmpty();
}

bool THGameControl::IsCharacterTalking(const TObjectHandle& character) {
  auto spokenBy = [&character](const THText& shown) {
    return shown.GetSpeaker() && shown.GetSpeaker()->GetHandle() == character;
  };
  if (currentText_ && currentText_->IsActive() && spokenBy(*currentText_)) return true;
  return std::any_of(characterTexts_.begin(), characterTexts_.end(),
                     [&spokenBy](const auto& shown) { return spokenBy(*shown); });
}

bool THGameControl::DrawTexts() {
  std::erase_if(characterTexts_, [](const auto& shown) { return !shown->IsActive(); });
  // Texts stand in scene coordinates: they follow the scene's scroll. What
  // is drawn after them (the dialog, the cursor) stands on the screen again.
  TPaintControl* screen = TPaintControl::GetCurrent();
  if (scene_) scene_->SetCurrent();
  for (const auto& shown : characterTexts_) shown->Draw(1.0f);
  const bool drawn = currentText_ && currentText_->IsActive();
  if (drawn) currentText_->Draw(1.0f);
  if (screen) screen->SetCurrent();
  return drawn;
}

void THGameControl::StoreTextTimes() {
  if (currentText_) currentText_->StoreElapsedTime();
  for (const auto& shown : characterTexts_) shown->StoreElapsedTime();
  for (const auto& shown : objectTexts_) shown->StoreElapsedTime();
}

// A speaker's line names him as its owner too: only an owner that is no
// character makes an object's text, or a character's current line would
// come back as a text no frame times.
void THGameControl::RestoreTexts() {
  if (!game_) return;
  TObjectList saved;
  game_->GetTableObjects(eActiveTexts, &saved, true);
  const TObjectHandle current = game_->GetGameObject().GetLink(GameCurrentText);
  for (const TObjectHandle& active : saved) {
    const TObjectHandle text = active.GetLink(TextSavedObject);
    if (text.IsNull()) continue;
    auto restored = std::make_unique<THText>(active, text);
    restored->Restore();
    const TObjectHandle owner = active.GetLink(TextOwner);
    if (!owner.IsNull() && !IsInTable(owner, eCharacters)) {
      THText* added = restored.get();
      objectTexts_.push_back(std::move(restored));
      if (TManagedObject* drawn = FindTextOwner(owner)) drawn->SetText(added);
    } else if (active == current && !currentText_) {
      currentText_ = std::move(restored);
    } else {
      characterTexts_.push_back(std::move(restored));
    }
  }
}
