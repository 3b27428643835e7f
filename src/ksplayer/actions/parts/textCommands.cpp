// The text commands: a character's line or a free text, waiting for its end
// or shown in the background; an object's text; skipping the current text;
// the text output mode and the text speed. The game control shows the texts.
#include "baselib/log.h"
#include "datastruct/datagrp.h"
#include "ksplayer/actions/actionCall.h"
#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/actions/parts/mediaCommands.h"
#include "ksplayer/gameControl.h"
#include "kstables/gameXmlNames.h"
#include "kstables/isInTable.h"
#include "kstables/tableIds.h"

using namespace xmlname;

namespace {

// What a text part shows: who says it (or none), its alignment, the font
// of a free text (or none) and where it stands without a speaker.
struct TTextShow {
  TGCharacter* speaker = nullptr;
  int alignment = 0;
  TObjectHandle font;
  TPoint position;
};

// A waiting text is shown once, then the part waits while it is the active
// current text; a background text is shown and the action goes on. A skip
// shows nothing and stops a waiting text already shown.
void ShowTextPart(TActionCall& call, bool waits, const TTextShow& show) {
  TGameControl* control = GetGameControl();
  const TObjectHandle text = call.Link();
  if (call.IsSkipping()) {
    if (waits && call.IsPartStarted()) {
      if (control) control->StopText(text);
      call.SetPartStarted(false);
    }
    return;
  }
  if (!control) return;
  if (!waits) {
    control->ShowBackgroundText(text, show.speaker, show.alignment, show.font, show.position);
    return;
  }
  if (!call.IsPartStarted()) {
    control->ShowText(text, show.speaker, show.alignment, show.font, show.position);
    call.SetPartStarted(true);
  }
  if (control->IsTextActive(text)) {
    call.Wait();
    return;
  }
  call.SetPartStarted(false);
}

void SayText(TActionCall& call) {
  TTextShow show;
  TGameControl* control = GetGameControl();
  if (control && !call.IsSkipping()) show.speaker = control->CharacterOfObject(call.AltLink());
  show.alignment = call.Game().GetInt(GameTextAlignment);
  ShowTextPart(call, call.Int() == 0, show);
}

// The part's object is where the text commands take a free text's font: a
// Fonts object is its font, any other object none (the text then shows
// without a font, as an object text does without the game's object font).
void DisplayText(TActionCall& call) {
  TTextShow show;
  show.alignment = call.Game().GetInt(GameSpeakerTextAlignment);
  const TObjectHandle font = call.AltLink();
  const bool waits = call.AltInt2() == 0;
  // Said when the text is shown, not in each frame a text waits for.
  const bool shows = !call.IsSkipping() && !(waits && call.IsPartStarted());
  if (IsInTable(font, eFonts)) {
    show.font = font;
  } else if (!font.IsNull() && shows) {
    const TObjectHandle action = call.Action().GetDataObject();
    LOG_WARN("The object of the 'Display text' action part of action '%s' (data id: %d) is no font. The text is "
             "shown without a font.",
             action.GetQualifiedName(3).c_str(), action.GetObjectId().GetObjectId());
  }
  show.position = {call.Int(), call.AltInt()};
  ShowTextPart(call, waits, show);
}

// The alignment kinds of the object text's three choices: left, centred,
// right.
constexpr int kObjectTextAlignments[] = {0, 2, 1};

void DisplayObjectText(TActionCall& call) {
  const TObjectHandle action = call.Action().GetDataObject();
  int alignment = 0;
  const int choice = call.AltInt2();
  if (choice >= 0 && choice < 3) {
    alignment = kObjectTextAlignments[choice];
  } else {
    LOG_WARN("Invalid alignment for text in 'Display object text' action part of action '%s' (data id: %d).",
             action.GetQualifiedName(3).c_str(), action.GetObjectId().GetObjectId());
  }
  const TObjectHandle font = call.Game().GetLink(GameObjectFont);
  if (font.IsNull())
    LOG_WARN("No object font set. The text in 'Display object text' action part of action '%s' (data id: %d) will "
             "not be visible.",
             action.GetQualifiedName(3).c_str(), action.GetObjectId().GetObjectId());
  if (TGameControl* control = GetGameControl())
    control->ShowObjectText(call.Link(), call.AltLink(), alignment, font, {call.Int(), call.AltInt()});
}

void RemoveObjectText(TActionCall& call) {
  if (TGameControl* control = GetGameControl()) control->RemoveObjectText(call.Link());
}

void SkipText(TActionCall&) {
  if (TGameControl* control = GetGameControl()) control->SkipText();
}

// 0 text and speech, 1 speech only, 2 text only; other values change nothing.
void SetTextOutput(TActionCall& call) {
  const int mode = call.Int();
  if (mode < 0 || mode > 2) return;
  call.Game().SetInt(GameTextOutput, mode, kWriteNotifyOnChange);
}

void SetTextSpeed(TActionCall& call) {
  const TObjectHandle value = call.Link();
  call.Game().SetInt(GameTextSpeed, value.IsNull() ? call.Int() : ReadValue(value), kWriteNotifyOnChange);
}

}  // namespace

void RegisterTextCommands(TActionCommandGroupRegistrar& group) {
  group.Add(eCmdSayText, &SayText);
  group.Add(eCmdDisplayText, &DisplayText);
  group.Add(eCmdDisplayObjectText, &DisplayObjectText);
  group.Add(eCmdRemoveObjectText, &RemoveObjectText);
  group.Add(eCmdSkipText, &SkipText);
  group.Add(eCmdSetTextOutput, &SetTextOutput);
  group.Add(eCmdSetTextSpeed, &SetTextSpeed);
}
