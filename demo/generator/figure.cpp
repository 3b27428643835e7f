// Front, back and side views of a simple figure.
#include "figure.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

TColour Darker(TColour colour, double factor) { return Mix(colour, {0, 0, 0, colour.a}, factor); }

// centreX is the head's horizontal centre; the head ellipse spans centreX ± 10. A hat replaces the
// hair in every view. The eyes and mouth are drawn only when face is true, so the back view shows
// hair or hat over bare skin.
void DrawHead(TCanvas& canvas, const TFigureStyle& style, double centreX, bool face, bool profile, bool mouthOpen) {
  canvas.FillEllipse(centreX, 22, 10, 11, style.skin);
  if (style.hat) {
    canvas.FillEllipse(centreX, 13, 15, 4, {180, 150, 80});
    canvas.FillEllipse(centreX, 9, 9, 6, {190, 160, 90});
  } else if (face) {
    canvas.FillEllipse(centreX, 14, 10, 5, style.hair);
  } else {
    // Back of the head: this 10.5 by 10 hair ellipse at y 19 covers nearly all of the 10 by 11
    // skin ellipse at y 22, leaving only a rim at the chin.
    canvas.FillEllipse(centreX, 19, 10.5, 10, style.hair);
  }
  if (!face) return;
  const TColour ink{30, 20, 20};
  // In profile the eye and mouth sit on the +x side, so the side view faces right; the left view
  // is made by mirroring it.
  if (profile) {
    canvas.FillEllipse(centreX + 5, 21, 1.5, 1.8, ink);
    // An open mouth is narrower and taller than a closed one (2 by 1.8 against 2.2 by 0.7), so
    // talking frames differ only here.
    canvas.FillEllipse(centreX + 7, 29, mouthOpen ? 2 : 2.2, mouthOpen ? 1.8 : 0.7, {150, 50, 50});
  } else {
    canvas.FillEllipse(centreX - 4, 21, 1.5, 1.8, ink);
    canvas.FillEllipse(centreX + 4, 21, 1.5, 1.8, ink);
    canvas.FillEllipse(centreX, 28, mouthOpen ? 2.5 : 3, mouthOpen ? 2 : 0.8, {150, 50, 50});
  }
}

void DrawFacing(TCanvas& canvas, const TFigureStyle& style, double phase, bool towardViewer, bool mouthOpen) {
  // A negative phase gives swing 0, the standing pose. Phase 0.25 gives sin(π/2) = 1, the widest
  // swing.
  const double swing = phase < 0 ? 0 : std::sin(phase * 2 * kPi);
  // Legs: the lifted leg is shorter.
  const double leftLift = std::max(0.0, swing) * 5;
  // Only one leg lifts at a time. At swing 1 the left leg is 34 - 5 = 29 pixels long and its shoe
  // sits at y 90, while the right stays at 34 and 95.
  const double rightLift = std::max(0.0, -swing) * 5;
  canvas.FillRect(17, 60, 7, static_cast<int>(34 - leftLift), style.trousers);
  canvas.FillRect(25, 60, 7, static_cast<int>(34 - rightLift), style.trousers);
  canvas.FillEllipse(20, 95 - leftLift, 5, 3, style.shoes);
  canvas.FillEllipse(28, 95 - rightLift, 5, 3, style.shoes);
  // Arms swing against the legs.
  canvas.Line(15, 38, 11 - swing * 2, 60 + swing * 3, 5, Darker(style.shirt, 0.15));
  canvas.Line(33, 38, 37 + swing * 2, 60 - swing * 3, 5, Darker(style.shirt, 0.15));
  canvas.FillEllipse(11 - swing * 2, 61 + swing * 3, 3, 3, style.skin);
  canvas.FillEllipse(37 + swing * 2, 61 - swing * 3, 3, 3, style.skin);
  canvas.FillPolygon({{15, 34}, {33, 34}, {32, 64}, {16, 64}}, style.shirt);
  canvas.FillRect(22, 31, 4, 4, style.skin);
  // The head is drawn last so it covers the neck. The back view passes towardViewer false, so
  // mouthOpen has no effect there.
  DrawHead(canvas, style, 24, towardViewer, false, mouthOpen);
}

void DrawSide(TCanvas& canvas, const TFigureStyle& style, double phase, bool mouthOpen) {
  const double swing = phase < 0 ? 0 : std::sin(phase * 2 * kPi);
  // At swing 1 the stride is 10 pixels: the near shoe moves to x 37 and the far one to x 17.
  const double stride = swing * 10;
  // Far leg and arm first, a shade darker.
  canvas.Line(24, 62, 24 - stride, 93, 7, Darker(style.trousers, 0.25));
  canvas.FillEllipse(27 - stride, 95, 6, 3, Darker(style.shoes, 0.2));
  canvas.Line(24, 38, 24 + stride * 0.8, 60, 5, Darker(style.shirt, 0.3));
  canvas.FillPolygon({{18, 34}, {30, 34}, {30, 64}, {18, 64}}, style.shirt);
  canvas.Line(24, 62, 24 + stride, 93, 7, style.trousers);
  canvas.FillEllipse(27 + stride, 95, 6, 3, style.shoes);
  canvas.Line(24, 38, 24 - stride * 0.8, 60, 5, Darker(style.shirt, 0.1));
  canvas.FillEllipse(24 - stride * 0.8, 61, 3, 3, style.skin);
  canvas.FillRect(23, 31, 4, 4, style.skin);
  DrawHead(canvas, style, 25, true, true, mouthOpen);
  // Without a hat, extra hair on the -x side covers the back of the profile head.
  if (!style.hat) canvas.FillEllipse(20, 19, 6, 9, style.hair);
}

TCanvas Mirrored(const TCanvas& source) {
  TCanvas mirrored(source.Width(), source.Height());
  for (int y = 0; y < source.Height(); ++y)
    for (int x = 0; x < source.Width(); ++x) mirrored.Set(source.Width() - 1 - x, y, source.At(x, y));
  return mirrored;
}

}  // namespace

TCanvas DrawFigure(const TFigureStyle& style, int direction, double walkPhase, bool mouthOpen) {
  TCanvas canvas(kFigureWidth, kFigureHeight);
  // A soft shadow under the feet.
  canvas.FillEllipse(kFigureFootX, kFigureFootY, 14, 3, {0, 0, 0, 70});
  switch (direction) {
    case 0: DrawSide(canvas, style, walkPhase, mouthOpen); break;
    // The left view is drawn on its own canvas and flipped whole, then pasted over the canvas that
    // already holds the shadow.
    case 180: {
      TCanvas right(kFigureWidth, kFigureHeight);
      DrawSide(right, style, walkPhase, mouthOpen);
      canvas.Paste(Mirrored(right), 0, 0);
      break;
    }
    // The back view never opens the mouth.
    case 90: DrawFacing(canvas, style, walkPhase, false, false); break;
    // 270 and any other value not handled above give the front view.
    default: DrawFacing(canvas, style, walkPhase, true, mouthOpen); break;
  }
  return canvas;
}
