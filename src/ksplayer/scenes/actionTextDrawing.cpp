// Placing and drawing the action text.
#include "ksplayer/scenes/actionTextDrawing.h"

#include <algorithm>
#include <string>

#include "kscommon/fontManager.h"
#include "ksplayer/runningGame.h"
#include "ksplayer/scenes/interactionState.h"
#include "kstables/game.h"
#include "kstables/gameXmlNames.h"

namespace {

constexpr int kLeftEdgeAtAnchor = 0;

// Halving that rounds toward minus infinity, also for negative sizes.
int HalfDown(int value) { return value >> 1; }

}  // namespace

TPoint PlaceActionText(int mode, const TSize& textSize, const TPoint& cursorTextPosition, const TRect& rectangle,
                       const TSize& gameSize) {
  switch (mode) {
    case eDrawActionTextAtCurrentPos:
      // std::min only moves the text left or up, and only when it would pass the right or bottom
      // edge. A cursor x of 700 with a text width of 100 in a 640-wide game gives 540. Nothing
      // keeps x or y at 0 or more, so a text wider than the game ends up with a negative x.
      return {std::min(cursorTextPosition.x, gameSize.width - textSize.width),
              std::min(cursorTextPosition.y, gameSize.height - textSize.height)};
    case eDrawActionTextAtRect:
      // A rectangle at x 100 with width 200 and a text width of 51 gives 100 + 100 - 25 = 175; the
      // top edge is the rectangle's y.
      return {rectangle.x + HalfDown(rectangle.width) - HalfDown(textSize.width), rectangle.y};
    default: return {0, 0};
  }
}

void DrawActionText(TFontManager& fonts, const TInteractionState& interaction, const TPoint& cursorTextPosition,
                    const TSize& gameSize) {
  const TObjectHandle game = RunningGameObject();
  // The font is selected even when the text then turns out empty.
  fonts.SelectFont(game.GetLink(xmlname::GameActionTextFont));
  const std::string text = interaction.GetActionText();
  if (text.empty()) return;
  TSize size;
  fonts.GetTextSize(text, size);
  const TPoint at = PlaceActionText(game.GetInt(xmlname::GameDrawActionText), size, cursorTextPosition,
                                    game.GetRect(xmlname::GameActionTextRect), gameSize);
  fonts.DrawText(text, kLeftEdgeAtAnchor, at, 1.0f);
}
