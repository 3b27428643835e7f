// Test fixture for texts: a new game with its language as the text
// language, helpers to make texts with entries, and a sound engine stand-in
// that answers the text's requests and records them.
#pragma once

#include <string>
#include <vector>

#include "baselib/signalslot.h"
#include "datastruct/datagrp.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"
#include "kstables/text.h"

class TFakeSound : public TSignalSlot {
 public:
  bool disabled = false;
  bool playing = true;
  int speechVolume = 80;
  std::vector<TSignalMessage> received;

  void OnSignal(const TSignalMessage& message, TSignalMessage& reply) override {
    received.push_back(message);
    reply.code = message.code;
    if (message.code == 4099) reply.value1 = disabled ? 1 : 0;
    if (message.code == 4096) reply.value1 = playing ? 1 : 0;
    if (message.code == 4101) reply.value1 = speechVolume;
  }
  int Count(int code) const {
    int count = 0;
    for (const TSignalMessage& message : received) count += message.code == code;
    return count;
  }
};

class TTextProject {
 public:
  TTextProject() {
    TObjectList languages;
    project.GetGameObject().GetLinks(xmlname::GameLanguages, 0, languages);
    language = languages.at(0);
    SetTextLanguage(language);
    // The speech language is process-wide and cannot go back to -1 (follow
    // the text language); once a test chose one, the next fixture points it
    // at its own language so speech still comes from the text's entry.
    if (GetSpeechLanguageId() != -1) SetSpeechLanguage(language);
  }

  TObjectHandle NewLanguage() {
    return project.CreateObject(eLanguages, project.GetGameObject(), xmlname::GameLanguages);
  }
  // A text with one entry per (language, text, speech) given.
  TObjectHandle NewText(const std::vector<TTextEntry>& entries) {
    TObjectHandle text = project.CreateObject(eTexts, TObjectHandle(), -1);
    text.SetVText(xmlname::TextTextLanguages, entries, kWriteOnChange);
    return text;
  }
  TObjectHandle NewText(const std::string& shown, const std::string& speech = std::string()) {
    TTextEntry entry;
    entry.text = TUtf8String(shown);
    entry.path = TUtf8String(speech);
    entry.language = LanguageId();
    return NewText(std::vector<TTextEntry>{entry});
  }
  TObjectHandle NewValue(const std::string& name, int number, const std::string& text) {
    TObjectHandle value = project.CreateObject(eValues, TObjectHandle(), -1);
    value.SetName(TUtf8String(name));
    value.SetInt(xmlname::ValueInt, number, kWriteOnChange);
    value.SetString(xmlname::ValueString, text, kWriteOnChange);
    return value;
  }
  int LanguageId() const { return language.GetObjectId().GetObjectId(); }

  TKestrovaneGame project;
  TObjectHandle language;
};
