// The console's state: construction, reset, layout from the game's size,
// and the small helpers its other parts share.
#include "ksplayer/debug/console.h"

#include "baselib/geometry.h"
#include "datastruct/kestrovane.h"
#include "kscommon/fontManager.h"
#include "ksplayer/animations/animationGame.h"
#include "ksplayer/masterControl.h"
#include "kstables/gameXmlNames.h"

namespace {

// Game widths from which the margins grow.
constexpr int kWideGame = 1024;
// Widths of at least 800 get margin 20, widths of at least 1024 get 30, and anything narrower gets
// 10.
constexpr int kMediumGame = 800;

// Below 10000 the exact byte count is shown; below 10,000,000 the count is shifted into whole KB
// (12345 gives 12 KB); above that into whole MB (50,000,000 gives 47 MB).
std::string FormatSize(int64_t bytes) {
  if (bytes < 10000) return std::to_string(static_cast<int>(bytes)) + " Bytes";
  if (bytes < 10000000) return std::to_string(static_cast<int>(bytes >> 10)) + " KB";
  return std::to_string(static_cast<int>(bytes >> 20)) + " MB";
}

}  // namespace

TConsole::TConsole(TMasterControl& owner) : owner_(owner) {}

// Clears only the prompt, the parsed command and the list position; history, output, the open
// state and the SET CONSOLE settings survive.
void TConsole::Reset() {
  inputLine_.clear();
  tooManyArguments_ = false;
  caret_ = 0;
  horizontalScroll_ = 0;
  caretBlink_.Restart();
  caretVisible_ = true;
  verb_ = eNone;
  keyword_ = 0;
  switchWord_ = 0;
  traceKind_ = 0;
  for (std::string& argument : arguments_) argument.clear();
  value_.clear();
  outputPage_ = 0;
  listWordIndex_ = 0;
  sceneArgument_ = -1;
  // Back to a single zero entry, the same as the member's initial value.
  argumentKinds_.assign(1, 0);
  selectedRow_ = 0;
  listX_ = 0;
  listXPending_ = true;
}

void TConsole::InitLayout() {
  const TKestrovane* project = Project();
  // Without a project the width counts as 0, which selects the smallest margin.
  const int width = project ? project->GetGameObject().GetPoint(xmlname::GameWindowResolution).x : 0;
  int margin = 10;
  if (width >= kWideGame)
    margin = 30;
  else if (width >= kMediumGame)
    margin = 20;
  marginX_ = marginY_ = margin;
  // Must follow the margin assignment, because the row count subtracts marginY_.
  UpdateCompletionRows();
}

void TConsole::UpdateCompletionRows() {
  int lineHeight = 0;
  if (TFontManager* fonts = Fonts()) {
    fonts->SelectFontByIndex(consoleFont_);
    lineHeight = fonts->GetLineHeight();
  }
  int width = 0, height = 0;
  owner_.GetGameSize(width, height);
  // Three line heights and the top margin are reserved: height 600, line height 20 and margin 20
  // give (600 - 60 - 20) / 20 = 26 rows. Missing fonts or a zero line height give 0, which is
  // raised to 1.
  int rows = lineHeight > 0 ? (height - 3 * lineHeight - marginY_) / lineHeight : 0;
  listRows_ = static_cast<size_t>(rows < 1 ? 1 : rows);
}

std::string TConsole::PrintAnimationMemory() const {
  return "Total size of all active animations in graphics memory: " + FormatSize(TGAnimation::GetTotalSpriteMemory());
}

void TConsole::SetInputLine(const std::string& line) {
  inputLine_ = line;
  // The caret is a byte offset, so the line's byte size places it after the last character.
  caret_ = inputLine_.size();
}

TKestrovane* TConsole::Project() const { return owner_.GetGameData(); }

TFontManager* TConsole::Fonts() const { return owner_.GetFontManager(); }

int TConsole::TextWidth(TFontManager& fonts, const std::string& text) const {
  TSize size;
  fonts.GetTextSize(text, size);
  return size.width;
}
