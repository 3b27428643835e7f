// Drawing on RGBA pixels and writing them with libpng.
#include "canvas.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

// t is clamped first, so values outside 0..1 give a or b exactly; each channel is rounded, e.g. 0
// to 255 at t = 0.5 gives 127.5, rounded to 128.
TColour Mix(TColour a, TColour b, double t) {
  const auto channel = [t](uint8_t from, uint8_t to) {
    // The uint8_t operands are promoted to int, so a falling channel (to < from) gives a negative
    // step rather than wrapping.
    return static_cast<uint8_t>(std::lround(from + (to - from) * std::clamp(t, 0.0, 1.0)));
  };
  return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a)};
}

// Pixels are stored row by row; the size is computed in size_t so the product cannot overflow int.
// The default fill is transparent black.
TCanvas::TCanvas(int width, int height, TColour fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill) {}

// Outside the canvas this returns a default TColour, which is opaque black because a defaults to
// 255.
TColour TCanvas::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

void TCanvas::Set(int x, int y, TColour colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<size_t>(y) * width_ + x] = colour;
}

// Source-over compositing of non-premultiplied colours: alpha 0 leaves the pixel untouched and
// alpha 255 replaces it outright.
void TCanvas::Blend(int x, int y, TColour colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || colour.a == 0) return;
  TColour& pixel = pixels_[static_cast<size_t>(y) * width_ + x];
  if (colour.a == 255) {
    pixel = colour;
    return;
  }
  // under is the part of the old pixel that shows through; out is never 0 here because alpha > 0.
  // Example: alpha 128 over an opaque pixel gives under ≈ 0.498 and out = 1, so the result stays
  // opaque; over a transparent pixel, under = 0 and the result is the top colour at alpha 128.
  const double alpha = colour.a / 255.0;
  const double under = pixel.a / 255.0 * (1 - alpha);
  const double out = alpha + under;
  const auto channel = [&](uint8_t top, uint8_t bottom) {
    return static_cast<uint8_t>(std::lround((top * alpha + bottom * under) / out));
  };
  pixel = {channel(colour.r, pixel.r), channel(colour.g, pixel.g), channel(colour.b, pixel.b),
           static_cast<uint8_t>(std::lround(out * 255))};
}

// The loops are clipped to the canvas first; a zero or negative width or height draws nothing.
void TCanvas::FillRect(int x, int y, int width, int height, TColour colour) {
  for (int row = std::max(y, 0); row < std::min(y + height, height_); ++row)
    for (int column = std::max(x, 0); column < std::min(x + width, width_); ++column) Blend(column, row, colour);
}

void TCanvas::VerticalGradient(int x, int y, int width, int height, TColour top, TColour bottom) {
  for (int row = 0; row < height; ++row) {
    // Each row is a one-pixel FillRect of its own colour; for height 3, t is 0, 0.5 and 1, and a
    // height of 1 gets the top colour alone.
    const TColour colour = Mix(top, bottom, height > 1 ? static_cast<double>(row) / (height - 1) : 0);
    FillRect(x, y + row, width, 1, colour);
  }
}

// The bounding box is rounded outward, and a pixel is filled when its centre (x + 0.5, y + 0.5)
// lies inside the ellipse.
void TCanvas::FillEllipse(double centreX, double centreY, double radiusX, double radiusY, TColour colour) {
  if (radiusX <= 0 || radiusY <= 0) return;
  const int top = static_cast<int>(std::floor(centreY - radiusY));
  const int bottom = static_cast<int>(std::ceil(centreY + radiusY));
  const int left = static_cast<int>(std::floor(centreX - radiusX));
  const int right = static_cast<int>(std::ceil(centreX + radiusX));
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) {
      const double dx = (x + 0.5 - centreX) / radiusX;
      const double dy = (y + 0.5 - centreY) / radiusY;
      if (dx * dx + dy * dy <= 1.0) Blend(x, y, colour);
    }
}

// Scanline fill: each row is sampled at its centre, and sorted edge crossings are paired off,
// which gives the even-odd rule. Rows are clipped to the canvas; columns are left to Blend, which
// ignores pixels outside it.
void TCanvas::FillPolygon(const std::vector<std::pair<double, double>>& points, TColour colour) {
  if (points.size() < 3) return;
  double minY = points[0].second, maxY = points[0].second;
  for (const auto& point : points) {
    minY = std::min(minY, point.second);
    maxY = std::max(maxY, point.second);
  }
  for (int y = std::max(static_cast<int>(std::floor(minY)), 0); y <= std::min(static_cast<int>(maxY), height_ - 1); ++y) {
    const double scanY = y + 0.5;
    std::vector<double> crossings;
    for (size_t i = 0; i < points.size(); ++i) {
      const auto& a = points[i];
      const auto& b = points[(i + 1) % points.size()];
      // The half-open test skips horizontal edges and counts a shared vertex once, and it
      // guarantees a.second != b.second, so the division below is never by zero.
      if ((a.second <= scanY) != (b.second <= scanY))
        crossings.push_back(a.first + (scanY - a.second) * (b.first - a.first) / (b.second - a.second));
    }
    std::sort(crossings.begin(), crossings.end());
    // A pixel is filled when its centre lies in [left, right): e.g. crossings 2.3 and 5.7 give
    // ceil(1.8) = 2 to below ceil(5.2) = 6, i.e. pixels 2..5.
    for (size_t i = 0; i + 1 < crossings.size(); i += 2)
      for (int x = static_cast<int>(std::ceil(crossings[i] - 0.5)); x < static_cast<int>(std::ceil(crossings[i + 1] - 0.5)); ++x)
        Blend(x, y, colour);
  }
}

// The line is drawn as a quadrilateral thickness wide around the segment; a zero-length line
// becomes a round dot of that diameter.
void TCanvas::Line(double x0, double y0, double x1, double y1, double thickness, TColour colour) {
  const double length = std::hypot(x1 - x0, y1 - y0);
  if (length == 0) {
    FillEllipse(x0, y0, thickness / 2, thickness / 2, colour);
    return;
  }
  // (nx, ny) is the segment's unit normal scaled to half the thickness.
  const double nx = -(y1 - y0) / length * thickness / 2;
  const double ny = (x1 - x0) / length * thickness / 2;
  FillPolygon({{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}}, colour);
}

// The side strips run only between the top and bottom ones, so no corner pixel is blended twice,
// which would darken translucent frames.
void TCanvas::FrameRect(int x, int y, int width, int height, int thickness, TColour colour) {
  FillRect(x, y, width, thickness, colour);
  FillRect(x, y + height - thickness, width, thickness, colour);
  FillRect(x, y + thickness, thickness, height - 2 * thickness, colour);
  FillRect(x + width - thickness, y + thickness, thickness, height - 2 * thickness, colour);
}

// Every pixel of the other canvas is blended, so its transparent pixels leave this one unchanged.
void TCanvas::Paste(const TCanvas& other, int x, int y) {
  for (int row = 0; row < other.height_; ++row)
    for (int column = 0; column < other.width_; ++column) Blend(x + column, y + row, other.At(column, row));
}

bool TCanvas::WritePng(const std::string& path) const {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports errors by jumping back to this setjmp with a nonzero value, which leaves ok
  // false, skips the writing and falls through to the cleanup.
  bool ok = png && info && setjmp(png_jmpbuf(png)) == 0;
  if (ok) {
    png_init_io(png, out);
    png_set_IHDR(png, info, width_, height_, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // One row buffer of 4 bytes per pixel (8-bit RGBA) is filled and written per row.
    std::vector<png_byte> row(static_cast<size_t>(width_) * 4);
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        const TColour& pixel = pixels_[static_cast<size_t>(y) * width_ + x];
        png_byte* texel = &row[static_cast<size_t>(x) * 4];
        texel[0] = pixel.r;
        texel[1] = pixel.g;
        texel[2] = pixel.b;
        texel[3] = pixel.a;
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  // The result is false when fclose fails, even if every row was written.
  return std::fclose(out) == 0 && ok;
}
