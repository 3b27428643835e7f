// Displayed texts: starting a text with its speaker or owner, breaking and
// placing its current part, drawing it, the script events and the position
// hook, menu pauses and savegames, and the list of every displayed text.
#include "ksplayer/texts/textGame.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "baselib/stopwatch.h"
#include "datastruct/datagrp.h"
#include "datastruct/eventhandler.h"
#include "datastruct/kestrovane.h"
#include "graphicslib/paint_control.h"
#include "kscommon/fontManager.h"
#include "kscommon/scripting/argValue.h"
#include "kscommon/scripting/scriptServices.h"
#include "ksplayer/gameControl.h"
#include "ksplayer/menuPause.h"
#include "ksplayer/runningGame.h"
#include "ksplayer/texts/textEvth.h"
#include "ksplayer/texts/textOwner.h"
#include "ksplayer/texts/textPlacement.h"
#include "ksplayer/texts/textSpeaker.h"
#include "kstables/gameXmlNames.h"
#include "kstables/isInTable.h"
#include "kstables/tableIds.h"
#include "mmedialib/soundInterface.h"

using namespace xmlname;

namespace {

// Handler names shared by every text. An empty name means none is set: CallEventHandler then
// returns at once, and AskPositionHook answers false.
std::string startedHandler;
std::string stoppedHandler;
std::string positionHook;

// A function-local static list of texts it does not own. Each text adds itself, in BeginText or in
// the savegame constructor, and removes itself in the destructor.
std::vector<TGText*>& DisplayedTexts() {
  static std::vector<TGText*> texts;
  return texts;
}

TObjectHandle GameObjectOf(const TObjectHandle& object) {
  TKestrovane* project = object.GetOwner();
  return project ? project->GetGameObject() : TObjectHandle();
}

// Splits at each "<br/>" in turn and appends the text after the last tag; "a<br/>b" becomes
// "a\nb".
std::string WithLineBreaks(const std::string& text) {
  static constexpr std::string_view kBreakTag = "<br/>";
  std::string broken;
  broken.reserve(text.size());
  size_t start = 0;
  for (size_t at = text.find(kBreakTag); at != std::string::npos; at = text.find(kBreakTag, start)) {
    broken.append(text, start, at - start).push_back('\n');
    start = at + kBreakTag.size();
  }
  return broken.append(text, start);
}

}  // namespace

TGText::TGText(const TObjectHandle& active, const TObjectHandle& text, TGCharacter* speaker,
               const TObjectHandle& owner, int alignment, const TObjectHandle& font, const TPoint& position,
               bool background, bool autoTime)
    : TSText(active, text, RunningSoundEngine(), autoTime) {
  BeginText(speaker, owner, alignment, font, position, background);
}

// This constructor registers the text but skips BeginText: Restore must follow to rebuild the
// speaker, the timer and the lines from the saved fields.
TGText::TGText(const TObjectHandle& active, const TObjectHandle& text)
    : TSText(active, text, RunningSoundEngine(), true) {
  DisplayedTexts().push_back(this);
}

TGText::~TGText() {
  std::vector<TGText*>& texts = DisplayedTexts();
  // The text leaves the list first, so the loops over DisplayedTexts never reach a text that is
  // being destroyed. The qualified StopText call runs this class's version.
  texts.erase(std::remove(texts.begin(), texts.end(), this), texts.end());
  DetachTextOwner();
  TGText::StopText();
  handle_.Delete();
}

void TGText::BeginText(TGCharacter* speaker, const TObjectHandle& owner, int alignment, const TObjectHandle& font,
                       const TPoint& position, bool background) {
  handle_.SetName(text_.GetName());
  const TObjectHandle game = GameObjectOf(handle_);
  int balance = 0;
  if (speaker) {
    // A speaker's text takes the speaker's font and gets its position later from UpdatePosition.
    // Any other text takes the given font and position now.
    handle_.AddLink(TextFont, SpeakerObject(*speaker).GetLink(CharacterFont), true);
    balance = GetSpeakerBalance(*speaker);
  } else {
    handle_.AddLink(TextFont, font, true);
    handle_.SetPoint(TextPosition, position, kWriteNotifyOnChange);
  }
  // Objects (not characters) that own a text have an output mode of their own.
  const bool objectText = !owner.IsNull() && !IsInTable(owner, eCharacters);
  StartTextWithOutput(game.GetInt(objectText ? GameObjectTextOutput : GameTextOutput), balance);

  hidden_ = false;
  handle_.SetBool(TextBackground, background, kWriteNotifyOnChange);
  handle_.SetInt(TextAlignment, alignment, kWriteNotifyOnChange);
  speaker_ = speaker;
  const TObjectHandle textOwner = speaker ? SpeakerObject(*speaker) : owner;
  if (textOwner.IsNull())
    handle_.ClearLink(TextOwner, true);
  else
    handle_.AddLink(TextOwner, textOwner, true);

  // Only a text that is active once it has started raises the start event. started_ records this,
  // so that StopText raises a stop event only after a start event.
  if (IsActive()) {
    started_ = true;
    CallEventHandler(startedHandler);
    // A background line lets its speaker walk on.
    if (speaker_ && !(background && IsSpeakerWalking(*speaker_))) {
      StopWalkingToTalk(*speaker_);
      StartTalking(*speaker_);
    }
  }
  // Appended last, and for inactive texts as well, so the pause and scene loops see every text.
  DisplayedTexts().push_back(this);
}

bool TGText::IsActive() const { return handle_.GetBool(TextActive); }

void TGText::CallEventHandler(const std::string& handler) {
  if (handler.empty()) return;
  // Copies: the script may register other handlers while it runs.
  const TObjectHandle active = handle_;
  const std::string name = handler;
  LuaCallEventHandler(name, &active);
}

void TGText::StopText() {
  // Only a text that was shown has a stop to tell: one over before it
  // started (nothing to show) raised no start either.
  if (IsActive() && started_) CallEventHandler(stoppedHandler);
  started_ = false;
  TSText::StopText();
  if (speaker_) {
    EndTalking(*speaker_);
    handle_.ClearLink(TextOwner, true);
    speaker_ = nullptr;
  }
  DetachTextOwner();
}

void TGText::CalculateRestText() {
  TSText::CalculateRestText();
  // Cleared so that the next Draw of a speaker's text places the new part. An empty part leaves no
  // lines at all.
  positioned_ = false;
  if (handle_.GetStringRef(TextCurrentText).HasText())
    LayoutLines();
  else
    lines_.clear(), lineWidths_.clear();
}

void TGText::SetTextOwner(TTextOwner* owner) {
  // Passing the current owner again does nothing, so that owner is never told to remove a text it
  // still shows.
  if (owner == textOwner_) return;
  // One object shows a text at a time: the former one must not keep
  // drawing a text that no longer tells it when it goes.
  DetachTextOwner();
  textOwner_ = owner;
}

// Drops the owner without calling RemoveText, for an owner that lets go of the text itself. A null
// or different owner changes nothing.
void TGText::ForgetTextOwner(TTextOwner* owner) {
  if (owner && owner == textOwner_) textOwner_ = nullptr;
}

void TGText::DetachTextOwner() {
  TTextOwner* owner = textOwner_;
  // Cleared before the call, so a RemoveText that calls back into this text finds no owner and
  // nothing recurses.
  textOwner_ = nullptr;
  if (owner) owner->RemoveText(this);
}

// lineWidths_ gets one width per entry of lines_, in the same order. Without a font manager both
// stay empty.
void TGText::LayoutLines() {
  lines_.clear();
  lineWidths_.clear();
  TFontManager* fonts = RunningFonts();
  if (!fonts) return;
  fonts->SelectFont(handle_.GetLink(TextFont));
  fonts->BreakText(WithLineBreaks(handle_.GetString(TextCurrentText)), lines_);
  for (const std::string& line : lines_) {
    TSize size;
    fonts->GetTextSize(line, size);
    lineWidths_.push_back(size.width);
  }
}

int TGText::GetSpeakerBalance(TGCharacter& speaker) const {
  const TPaintControl* view = RunningSceneView();
  // Without a scene view the balance is 0.
  if (!view) return 0;
  return SpeakerBalance(SpeakerPosition(speaker).x, view->GetScrollPosition().x, view->GetViewSize().width,
                        GameObjectOf(handle_).GetInt(SpeakerSoundPanFactor));
}

bool TGText::AskPositionHook() {
  if (positionHook.empty()) return false;
  std::vector<TArgValue> arguments(1);
  arguments[0].SetLink(handle_);
  std::vector<TArgValue> results(1);
  results[0].SetKind(kArgBool);
  const std::string name = positionHook;
  // True only when a hook is set, the call succeeds and the hook answers true, meaning it placed
  // the text itself.
  return LuaExecuteFunction(name, arguments, results) && results[0].GetBool();
}

void TGText::UpdatePosition() {
  if (AskPositionHook()) return;
  TGameControl* control = GetGameControl();
  TFontManager* fonts = RunningFonts();
  // A text without a speaker stops here and keeps the position BeginText gave it. positioned_ is
  // set only once placing really happens.
  if (!speaker_ || !control || !fonts) return;
  positioned_ = true;
  const TRect speakerRect = SpeakerDrawRect(*speaker_);
  TSize block;
  fonts->SelectFont(handle_.GetLink(TextFont));
  fonts->GetTextExtent(lines_, block);

  // A line said in passing may stand anywhere in the scene; the others stay
  // in view.
  TRect area;
  if (const TPaintControl* view = RunningSceneView()) {
    if (handle_.GetBool(TextBackground)) {
      area = view->GetScrollBounds();
    } else {
      const TPoint scroll = view->GetScrollPosition();
      const TSize size = view->GetViewSize();
      area = {scroll.x, scroll.y, size.width, size.height};
    }
  } else {
    // Without a scene view the area is the game size.
    control->GetGameSize(area.width, area.height);
  }
  handle_.SetPoint(TextPosition, PlaceTextAboveSpeaker(speakerRect, block, area), kWriteNotifyOnChange);
}

void TGText::Draw(float alpha) {
  // hidden_ is set during a menu pause by StopTexts.
  if (hidden_) return;
  TFontManager* fonts = RunningFonts();
  if (!fonts || !handle_.GetStringRef(TextCurrentText).HasText()) return;
  if (!speaker_) {
    UpdatePosition();
  } else {
    // The text of a speaker in another scene runs on unseen.
    const TObjectHandle game = GameObjectOf(handle_);
    // A speaker's text in another scene is not drawn, but its timer keeps running.
    if (!(SpeakerObject(*speaker_).GetLink(CharacterScene) == game.GetLink(GameCurrentScene))) return;
    if (IsSpeakerWalking(*speaker_) || !positioned_) UpdatePosition();
    if (!speaker_) return;  // the hook stopped the text
    // The alpha passed in is replaced by the speaker's own alpha.
    alpha = SpeakerAlpha(*speaker_);
  }
  // Checked again because the hook may have changed or stopped the text.
  if (!handle_.GetStringRef(TextCurrentText).HasText()) return;
  fonts->SelectFont(handle_.GetLink(TextFont));
  fonts->DrawLines(lines_, lineWidths_, handle_.GetInt(TextAlignment), handle_.GetPoint(TextPosition), alpha);
}

void TGText::StoreElapsedTime() {
  int64_t elapsed = timer_.Elapsed();
  // While hidden, the current pause is subtracted, so the saved time leaves it out. The clamp
  // keeps the 64-bit difference within the int32 field.
  if (hidden_) elapsed -= TextPauseStopwatch().Elapsed();
  handle_.SetInt(TextTimeElapsed, static_cast<int32_t>(std::clamp<int64_t>(elapsed, INT32_MIN, INT32_MAX)),
                 kWriteNotifyOnChange);
}

void TGText::Restore() {
  hidden_ = false;
  positioned_ = false;
  timer_.Restart();
  // A damaged savegame may hold any time; INT_MIN has no negation.
  timer_.Shift(-std::max(handle_.GetInt(TextTimeElapsed), -INT32_MAX));
  const TObjectHandle owner = handle_.GetLink(TextOwner);
  TGameControl* control = GetGameControl();
  // A speaker is recovered only for an owner in the character table; any other owner leaves
  // speaker_ null.
  speaker_ = control && IsInTable(owner, eCharacters) ? control->CharacterOfObject(owner) : nullptr;
  // An active restored text counts as started, so its stop still raises the stop event.
  started_ = IsActive();
  LayoutLines();
}

void TGText::StopTexts() {
  // All texts share one pause stopwatch; ContinueStoppedTexts reads its time.
  for (TGText* text : DisplayedTexts()) text->hidden_ = true;
  TextPauseStopwatch().Restart();
}

void TGText::ContinueStoppedTexts() {
  const int pause = TextPauseStopwatch().Elapsed();
  for (TGText* text : DisplayedTexts()) {
    if (!text->hidden_) continue;
    if (text->speaker_ && !IsSpeakerWalking(*text->speaker_)) StartTalking(*text->speaker_);
    text->hidden_ = false;
    // Each timer is shifted by the pause length so the pause does not count towards the text's
    // time. Talk animations restart only for speakers who are not walking.
    text->timer_.Shift(pause);
  }
}

void TGText::RestartTalkAnimations(const TObjectHandle& scene) {
  for (TGText* text : DisplayedTexts()) {
    TGCharacter* speaker = text->speaker_;
    // Only speakers in the given scene who are not walking start talking again.
    if (speaker && !IsSpeakerWalking(*speaker) && SpeakerObject(*speaker).GetLink(CharacterScene) == scene)
      StartTalking(*speaker);
  }
}

const std::vector<TGText*>& TGText::GetDisplayedTexts() { return DisplayedTexts(); }

std::string TGText::GetStartedHandler() { return startedHandler; }
void TGText::SetStartedHandler(const std::string& name) { startedHandler = name; }
std::string TGText::GetStoppedHandler() { return stoppedHandler; }
void TGText::SetStoppedHandler(const std::string& name) { stoppedHandler = name; }
std::string TGText::GetTextPositionHook() { return positionHook; }
void TGText::SetTextPositionHook(const std::string& name) { positionHook = name; }

// --- the event handling form --------------------------------------------

THText::THText(const TObjectHandle& active, const TObjectHandle& text, TGCharacter* speaker,
               const TObjectHandle& owner, int alignment, const TObjectHandle& font, const TPoint& position,
               bool background, bool autoTime)
    : TGText(active, text, speaker, owner, alignment, font, position, background, autoTime) {
  // The handler is registered in both constructors and removed in the destructor.
  handle_.AddEventHandler(this, kEventFieldChanged);
}

THText::THText(const TObjectHandle& active, const TObjectHandle& text) : TGText(active, text) {
  handle_.AddEventHandler(this, kEventFieldChanged);
}

THText::~THText() { handle_.RemoveEventHandler(this); }

void THText::OnEvent(int, int, TKestrovaneObject*) {}
