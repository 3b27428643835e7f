// The demo's people, drawn procedurally: one frame of a figure seen from the
// front, the back or the side, with the legs and arms at a point of the walk
// cycle and the mouth open or closed. The frames of a character's walk,
// stand and talk animations all come from here.
#pragma once

#include "canvas.h"

struct TFigureStyle {
  TColour skin{236, 196, 160};
  TColour hair{90, 60, 30};
  TColour shirt{60, 110, 170};
  TColour trousers{60, 60, 70};
  TColour shoes{40, 30, 20};
  bool hat = false;
};

// Frame size and the point of the frame that stands on the character's position.
inline constexpr int kFigureWidth = 48;
inline constexpr int kFigureHeight = 100;
inline constexpr int kFigureFootX = 24;
inline constexpr int kFigureFootY = 97;

// Directions in degrees: 0 right, 90 away from the viewer, 180 left, 270 toward him.
// walkPhase in [0, 1) gives the pose of the walk cycle; a negative phase stands still.
TCanvas DrawFigure(const TFigureStyle& style, int direction, double walkPhase, bool mouthOpen);
