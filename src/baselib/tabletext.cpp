// A recursive-descent reader of table-constructor literals. Nesting is
// bounded so a hostile text cannot exhaust the stack.
#include "baselib/tabletext.h"

#include <cctype>
#include <charconv>
#include <cstdlib>

namespace {

// The outer table is depth 0 and each nested "{" adds one; a table deeper than 32 fails the whole
// text.
constexpr int kMaxDepth = 32;

class TTableTextReader {
 public:
  explicit TTableTextReader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  // Accepts an optional "return", one table, an optional ";", then only spaces and comments; any
  // other trailing text fails.
  bool ReadDocument(TTableTextValue* out) {
    SkipSpace();
    // PeekWord needs a word boundary, so "returned{...}" is not taken as the keyword and fails at
    // ReadTable.
    if (PeekWord("return")) {
      p_ += 6;
      SkipSpace();
    }
    if (!ReadTable(out, 0)) return false;
    SkipSpace();
    if (p_ < end_ && *p_ == ';') ++p_;
    SkipSpace();
    return p_ == end_;
  }

 private:
  static bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
  static bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

  // Loops because a comment may be followed by more space and more comments; only "--" line
  // comments are recognised.
  void SkipSpace() {
    for (;;) {
      while (p_ < end_ && std::isspace(static_cast<unsigned char>(*p_))) ++p_;
      if (end_ - p_ >= 2 && p_[0] == '-' && p_[1] == '-') {  // line comment
        while (p_ < end_ && *p_ != '\n') ++p_;
        continue;
      }
      return;
    }
  }

  bool PeekWord(std::string_view word) const {
    if (static_cast<size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) return false;
    return p_ + word.size() == end_ || !IsNameChar(p_[word.size()]);
  }

  // Skips space first, so callers need not.
  bool Accept(char c) {
    SkipSpace();
    if (p_ < end_ && *p_ == c) {
      ++p_;
      return true;
    }
    return false;
  }

  std::string ReadName() {
    const char* start = p_;
    while (p_ < end_ && IsNameChar(*p_)) ++p_;
    return std::string(start, p_);
  }

  // Entered with p_ on the opening quote, which also closes the string. Example: 'C:\dir\it\'s'
  // gives C:\dir\it's. A newline or the end of text before the closing quote fails.
  bool ReadString(std::string* out) {
    const char quote = *p_++;
    out->clear();
    while (p_ < end_ && *p_ != quote) {
      if (*p_ == '\n') return false;
      if (*p_ == '\\' && end_ - p_ >= 2 && (p_[1] == '\\' || p_[1] == '\'' || p_[1] == '"')) ++p_;
      *out += *p_++;
    }
    if (p_ == end_) return false;
    ++p_;
    return true;
  }

  // A minus may be followed by space. The token runs over letters, digits, dots and a sign right
  // after e or E, then must parse whole: "-1.5e+3" gives -1500 and "-0x10" gives -16 by the hex
  // path.
  bool ReadNumber(double* out) {
    bool negative = false;
    if (*p_ == '-') {
      negative = true;
      ++p_;
      SkipSpace();
    }
    const char* start = p_;
    while (p_ < end_ && (std::isalnum(static_cast<unsigned char>(*p_)) || *p_ == '.' ||
                         ((*p_ == '+' || *p_ == '-') && p_ > start && (p_[-1] == 'e' || p_[-1] == 'E'))))
      ++p_;
    std::string_view token(start, static_cast<size_t>(p_ - start));
    if (token.empty()) return false;
    double value = 0;
    if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
      unsigned long long hex = 0;
      auto [ptr, ec] = std::from_chars(token.data() + 2, token.data() + token.size(), hex, 16);
      if (ec != std::errc() || ptr != token.data() + token.size()) return false;
      value = static_cast<double>(hex);
    } else {
      auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
      if (ec != std::errc() || ptr != token.data() + token.size()) return false;
    }
    *out = negative ? -value : value;
    return true;
  }

  // Dispatches on the first byte; any other bare name is kept as kName for the caller to
  // interpret.
  bool ReadValue(TTableTextValue* out, int depth) {
    SkipSpace();
    if (p_ == end_) return false;
    const char c = *p_;
    if (c == '{') return ReadTable(out, depth + 1);
    if (c == '\'' || c == '"') {
      out->kind = TTableTextValue::kString;
      return ReadString(&out->text);
    }
    if (c == '-' || c == '.' || std::isdigit(static_cast<unsigned char>(c))) {
      out->kind = TTableTextValue::kNumber;
      return ReadNumber(&out->number);
    }
    if (!IsNameStart(c)) return false;
    std::string name = ReadName();
    if (name == "nil") {
      out->kind = TTableTextValue::kNil;
    } else if (name == "true" || name == "false") {
      out->kind = TTableTextValue::kBoolean;
      out->boolean = name == "true";
    } else {
      out->kind = TTableTextValue::kName;
      out->text = std::move(name);
    }
    return true;
  }

  // One field: name = value, [key] = value, or a positional value.
  bool ReadField(TTableTextValue* table, int depth) {
    SkipSpace();
    std::string key;
    bool keyed = false;
    bool stringKey = true;
    const char* fieldStart = p_;
    // A bracketed key may be any value; only a string key is stored, so [1]=x is parsed for syntax
    // and then dropped.
    if (*p_ == '[') {
      ++p_;
      TTableTextValue keyValue;
      if (!ReadValue(&keyValue, depth) || !Accept(']') || !Accept('=')) return false;
      keyed = true;
      stringKey = keyValue.kind == TTableTextValue::kString;
      key = std::move(keyValue.text);
    } else if (IsNameStart(*p_)) {
      std::string name = ReadName();
      if (Accept('=')) {
        keyed = true;
        key = std::move(name);
      } else {
        // Rewinds so ReadValue reads the name again as the value, e.g. true, nil or a global name.
        p_ = fieldStart;  // a name used as a positional value
      }
    }
    TTableTextValue value;
    if (!ReadValue(&value, depth)) return false;
    // Positional values and non-string keys are checked but not kept.
    if (keyed && stringKey) table->fields.push_back({std::move(key), std::move(value)});
    return true;
  }

  // Fields are separated by "," or ";" with an optional trailing separator: "{}" and "{a=1,}"
  // pass, "{a=1 b=2}" fails.
  bool ReadTable(TTableTextValue* out, int depth) {
    // Depth is checked before the brace, so an over-deep table fails without reading it.
    if (depth > kMaxDepth || !Accept('{')) return false;
    TTableTextValue table;
    table.kind = TTableTextValue::kTable;
    while (!Accept('}')) {
      SkipSpace();
      if (p_ == end_ || !ReadField(&table, depth)) return false;
      if (!Accept(',') && !Accept(';')) {
        if (!Accept('}')) return false;
        break;
      }
    }
    *out = std::move(table);
    return true;
  }

  const char* p_;
  const char* end_;
};

}  // namespace

// Searches from the back, so with "{a=1,a=2}" Find("a") gives 2.
const TTableTextValue* TTableTextValue::Find(std::string_view key) const {
  for (auto it = fields.rbegin(); it != fields.rend(); ++it)
    if (it->key == key) return &it->value;
  return nullptr;
}

bool ParseTableText(std::string_view text, TTableTextValue* out) {
  TTableTextValue result;
  // The result is built apart so out stays untouched when reading fails.
  if (!TTableTextReader(text).ReadDocument(&result)) return false;
  *out = std::move(result);
  return true;
}
