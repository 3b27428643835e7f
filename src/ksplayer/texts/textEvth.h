// THText: the displayed text the game control makes. It watches its active
// text object like every run-time object watches its data object; nothing a
// field write does needs an answer from the text.
#pragma once

#include "datastruct/eventhandler.h"
#include "ksplayer/texts/textGame.h"

class THText : public TGText, public TEventHandlerInterface {
 public:
  // A new text, shown at once: the game control passes, for the current text
  // (a character's line or a free text) the speaker or none, no owner, not
  // in the background, auto-time; for a character's background line the
  // speaker, no owner, background, auto-time; for an object's text no
  // speaker, the object, background, no auto-time.
  THText(const TObjectHandle& active, const TObjectHandle& text, TGCharacter* speaker, const TObjectHandle& owner,
         int alignment, const TObjectHandle& font, const TPoint& position, bool background, bool autoTime);
  // A text of a loaded savegame (auto-time); call Restore next.
  THText(const TObjectHandle& active, const TObjectHandle& text);
  ~THText() override;

  void OnEvent(int key, int fieldId, TKestrovaneObject* linked) override;
};
