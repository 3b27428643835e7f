// The console's keys: opening and closing, the prompt's editing keys, the
// history, the completion list and the keys of the inspection views.
#include <SDL_keycode.h>

#include <algorithm>
#include <cctype>

#include "baselib/composedfileManager.h"
#include "graphicslib/graphics_instance.h"
#include "graphicslib/graphics_interface.h"
#include "ksplayer/animations/animationGame.h"
#include "ksplayer/debug/console.h"
#include "ksplayer/debug/consoleLanguage.h"

namespace {

// Pan step applied to textureOffsetX_ or textureOffsetY_ for each press of keypad 8, 2, 4 or 6.
constexpr int kTextureViewStep = 30;
// Keypad 7 adds this to zoom_ and keypad 9 subtracts it, down to kSmallestZoom.
constexpr float kZoomStep = 0.1f;
// Keypad 9 stops here: the view divides the page's size by the zoom.
constexpr float kSmallestZoom = 0.1f;
// Ctrl+End in the output: the drawing pulls the page back to the last one.
constexpr int kLastOutputPage = 65535;

// A UTF-8 continuation byte has its top two bits set to 10. For example, 0xA9 & 0xC0 gives 0x80
// and counts, while 'A' (0x41) gives 0x40 and does not.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Steps back over continuation bytes to the lead byte of the previous character. With "aé" stored
// as 'a', 0xC3, 0xA9 and at = 3, it tests 2 (a continuation byte) and stops at 1, so Backspace
// erases both bytes of é. A position of 0 stays 0.
size_t PreviousCharacter(const std::string& text, size_t at) {
  if (at == 0) return 0;
  --at;
  while (at > 0 && IsContinuationByte(text[at])) --at;
  return at;
}

// Moves one byte forward, then past any continuation bytes, so a two-byte character starting at 1
// gives 3. A position at or past the end gives text.size().
size_t NextCharacter(const std::string& text, size_t at) {
  if (at >= text.size()) return text.size();
  ++at;
  while (at < text.size() && IsContinuationByte(text[at])) ++at;
  return at;
}

// Compares byte by byte after tolower, so an empty prefix matches every text and a prefix longer
// than the text matches none.
bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix) {
  if (prefix.size() > text.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

}  // namespace

// Returns false only while the console is closed and the key does not open it. Once the console is
// open, every key is consumed.
bool TConsole::HandleKey(const TConsoleKey& key) {
  // Only the author of an editor project gets the debug tools.
  const bool editorProject = !IsPackedGameFile();
  // The memory chart is toggled before the open check, so Home works while the console is closed;
  // when it is open, the same Home also moves the caret or the page below.
  if (key.keyCode == SDLK_HOME && editorProject) memoryChart_ = !memoryChart_;
  if (!open_) {
    if (key.keyCode != SDLK_TAB || !editorProject) return false;
    // Opening with Tab starts from an empty prompt and empty output, with the same first list that
    // EnterLine builds after a command.
    open_ = true;
    Reset();
    output_.clear();
    BuildKeywordLists(0);
    return true;
  }

  // Every key reaches the texture view handler first, whatever the show mode.
  HandleTextureViewKeys(key.keyCode);

  const bool ctrl = (key.modifiers & KMOD_CTRL) != 0;
  // Only the left Alt key counts, so right Alt plus Up or Down moves the list selection instead of
  // the history.
  const bool alt = (key.modifiers & KMOD_LALT) != 0;
  const bool listShown = shownCount_ > 0;
  // changed marks an edit of inputLine_, emptied an edit that left it empty, blankTyped a single
  // typed blank, and accept a pick from the list; they are acted on after the switch, once the
  // line has been analysed again.
  bool changed = false;
  bool emptied = false;
  bool blankTyped = false;
  bool accept = false;
  switch (key.keyCode) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      if (listShown)
        accept = true;
      else
        EnterLine();
      break;
    // Tab without a list closes the console and keeps the prompt's text, since nothing is reset.
    case SDLK_TAB:
      if (listShown)
        accept = true;
      else
        open_ = false;
      break;
    case SDLK_ESCAPE:
      // The first Escape only hides the list; a second one resets the prompt.
      if (listShown)
        HideCandidates();
      else
        Reset();
      break;
    case SDLK_BACKSPACE:
      if (caret_ > 0) {
        const size_t previous = PreviousCharacter(inputLine_, caret_);
        inputLine_.erase(previous, caret_ - previous);
        caret_ = previous;
        changed = true;
        emptied = inputLine_.empty();
      }
      break;
    case SDLK_DELETE:
      if (caret_ < inputLine_.size()) {
        inputLine_.erase(caret_, NextCharacter(inputLine_, caret_) - caret_);
        changed = true;
        emptied = inputLine_.empty();
      }
      break;
    case SDLK_LEFT:
    case SDLK_RIGHT:
      caret_ = key.keyCode == SDLK_LEFT ? PreviousCharacter(inputLine_, caret_) : NextCharacter(inputLine_, caret_);
      HideCandidates();
      break;
    case SDLK_HOME:
      if (!ctrl)
        caret_ = 0;
      else if (showMode_ == eShowOutput)
        outputPage_ = 0;
      else
        viewIndex_ = 0;
      break;
    case SDLK_END:
      // Home and End without Ctrl move the caret; with Ctrl they jump to the first or last output
      // page or view entry.
      if (!ctrl)
        caret_ = inputLine_.size();
      else if (showMode_ == eShowOutput)
        outputPage_ = kLastOutputPage;
      else if (showMode_ == eShowTextures)
        viewIndex_ = GetGraphics() ? GetGraphics()->GetTexturePageCount() - 1 : 0;
      else
        viewIndex_ = TGAnimation::GetRunningAnimationCount() - 1;
      break;
    case SDLK_PAGEUP:
      if (showMode_ == eShowOutput)
        outputPage_ = std::max(outputPage_ - 1, 0);
      else
        viewIndex_ = std::max(viewIndex_ - 1, 0);
      break;
    case SDLK_PAGEDOWN:
      if (showMode_ == eShowOutput) {
        // This has no upper bound here, unlike PageUp, which stops at 0.
        ++outputPage_;
      } else {
        const int count = showMode_ == eShowTextures
                              ? (GetGraphics() ? GetGraphics()->GetTexturePageCount() : 0)
                              : TGAnimation::GetRunningAnimationCount();
        // With 3 entries, viewIndex_ stops at 2; with none, it never grows.
        if (viewIndex_ < count - 1) ++viewIndex_;
      }
      break;
    case SDLK_UP:
    case SDLK_DOWN:
      if (alt) {
        if (!history_.empty()) StepHistory(key.keyCode == SDLK_DOWN);
      } else if (key.keyCode == SDLK_DOWN) {
        // The selection is capped by both the matching count and the visible rows: with
        // shownCount_ 10 and listRows_ 6, it stops at row 5.
        if (selectedRow_ + 1 < shownCount_ && selectedRow_ + 1 < listRows_) ++selectedRow_;
      } else if (selectedRow_ > 0) {
        --selectedRow_;
      }
      break;
    default:
      // Any other key with text inserts it at the caret, and the caret advances by its byte
      // length.
      if (!key.text.empty()) {
        inputLine_.insert(caret_, key.text);
        caret_ += key.text.size();
        changed = true;
        blankTyped = key.text == " ";
      }
      break;
  }
  // A line emptied by Backspace or Delete sets listXPending_ and forces a rebuild, as a blank
  // typed between words does.
  if (emptied) listXPending_ = true;

  // The analysis runs after the edit, so word describes the new line and caret.
  const TWordAtCaret word = AnalyseInputLine();
  bool rebuild = emptied;
  // A blank that starts a new word rebuilds the list for that word's slot. Any other edit that
  // leaves the caret in a different word from the list's hides the list.
  if (blankTyped && !word.insideWord) {
    listXPending_ = true;
    rebuild = true;
  } else if (changed && word.index != listWordIndex_) {
    HideCandidates();
  }

  // Accept wins over rebuild, which wins over filter. After HideCandidates, candidates_ is empty,
  // so a filter shows nothing until the next rebuild.
  if (accept)
    AcceptCandidate(word);
  else if (rebuild)
    RebuildCandidates(word);
  else if (changed)
    FilterCandidates(word.text);
  return true;
}

// Keys other than keypad 8, 2, 4, 6, 7 and 9 return without touching the view.
void TConsole::HandleTextureViewKeys(int keyCode) {
  const float oldZoom = zoom_;
  switch (keyCode) {
    case SDLK_KP_8: textureOffsetY_ += kTextureViewStep; break;
    case SDLK_KP_2: textureOffsetY_ -= kTextureViewStep; break;
    case SDLK_KP_4: textureOffsetX_ += kTextureViewStep; break;
    case SDLK_KP_6: textureOffsetX_ -= kTextureViewStep; break;
    case SDLK_KP_7: zoom_ += kZoomStep; break;
    case SDLK_KP_9:
      // A zoom of 0 or less would divide by nothing or turn the page over.
      if (zoom_ - kZoomStep >= kSmallestZoom - kZoomStep / 2) zoom_ -= kZoomStep;
      break;
    default: return;
  }
  // After a zoom change both offsets are scaled by oldZoom / zoom_ and truncated. For example,
  // offset 30 going from zoom 1.0 to 1.1 becomes 27.
  if (zoom_ != oldZoom) {
    textureOffsetY_ = static_cast<int>(static_cast<float>(textureOffsetY_) * oldZoom / zoom_);
    textureOffsetX_ = static_cast<int>(static_cast<float>(textureOffsetX_) / zoom_ * oldZoom);
  }
}

// Parses and runs the line, then records it in the history, duplicates included. The verb and
// keyword are copied before Reset, so the list decision below uses the command just run.
void TConsole::EnterLine() {
  ParseCommand();
  RunCommand();
  history_.push_back(inputLine_);
  // Past kHistorySize entries, the oldest line is dropped.
  if (history_.size() > kHistorySize) history_.erase(history_.begin());
  // With the cursor at 0, the next Alt+Up shows the newest line.
  historyCursor_ = 0;
  const int verb = verb_;
  const int keyword = keyword_;
  Reset();
  // The output of these stays readable without a list over it.
  if (verb == ePrint || verb == eHelp || (verb == eShow && keyword == eKeyTextures)) return;
  BuildKeywordLists(0);
}

// Needs a non-empty history, which HandleKey checks; with none, newest would wrap around. With 3
// lines, Up from 0 gives 2, 1, 0, 2, and Down from 2 gives 0.
void TConsole::StepHistory(bool toNewer) {
  // Down walks towards the newest and wraps to the oldest; Up the other way.
  const size_t newest = history_.size() - 1;
  if (toNewer)
    historyCursor_ = historyCursor_ >= newest ? 0 : historyCursor_ + 1;
  else
    historyCursor_ = historyCursor_ == 0 || historyCursor_ >= history_.size() ? newest : historyCursor_ - 1;
  inputLine_ = history_[historyCursor_];
  caret_ = inputLine_.size();
  HideCandidates();
}

// Clearing candidates_ itself, not just the count, means a later FilterCandidates has nothing to
// show until RebuildCandidates refills it.
void TConsole::HideCandidates() {
  candidates_.clear();
  shownCount_ = 0;
}

void TConsole::AcceptCandidate(const TWordAtCaret& word) {
  // The selected row is relative to the first shown candidate. An index past the list just hides
  // it.
  const size_t index = firstShown_ + selectedRow_;
  if (index >= candidates_.size()) {
    HideCandidates();
    return;
  }
  std::string inserted = candidates_[index];
  // A candidate containing a blank is quoted so the parser's TakeArgument reads it as one
  // argument.
  if (inserted.find(' ') != std::string::npos) inserted = "\"" + inserted + "\"";
  // A quoted word is replaced from its opening quote, so the quotes do not
  // double.
  const size_t start = word.insideWord && word.quoted ? word.start - 1 : word.start;
  const size_t end = std::min(word.end, inputLine_.size());
  // Text after the replaced word stays, one blank apart.
  std::string rest = inputLine_.substr(end);
  // word.end already includes the word's trailing blank or its closing quote and blank, so exactly
  // one blank is put back.
  inputLine_ = inputLine_.substr(0, start) + inserted + (rest.empty() ? std::string() : " " + rest);
  caret_ = start + inserted.size();
  HideCandidates();
}

void TConsole::RebuildCandidates(const TWordAtCaret& word) {
  // The line is parsed again so that the argument kinds match the words now typed; listWordIndex_
  // ties the list to this word for HandleKey's check.
  ParseCommand();
  ComputeArgumentKinds();
  listWordIndex_ = word.index;
  if (word.index < argumentKinds_.size())
    BuildKeywordLists(argumentKinds_[word.index]);
  else
    HideCandidates();
}

// Scans up to the caret, counting finished words into index, then looks past the caret for the
// word's end. For SET VALUE x with the caret at 6, it gives index 1, start 4, text VALUE, and end
// 10 (after the blank).
TConsole::TWordAtCaret TConsole::AnalyseInputLine() const {
  TWordAtCaret word;
  const std::string& line = inputLine_;
  const size_t caret = std::min(caret_, line.size());
  size_t nextStart = 0;  // where the next word may start
  bool inWord = false;
  bool quoted = false;
  size_t wordStart = 0;
  size_t i = 0;
  while (i < caret) {
    const char c = line[i];
    if (!inWord) {
      if (c != ' ') {
        inWord = true;
        quoted = c == '"';
        wordStart = quoted ? i + 1 : i;
      }
      ++i;
      continue;
    }
    if (!quoted) {
      if (c == ' ') {
        inWord = false;
        ++word.index;
        nextStart = i + 1;
      }
      ++i;
      continue;
    }
    // A quoted word ends at a quote followed by a blank, unless the caret
    // stands right after that quote.
    if (c == '"' && i + 1 < line.size() && line[i + 1] == ' ' && i + 1 != caret) {
      inWord = false;
      ++word.index;
      // Skips both the closing quote and its blank, so the next word starts after them.
      i += 2;
      nextStart = i;
      continue;
    }
    ++i;
  }

  word.end = line.size();
  // With the caret on blanks, or at the start of the line, the result is an empty word at the
  // position where the next word would begin: SET with a trailing blank and the caret at 4 gives
  // index 1 and start 4.
  if (!inWord) {
    word.start = std::min(nextStart, line.size());
    return word;
  }
  word.insideWord = true;
  word.quoted = quoted;
  word.start = wordStart;
  size_t terminator = line.size();
  if (!quoted) {
    const size_t blank = line.find(' ', caret);
    if (blank != std::string::npos) {
      terminator = blank;
      word.end = blank + 1;
    }
  } else {
    // The closing quote may stand right before the caret.
    size_t quote = line.find('"', caret > wordStart ? caret - 1 : wordStart);
    while (quote != std::string::npos && quote + 1 < line.size() && line[quote + 1] != ' ')
      quote = line.find('"', quote + 1);
    if (quote != std::string::npos) {
      terminator = quote;
      // The end includes the closing quote and the blank after it, capped at the line's length.
      word.end = std::min(quote + 2, line.size());
    }
  }
  // The length is zero when the terminator does not lie past the start, as with a lone opening
  // quote.
  word.text = line.substr(wordStart, terminator > wordStart ? terminator - wordStart : 0);
  return word;
}

// Shows only the first contiguous run of candidates starting with the word. For ACTION, ANIMATION
// and ITEM, the word a shows rows 0 to 1, and item shows nothing, because it already is the one
// candidate. The selection always returns to the first row.
void TConsole::FilterCandidates(const std::string& word) {
  selectedRow_ = 0;
  if (word.empty()) {
    firstShown_ = 0;
    shownCount_ = candidates_.size();
    return;
  }
  auto first = std::find_if(candidates_.begin(), candidates_.end(),
                            [&](const std::string& candidate) { return StartsWithIgnoringCase(candidate, word); });
  if (first == candidates_.end()) {
    shownCount_ = 0;
    return;
  }
  firstShown_ = static_cast<size_t>(first - candidates_.begin());
  auto last = std::find_if_not(first, candidates_.end(),
                               [&](const std::string& candidate) { return StartsWithIgnoringCase(candidate, word); });
  shownCount_ = static_cast<size_t>(last - first);
  // The word is complete: no list for the one candidate it already is.
  if (shownCount_ == 1 && consolelanguage::EqualsIgnoringCase(*first, word)) shownCount_ = 0;
}
