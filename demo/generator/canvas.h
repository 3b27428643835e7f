// TCanvas: an RGBA picture the demo's pictures are drawn on, with the few
// shapes the drawings need, and its PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TColour {
  uint8_t r = 0, g = 0, b = 0, a = 255;
};

// Linear mix of two colours, t from 0 (a) to 1 (b).
TColour Mix(TColour a, TColour b, double t);

class TCanvas {
 public:
  TCanvas(int width, int height, TColour fill = {0, 0, 0, 0});

  int Width() const { return width_; }
  int Height() const { return height_; }
  TColour At(int x, int y) const;
  // Blends the colour over the pixel by its alpha; outside the canvas nothing.
  void Blend(int x, int y, TColour colour);
  void Set(int x, int y, TColour colour);

  void FillRect(int x, int y, int width, int height, TColour colour);
  // Top colour to bottom colour.
  void VerticalGradient(int x, int y, int width, int height, TColour top, TColour bottom);
  void FillEllipse(double centreX, double centreY, double radiusX, double radiusY, TColour colour);
  // A convex or concave polygon, filled by the even-odd rule.
  void FillPolygon(const std::vector<std::pair<double, double>>& points, TColour colour);
  void Line(double x0, double y0, double x1, double y1, double thickness, TColour colour);
  void FrameRect(int x, int y, int width, int height, int thickness, TColour colour);
  // Copies another canvas onto this one at (x, y), blending by alpha.
  void Paste(const TCanvas& other, int x, int y);

  bool WritePng(const std::string& path) const;

 private:
  int width_;
  int height_;
  std::vector<TColour> pixels_;
};
