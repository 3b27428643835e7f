// Drawing the console over the game picture: the prompt with its caret,
// the output page or an inspection view, and the completion list.
#include <algorithm>

#include "graphicslib/graphics_instance.h"
#include "graphicslib/graphics_interface.h"
#include "kscommon/fontManager.h"
#include "kscommon/textLayout.h"
#include "ksplayer/animations/animationGame.h"
#include "ksplayer/debug/console.h"
#include "ksplayer/debug/memoryChart.h"
#include "ksplayer/masterControl.h"

namespace {

// The caret toggles each time more than 400 ms have passed, so one full blink takes about 800 ms.
constexpr int kCaretBlinkMs = 400;
constexpr const char* kPrompt = ">";

}  // namespace

// The memory chart is drawn even while the console is closed. Prompt and caret come before the
// view and the list, because the caret position sets listX_ for DrawCompletionList, and the list
// is drawn last so it lies on top.
void TConsole::Draw() {
  if (memoryChart_) DrawMemoryChart();
  if (!open_) return;
  TGraphicsInterface* renderer = GetGraphics();
  TFontManager* fonts = Fonts();
  if (!renderer || !fonts) return;
  // Over the game, without the scene's scroll or offset.
  owner_.SetCurrent();
  fonts->SelectFontByIndex(consoleFont_);
  const int h = fonts->GetLineHeight();
  // A line height of zero or less stops drawing; DrawOutput divides by h.
  if (h <= 0) return;
  int width = 0, height = 0;
  owner_.GetGameSize(width, height);
  const int mx = marginX_;
  const int my = marginY_;

  // Keep the caret within the middle of the line: scroll half a screen.
  const int beforeCaret = TextWidth(*fonts, inputLine_.substr(0, caret_));
  // With a width of 800, a caret 700 px past the scroll (over 640) scrolls 400 px right. A caret
  // under 160 px scrolls 400 px back, never below 0.
  const int d = beforeCaret - horizontalScroll_;
  if (d > static_cast<int>(0.8 * width))
    horizontalScroll_ += width / 2;
  else if (d < static_cast<int>(0.2 * width) && horizontalScroll_ > 0)
    horizontalScroll_ = std::max(horizontalScroll_ - width / 2, 0);

  renderer->FillRect({0, my, width, h}, commandBackgroundColour_, commandBackgroundAlpha_);
  const int promptX = mx - horizontalScroll_;
  fonts->DrawText(kPrompt, eAlignLeft, {promptX, my}, textAlpha_);
  // The input text starts after the prompt plus one space, and every x position is shifted left by
  // the scroll.
  const int lineX = promptX + TextWidth(*fonts, std::string(kPrompt) + " ");
  fonts->DrawText(inputLine_, eAlignLeft, {lineX, my}, textAlpha_);

  if (caretBlink_.Elapsed() > kCaretBlinkMs) {
    caretBlink_.Restart();
    caretVisible_ = !caretVisible_;
  }
  const int caretX = lineX + beforeCaret;
  if (caretVisible_) fonts->DrawText("_", eAlignLeft, {caretX, my}, textAlpha_);
  // Captures the caret's x only once per request, so an open list stays put while typing moves the
  // caret.
  if (listXPending_) {
    listX_ = caretX;
    listXPending_ = false;
  }

  switch (showMode_) {
    case eShowTextures: DrawTextureView(*fonts, h); break;
    case eShowAnimationDetails: DrawAnimationView(*fonts, h); break;
    default: DrawOutput(*fonts, h); break;
  }
  DrawCompletionList(*fonts, h);
}

void TConsole::DrawOutput(TFontManager& fonts, int h) {
  int width = 0, height = 0;
  owner_.GetGameSize(width, height);
  // Counts the rows below the command line, never fewer than 1. With height 600, h 20 and marginY_
  // 10, this gives (600-20-10)/20 = 28 rows.
  const int rows = std::max((height - h - marginY_) / h, 1);
  const int lines = static_cast<int>(output_.size());
  // A page past the end moves to the last page. The product is taken in long long so a large page
  // number cannot overflow. With 57 lines and 28 rows, the last page is 56/28 = 2, shown as "Page
  // 3/3".
  if (static_cast<long long>(outputPage_) * rows >= lines) outputPage_ = lines > 0 ? (lines - 1) / rows : 0;
  if (lines == 0) return;
  // This is ceiling division, so a partly filled last page still counts.
  const int pages = (lines + rows - 1) / rows;
  const std::string page = "Page " + std::to_string(outputPage_ + 1) + "/" + std::to_string(pages);
  fonts.DrawText(page, eAlignLeft, {width - marginX_ - TextWidth(fonts, page), marginY_}, textAlpha_);
  const int first = outputPage_ * rows;
  const int shown = std::min(rows, lines - first);
  GetGraphics()->FillRect({0, marginY_ + h, width, h * shown}, outputBackgroundColour_, outputBackgroundAlpha_);
  for (int i = 0; i < shown; ++i)
    fonts.DrawText(output_[static_cast<size_t>(first + i)], eAlignLeft, {marginX_, marginY_ + h + i * h}, textAlpha_);
}

void TConsole::DrawTextureView(TFontManager& fonts, int h) {
  TGraphicsInterface* renderer = GetGraphics();
  TPoint origin{marginX_ + textureOffsetX_, marginY_ + h + textureOffsetY_};
  fonts.DrawText("Texture Index: " + std::to_string(viewIndex_ + 1) + "/" +
                     std::to_string(renderer->GetTexturePageCount()),
                 eAlignLeft, origin, textAlpha_);
  origin.y += h;
  const TPoint mouse = owner_.GetMousePosition();
  std::string description;
  // On success the description goes one line lower; a false result shows the empty notice in its
  // place.
  if (renderer->GetTexturePageInfo(viewIndex_, origin, outputBackgroundColour_, outputBackgroundAlpha_, description,
                                   zoom_, mouse.x, mouse.y)) {
    origin.y += h;
    fonts.DrawText(description, eAlignLeft, origin, textAlpha_);
  } else {
    fonts.DrawText("Texture Is Empty", eAlignLeft, origin, textAlpha_);
  }
}

void TConsole::DrawAnimationView(TFontManager& fonts, int h) {
  const int count = TGAnimation::GetRunningAnimationCount();
  // Clamps viewIndex_ to the running animations. With none running it becomes 0.
  viewIndex_ = std::max(std::min(viewIndex_, count - 1), 0);
  TPoint origin{marginX_, marginY_ + h};
  fonts.DrawText("Animation: " + std::to_string(viewIndex_ + 1) + "/" + std::to_string(count), eAlignLeft, origin,
                 textAlpha_);
  origin.y += h;
  std::vector<std::string> lines;
  TGAnimation::DrawDebugFrames(viewIndex_, origin, outputBackgroundColour_, outputBackgroundAlpha_, lines, false);
  // An empty line separates the frame lines from the memory summary.
  lines.emplace_back();
  lines.push_back(PrintAnimationMemory());
  int y = origin.y;
  for (const std::string& line : lines) {
    y += h;
    fonts.DrawText(line, eAlignLeft, {origin.x, y}, textAlpha_);
  }
}

void TConsole::DrawCompletionList(TFontManager& fonts, int h) {
  // Counts candidates from firstShown_ on, capped by shownCount_. The inner min keeps the
  // subtraction from wrapping when firstShown_ lies past the end.
  const size_t n = std::min(shownCount_, candidates_.size() - std::min(firstShown_, candidates_.size()));
  if (n == 0) return;
  TGraphicsInterface* renderer = GetGraphics();
  const size_t visible = std::min(n, listRows_);
  // With more candidates than listRows_, an extra row holding "..." is drawn below the visible
  // ones.
  const bool more = n > listRows_;
  const int drawnRows = static_cast<int>(visible) + (more ? 1 : 0);
  int listWidth = 0;
  for (size_t row = 0; row < visible; ++row)
    listWidth = std::max(listWidth, TextWidth(fonts, candidates_[firstShown_ + row]));
  const int top = marginY_ + h + 2;
  // Clamps the selection to the last visible row. The backgrounds above and below it are filled
  // separately, then the selected row in its own colour, and the text last at full opacity.
  const int selected = static_cast<int>(std::min(selectedRow_, visible - 1));
  renderer->DrawRect({listX_ - 1, marginY_ + h + 1, listWidth + 2, h * drawnRows + 2}, listFrameColour_, 1.0f);
  if (selected > 0) renderer->FillRect({listX_, top, listWidth, h * selected}, listBackgroundColour_, listAlpha_);
  const int below = static_cast<int>(visible) - selected - 1;
  if (below > 0)
    renderer->FillRect({listX_, top + h * (selected + 1), listWidth, h * below}, listBackgroundColour_, listAlpha_);
  if (more) {
    const int y = top + h * static_cast<int>(visible);
    renderer->FillRect({listX_, y, listWidth, h}, listFrameColour_, listAlpha_);
    fonts.DrawText("...", eAlignLeft, {listX_, y}, 1.0f);
  }
  renderer->FillRect({listX_, top + h * selected, listWidth, h}, selectedRowColour_, selectedRowAlpha_);
  for (size_t row = 0; row < visible; ++row)
    fonts.DrawText(candidates_[firstShown_ + row], eAlignLeft, {listX_, top + h * static_cast<int>(row)}, 1.0f);
}
