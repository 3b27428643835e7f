// Butterflies over the garden's flowers: an endless animation of the
// flowers that using them starts, and that stops once the hero has said his
// line.
#include "canvas.h"
#include "demoGame.h"
#include "demoProject.h"
#include "kstables/gameXmlNames.h"
#include "kstables/tableIds.h"

using namespace xmlname;

namespace {

constexpr int kFrameWidth = 140;
constexpr int kFrameHeight = 70;
// Above the flower bed, in scene coordinates.
constexpr int kFrameX = 336;
constexpr int kFrameY = 140;

// Two butterflies, their wings at one of three angles (0 open .. 2 closed),
// flying a little higher in each frame.
TCanvas ButterflyFrame(int frame) {
  TCanvas canvas(kFrameWidth, kFrameHeight);
  const double spread[] = {1.0, 0.6, 0.2};
  struct TButterfly {
    double x, y;
    TColour wing;
  };
  const TButterfly butterflies[] = {{36.0, 44.0 - 4.0 * frame, {240, 170, 40}}, {100.0, 30.0 + 3.0 * frame, {150, 90, 220}}};
  for (const TButterfly& b : butterflies) {
    const double w = 12.0 * spread[frame];
    canvas.FillEllipse(b.x - w, b.y - 4, w, 8, b.wing);
    canvas.FillEllipse(b.x + w, b.y - 4, w, 8, b.wing);
    canvas.FillEllipse(b.x - w * 0.8, b.y + 5, w * 0.7, 5, b.wing);
    canvas.FillEllipse(b.x + w * 0.8, b.y + 5, w * 0.7, 5, b.wing);
    canvas.FillEllipse(b.x, b.y, 2, 9, {40, 30, 30});
  }
  return canvas;
}

}  // namespace

void BuildButterflies(TDemoProject& demo, TDemoContext& context) {
  std::vector<TSprite> frames;
  for (int frame : {0, 1, 2, 1}) {
    const TCanvas canvas = ButterflyFrame(frame);
    const std::string entry = demo.AddPicture("butterflies_" + std::to_string(frames.size()), canvas);
    frames.push_back(TDemoProject::Picture(entry, kFrameX, kFrameY, canvas));
  }
  TObjectHandle butterflies =
      demo.Animation(context.gardenFlowers, ObjectAnimations, frames, 120, -1, {0, 0}, 0, "Butterflies");

  TObjectHandle use = demo.Action(context.gardenFlowers, ObjectActions, kOnCommand, context.useCommand);
  demo.Part(use, kPartStartStopAnimation, butterflies, {}, 0);
  demo.Say(use, "I brush the flowers... and butterflies fly up!");
  demo.Part(use, kPartStartStopAnimation, butterflies, {}, 1);
}
