// Reading the text field of ASS subtitle events.
#include "mmedialib/movieSubtitleText.h"

namespace {

// Fields before the text: the old "Dialogue:" line also carries start and
// end time but no read order.
constexpr int kCommasBeforeTextDialogue = 9;
constexpr int kCommasBeforeTextEvent = 8;
constexpr std::string_view kDialoguePrefix = "Dialogue:";

// The text field of one event line, or nothing when the line is too short.
bool TextField(std::string_view line, std::string_view& text) {
  int commas = kCommasBeforeTextEvent;
  if (line.substr(0, kDialoguePrefix.size()) == kDialoguePrefix) {
    commas = kCommasBeforeTextDialogue;
    line.remove_prefix(kDialoguePrefix.size());
  }
  size_t at = 0;
  for (int i = 0; i < commas; ++i) {
    at = line.find(',', at);
    if (at == std::string_view::npos) return false;
    ++at;
  }
  text = line.substr(at);
  return true;
}

void AppendPlain(std::string_view text, std::string& out) {
  int braces = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '{') {
      ++braces;
    } else if (c == '}') {
      if (braces > 0) --braces;
    } else if (braces > 0) {
      continue;
    } else if (c == '\\') {
      if (i + 1 >= text.size()) break;
      const char escaped = text[++i];
      if (escaped == 'N' || escaped == 'n') out += '\n';
      else if (escaped == 'h') out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
}

}  // namespace

std::string StyledSubtitleText(std::string_view styled) {
  std::string result;
  size_t start = 0;
  while (start < styled.size()) {
    size_t end = styled.find('\n', start);
    if (end == std::string_view::npos) end = styled.size();
    std::string_view text;
    if (TextField(styled.substr(start, end - start), text)) {
      std::string plain;
      AppendPlain(text, plain);
      if (!plain.empty()) {
        if (!result.empty()) result += '\n';
        result += plain;
      }
    }
    start = end + 1;
  }
  return result;
}
