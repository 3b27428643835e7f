// Feeds arbitrary game text through value-tag replacement and the pause-tag
// cutting of a shown text, part after part.
#include <cstddef>
#include <cstdint>
#include <string>

#include "quiet_log.h"
#include "datastruct/datagrp.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/sText.h"
#include "kstables/tableIds.h"
#include "kstables/text.h"

// Each input takes two paths: tag replacement over a copy of it, then pause cutting of the
// original as the remaining text of a fresh active text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SilenceLogOnce();
  static TKestrovaneGame project;
  // The value named V is made once per process, so every input sees the same single value in the
  // static project.
  static TObjectHandle value = [] {
    TObjectHandle made = project.CreateObject(eValues, TObjectHandle(), -1);
    made.SetName(TUtf8String("V"));
    made.SetString(xmlname::ValueString, "<vs=V><p1>", kWriteOnChange);
    return made;
  }();
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::string replaced = input;
  ReplaceValueTags(replaced, project);
  // A new active text per input, deleted at the end so the static project does not grow across
  // runs.
  TObjectHandle active = project.CreateObject(eActiveTexts, TObjectHandle(), -1);
  active.SetString(xmlname::TextRemainingText, input, kWriteOnChange);
  active.SetBool(xmlname::TextActive, true, kWriteOnChange);
  TSText shown(active, TObjectHandle(), nullptr, true);
  // The cap of 64 parts ends the loop even when the text stays active.
  for (int part = 0; part < 64 && active.GetBool(xmlname::TextActive); ++part) shown.CalculateRestText();
  project.DeleteObject(active);
  return 0;
}
