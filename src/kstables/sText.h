// TSText: shows one text part by part. The text's value tags are replaced,
// the text is cut at its pause tags into parts with display times, its
// speech is started and stopped through the sound engine, and the next part
// follows when the time is over or the speech has ended. All state lives in
// the ActiveTexts object, so a savegame keeps it; the run-time text derives
// from this class and overrides StopText and CalculateRestText.
#pragma once

#include <filesystem>
#include <string>

#include "baselib/signalslot.h"
#include "baselib/stopwatch.h"
#include "kstables/kesObjRef.h"

inline constexpr int kSoundKindSpeech = 2;
// Display time of a part per character, in ms.
inline constexpr float kMsPerCharacter = 130.0f;

class TSText : public TKesObjRef {
 public:
  // activeText is the ActiveTexts object holding the state; sound may be
  // null (no speech).
  TSText(const TObjectHandle& activeText, const TObjectHandle& text, TSignalSlot* sound, bool autoTime);
  virtual ~TSText() = default;

  // Shows text with the game's text output mode.
  virtual void StartText(const TObjectHandle& text);
  // mode: 0 text and speech, 1 speech only, 2 text only (others act as 0).
  virtual void StartTextWithOutput(int outputMode, int balance);
  virtual void StopText();
  // Cuts the next part off the remaining text and gives it its time.
  virtual void CalculateRestText();
  // Once per frame: the next part when the current one is due.
  void CheckTextTime();

  TObjectHandle GetTextObject() const { return text_; }
  // Logs the bad tag and stops the text.
  void InvalidTag(const std::string& text);

 protected:
  // Sends a request; true when the engine answered that request.
  bool AskSound(const TSignalMessage& request, TSignalMessage& reply) const;
  // Pause-tag time of the text between "<p" and ">"; false when malformed.
  bool ParsePauseTime(const std::string& tag, int& time) const;
  TObjectHandle GameObject() const;

  std::filesystem::path speechFile_;
  bool noSpeechWarnings_ = false;
  bool autoTime_;
  TStopwatch timer_;
  TObjectHandle text_;
  TSignalSlot* sound_;
};

// Length time of a text part: its characters times 130 ms.
int TextLengthTime(const std::string& part);
