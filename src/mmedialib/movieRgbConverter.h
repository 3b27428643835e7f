// Turns decoded video frames into the tightly packed 24-bit RGB rows the
// renderer's movie texture takes (its upload assumes rows of exactly
// width x 3 bytes). Widths whose rows are not aligned for the converter's
// vector code go through an aligned scratch picture first. The converter is
// made once per picture size and format, with the frame's colour range
// (full-range JPEG pictures look as bright as they should).
#pragma once

#include <cstdint>
#include <vector>

struct AVFrame;
struct SwsContext;

class TMovieRgbConverter {
 public:
  TMovieRgbConverter() = default;
  ~TMovieRgbConverter();
  TMovieRgbConverter(const TMovieRgbConverter&) = delete;
  TMovieRgbConverter& operator=(const TMovieRgbConverter&) = delete;

  // Fills rgb (resized to width x height x 3) from the frame; false when the
  // frame's format or size cannot be converted.
  bool Convert(const AVFrame& frame, std::vector<uint8_t>& rgb);

 private:
  bool Prepare(const AVFrame& frame);

  SwsContext* scaler_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int format_ = -1;
  bool fullRange_ = false;
  std::vector<uint8_t> scratch_;
};
