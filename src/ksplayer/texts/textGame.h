// TGText: a displayed text. One Texts object shown on screen part by part,
// with its speech, as a character's line (above the speaker's head, following
// him while he walks), as the text of an object, or as a free text at a
// given position. TSText cuts the text into timed parts and plays the
// speech; this class adds the speaker and the owning object, the place of
// the text on screen (kept inside the view, or where the "setTextPosition"
// hook puts it), the lines of the current part and their drawing, the
// script events textStarted and textStopped, hiding while a menu is shown,
// and the elapsed time kept in savegames.
//
// Every text is in the process-wide list of displayed texts from its
// construction to its destruction; the game control owns the texts (its
// current text, the characters' background texts, the objects' texts) and
// deletes them. A drawn object that shows a text (TManagedObject::SetText)
// only refers to it; each side tells the other when it goes away. Only
// THText (textEvth.h), which adds the change handler, is ever made.
#pragma once

#include <string>
#include <vector>

#include "baselib/geometry.h"
#include "datastruct/objecthandle.h"
#include "kstables/sText.h"

class TGCharacter;
class TTextOwner;

class TGText : public TSText {
 public:
  // Deletes the active text object after stopping the text; the owning
  // object hears of it.
  ~TGText() override;
  TGText(const TGText&) = delete;
  TGText& operator=(const TGText&) = delete;

  // Also raises textStopped (while the text is shown), ends the speaker's
  // talk animation and lets go of the speaker and the owning object.
  void StopText() override;
  // Also breaks the new current part into lines; it is placed again at the
  // next draw.
  void CalculateRestText() override;

  // Draws the current part: a speaker's text with the speaker's opacity and
  // only while he is in the shown scene.
  void Draw(float alpha);
  TGCharacter* GetSpeaker() const { return speaker_; }
  // The drawn object that shows the text; a former one is told to let go.
  void SetTextOwner(TTextOwner* owner);
  // An owner going away: forgotten when it is this text's.
  void ForgetTextOwner(TTextOwner* owner);
  TTextOwner* GetTextOwner() const { return textOwner_; }
  bool IsActive() const;
  bool IsHidden() const { return hidden_; }
  const std::vector<std::string>& GetLines() const { return lines_; }
  const std::vector<int>& GetLineWidths() const { return lineWidths_; }

  // Savegames: the elapsed time of the current part before a save (a menu
  // pause left out), and the timer, speaker and lines after a load.
  void StoreElapsedTime();
  void Restore();

  // Around a menu scene: every text is hidden, then shown again with the
  // time in the menu left out of its part.
  static void StopTexts();
  static void ContinueStoppedTexts();
  // After a scene change: the speakers standing in that scene talk again.
  static void RestartTalkAnimations(const TObjectHandle& scene);

  // Every text in construction order.
  static const std::vector<TGText*>& GetDisplayedTexts();

  // The script functions of the events textStarted and textStopped and of
  // the hook "setTextPosition"; an empty name is none.
  static std::string GetStartedHandler();
  static void SetStartedHandler(const std::string& name);
  static std::string GetStoppedHandler();
  static void SetStoppedHandler(const std::string& name);
  static std::string GetTextPositionHook();
  static void SetTextPositionHook(const std::string& name);

 protected:
  // A new text: shown at once, and listed.
  TGText(const TObjectHandle& active, const TObjectHandle& text, TGCharacter* speaker, const TObjectHandle& owner,
         int alignment, const TObjectHandle& font, const TPoint& position, bool background, bool autoTime);
  // A text of a loaded savegame: listed, not started; Restore follows.
  TGText(const TObjectHandle& active, const TObjectHandle& text);

 private:
  void BeginText(TGCharacter* speaker, const TObjectHandle& owner, int alignment, const TObjectHandle& font,
                 const TPoint& position, bool background);
  // The speaker's place in the shown view as a speech balance.
  int GetSpeakerBalance(TGCharacter& speaker) const;
  // The current part with "<br/>" as line breaks, broken by the text's font.
  void LayoutLines();
  // The hook first; then, for a speaker's text, above or beside him.
  void UpdatePosition();
  // True when the script placed the text itself.
  bool AskPositionHook();
  void CallEventHandler(const std::string& handler);
  // Lets go of the owning object, telling it.
  void DetachTextOwner();

  std::vector<std::string> lines_;
  std::vector<int> lineWidths_;
  bool hidden_ = false;
  bool positioned_ = false;
  // Shown and its start told (or saved so): its stop is told too.
  bool started_ = false;
  TGCharacter* speaker_ = nullptr;  // not owned
  TTextOwner* textOwner_ = nullptr;  // not owned
};
