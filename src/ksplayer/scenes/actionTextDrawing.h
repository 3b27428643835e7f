// The action text on the screen ("Use key with door"): where the game's
// setting GameDrawActionText puts it (at the cursor, kept inside the game
// area, or centred at the top of GameActionTextRect) and its drawing in
// GameActionTextFont through the font manager. The game control draws it
// with the cursor every frame.
#pragma once

#include "baselib/geometry.h"

class TFontManager;
class TInteractionState;

// The text's top-left corner for the mode: 1 at the cursor's text position,
// moved left and up as far as the game area needs; 2 centred at the top of
// the rectangle; any other (0, 0).
TPoint PlaceActionText(int mode, const TSize& textSize, const TPoint& cursorTextPosition, const TRect& rectangle,
                       const TSize& gameSize);
// Selects the game's action-text font and draws the interaction's action
// text where the game's mode puts it, at full opacity.
void DrawActionText(TFontManager& fonts, const TInteractionState& interaction, const TPoint& cursorTextPosition,
                    const TSize& gameSize);
