// Part-by-part display of a text: pause tags, display times and speech.
#include "kstables/sText.h"

#include <climits>
#include <cmath>

#include "baselib/log.h"
#include "baselib/signalslot.h"
#include "datastruct/datagrp.h"
#include "datastruct/kestrovane.h"
#include "kstables/gameXmlNames.h"
#include "kstables/text.h"

using namespace xmlname;

namespace {

// The size check comes first, so the subtraction cannot wrap when the text is shorter than the
// suffix.
bool EndsWith(const std::string& text, const char* suffix) {
  const std::string_view end(suffix);
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Digits only, value * factor within int; anything else is no number.
bool ParseScaledNumber(const std::string& digits, int factor, int& value) {
  if (digits.empty()) return false;
  // The running value is a long long and is checked against INT_MAX after every digit, so number *
  // 10 never overflows; for example "3000000" with factor 1000 stops at 3e9 and fails.
  long long number = 0;
  for (char c : digits) {
    // Signs, spaces and decimal points all fail, so "1.5" or "-2" is no number.
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
    if (number * factor > INT_MAX) return false;
  }
  // For example, "2" with factor 1000 gives 2000.
  value = static_cast<int>(number * factor);
  return true;
}

// The text speed stretches or shortens a time; a result beyond int waits
// as long as an int can say instead of wrapping.
int ApplyTextSpeed(int time, int speed) {
  // Speed 100 is the normal speed; zero or a negative speed leaves the time as it is, which also
  // avoids dividing by zero.
  if (speed == 100 || speed <= 0) return time;
  // For example, time 1300 at speed 200 gives 650 and at speed 50 gives 2600; any fraction is cut
  // toward zero.
  const double scaled = std::trunc(100.0 / speed * time);
  if (scaled >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (scaled <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(scaled);
}

}  // namespace

int TextLengthTime(const std::string& part) {
  // Ten characters give 1300 ms; the float is clamped before the conversion because a float beyond
  // int has no defined int value.
  const float time = static_cast<float>(Utf8Length(part)) * kMsPerCharacter;
  return time >= static_cast<float>(INT_MAX) ? INT_MAX : static_cast<int>(time);
}

TSText::TSText(const TObjectHandle& activeText, const TObjectHandle& text, TSignalSlot* sound, bool autoTime)
    : TKesObjRef(activeText), autoTime_(autoTime), text_(text), sound_(sound) {}

TObjectHandle TSText::GameObject() const {
  TKestrovane* project = handle_.GetOwner();
  return project ? project->GetGameObject() : TObjectHandle();
}

// The reply is reset first so that a value from an earlier ask is never read; a reply counts only
// when it carries the request's code back.
bool TSText::AskSound(const TSignalMessage& request, TSignalMessage& reply) const {
  if (!sound_) return false;
  reply = TSignalMessage();
  sound_->OnSignal(request, reply);
  return reply.code == request.code;
}

void TSText::StartText(const TObjectHandle& text) {
  text_ = text;
  // text_ is replaced before the start, so StartTextWithOutput reads the new text while StopText
  // stops the old text's speech.
  StartTextWithOutput(GameObject().GetInt(GameTextOutput), 0);
}

void TSText::StartTextWithOutput(int outputMode, int balance) {
  // This must run before GetTextAndSpeech overwrites speechFile_, because StopText stops the
  // previous speech by its file.
  StopText();
  if (handle_.IsNull()) return;
  handle_.SetBool(TextActive, true, kWriteNotifyOnChange);

  std::string text;
  TTText(text_).GetTextAndSpeech(text, speechFile_);

  bool disabled = false;
  TSignalMessage reply;
  // Without a sound engine, or without an answer from it, sound counts as enabled.
  if (AskSound(TSignalMessage(kSignalSoundIsDisabled), reply)) disabled = reply.value1 != 0;

  // Speech only: no text is shown and the time is -1, so the timer never moves on; the text
  // advances only when CheckTextTime sees that the speech has ended.
  if (outputMode == 1 && !disabled) {
    handle_.SetString(TextRemainingText, std::string(), kWriteNotifyOnChange);
    handle_.SetString(TextCurrentText, std::string(), kWriteNotifyOnChange);
    handle_.SetBool(TextWaitForAudio, true, kWriteNotifyOnChange);
    handle_.SetInt(TextTimeToWait, -1, kWriteNotifyOnChange);
  } else {
    // Mode 1 gets here only when sound is disabled; dropping the speech file also silences the
    // pause-tag warnings.
    if (outputMode == 1 || outputMode == 2 || disabled) {
      speechFile_.clear();
      noSpeechWarnings_ = true;
    }
    TKestrovane* project = handle_.GetOwner();
    if (project && !ReplaceValueTags(text, *project)) InvalidTag(text);
    handle_.SetString(TextRemainingText, text, kWriteNotifyOnChange);
    CalculateRestText();
  }

  if (!speechFile_.empty() && sound_) {
    // Speech starts only when the engine reports a speech volume, and it plays at that volume with
    // the given balance.
    if (AskSound(TSignalMessage(kSignalSoundSpeechVolume), reply)) {
      TSignalMessage start(kSignalSoundStart, reply.value1, balance, 0, kSoundKindSpeech);
      start.file = speechFile_;
      TSignalMessage ignored;
      sound_->OnSignal(start, ignored);
    }
  }
}

void TSText::StopText() {
  if (!speechFile_.empty()) {
    if (sound_) {
      TSignalMessage stop(kSignalSoundStopByFile);
      stop.file = speechFile_;
      TSignalMessage ignored;
      sound_->OnSignal(stop, ignored);
    }
    speechFile_.clear();
  }
  // This is reset so that the next text warns again about pause tags that have no speech.
  noSpeechWarnings_ = false;
  handle_.SetString(TextRemainingText, std::string(), kWriteNotifyOnChange);
  handle_.SetString(TextCurrentText, std::string(), kWriteNotifyOnChange);
  handle_.SetInt(TextTimeToWait, 0, kWriteNotifyOnChange);
  handle_.SetBool(TextWaitForAudio, false, kWriteNotifyOnChange);
  handle_.SetBool(TextActive, false, kWriteNotifyOnChange);
}

void TSText::InvalidTag(const std::string& text) {
  LOG_WARN("Invalid tag in text: '%s'", text.c_str());
  StopText();
}

// A number of seconds, or of milliseconds with "ms"; "s" may follow the
// seconds. An empty number or one beyond int is no time.
bool TSText::ParsePauseTime(const std::string& tag, int& time) const {
  // "ms" is tested before "s" because "500ms" also ends in "s"; "500ms" gives 500, "2s" and "2"
  // give 2000, and a lone "s" is empty and fails.
  if (EndsWith(tag, "ms")) return ParseScaledNumber(tag.substr(0, tag.size() - 2), 1, time);
  if (EndsWith(tag, "s")) return ParseScaledNumber(tag.substr(0, tag.size() - 1), 1000, time);
  return ParseScaledNumber(tag, 1000, time);
}

void TSText::CalculateRestText() {
  // The unchanged text is kept for InvalidTag's message, since rest is cut below.
  const std::string stored = handle_.GetString(TextRemainingText);
  std::string rest = stored;
  std::string part = handle_.GetString(TextCurrentText);
  int time = handle_.GetInt(TextTimeToWait);
  bool scaled = false;
  bool waitForAudio = false;
  handle_.SetBool(TextWaitForAudio, false, kWriteNotifyOnChange);

  const size_t pos = rest.find("<p");
  // With no pause tag, the whole rest is the last part; -1 waits with no time unless autoTime
  // gives it a length time, or makes it wait for a non-empty part's speech.
  if (pos == std::string::npos) {
    part = rest;
    rest.clear();
    time = -1;
    if (autoTime_) {
      if (speechFile_.empty()) {
        time = TextLengthTime(part);
        scaled = true;
      } else if (!part.empty()) {
        waitForAudio = true;
      }
    }
  } else {
    part = rest.substr(0, pos);
    const size_t close = rest.find('>', pos + 2);
    if (close == std::string::npos) {
      InvalidTag(stored);
    } else {
      // For example, "Hello<p2>World" gives part "Hello", tag "2", a time of 2000 and a rest of
      // "World".
      const std::string tag = rest.substr(pos + 2, close - pos - 2);
      if (tag == "t") {
        time = TextLengthTime(part);
        scaled = true;
      } else if (tag.empty()) {
        time = -1;
      } else if (tag[0] == 'a') {
        time = -1;
        if (!speechFile_.empty()) {
          waitForAudio = true;
        } else {
          if (!noSpeechWarnings_)
            LOG_WARN("text of '%s' (id: %d) has a <pa> pause tag but no speech file.",
                     text_.GetParent().GetQualifiedName(3).c_str(), text_.GetObjectId().GetObjectId());
          if (tag.size() == 1) {
            time = TextLengthTime(part);
          } else if (ParsePauseTime(tag.substr(1), time)) {
            scaled = true;
          } else {
            InvalidTag(stored);
          }
        }
      } else if (ParsePauseTime(tag, time)) {
        scaled = true;
      } else {
        InvalidTag(stored);
      }
      if (!rest.empty()) rest = rest.substr(close + 1);
    }
  }
  if (waitForAudio) handle_.SetBool(TextWaitForAudio, true, kWriteNotifyOnChange);

  // The timer restarts for each part, so TextTimeToWait counts from the moment the part appears.
  timer_.Restart();
  if (scaled) time = ApplyTextSpeed(time, GameObject().GetInt(GameTextSpeed));
  handle_.SetString(TextRemainingText, rest, kWriteNotifyOnChange);
  handle_.SetString(TextCurrentText, part, kWriteNotifyOnChange);
  handle_.SetInt(TextTimeToWait, time, kWriteNotifyOnChange);
  // Nothing left to show and no speech to wait for ends the text; for example, "Hi<p1>" stops
  // after its second part, which is empty.
  if (part.empty() && rest.empty() && !waitForAudio) StopText();
}

void TSText::CheckTextTime() {
  const int wait = handle_.GetInt(TextTimeToWait);
  // A time of -1 skips the timer check.
  if (wait >= 0 && timer_.Elapsed() >= wait) {
    CalculateRestText();
    return;
  }
  if (!handle_.GetBool(TextWaitForAudio) || !sound_) return;
  TSignalMessage request(kSignalSoundIsPlayingByFile);
  request.file = speechFile_;
  TSignalMessage reply;
  // A sound engine that does not answer keeps the text waiting; a value1 of 0 from it moves on to
  // the next part.
  if (AskSound(request, reply) && reply.value1 == 0) CalculateRestText();
}
