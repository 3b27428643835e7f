// Reader of the small table-constructor texts that values such as sprites use
// as their text form ("{path='a',position={x=1,y=2},pause=-1}"). It reads
// literals only and never runs anything: names stand for themselves and the
// caller decides what a name means.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct TTableTextField;

struct TTableTextValue {
  enum Kind { kNil, kBoolean, kNumber, kString, kName, kTable };
  Kind kind = kNil;
  bool boolean = false;
  double number = 0;
  std::string text;  // contents of a string, or the name
  // Fields with a name or string key, in text order; positional entries are
  // skipped since no reader of these texts uses them.
  std::vector<TTableTextField> fields;

  // The field of that key (the last one when it repeats), or null.
  const TTableTextValue* Find(std::string_view key) const;
};

struct TTableTextField {
  std::string key;
  TTableTextValue value;
};

// Reads one table constructor, optionally preceded by "return" and followed
// by ";". Inside quoted strings only \\, \' and \" are escapes; every other
// backslash stays as it is, since the texts hold Windows-style paths.
// Answers false on anything else, leaving out untouched.
bool ParseTableText(std::string_view text, TTableTextValue* out);
