// Frame conversion to packed RGB.
#include "mmedialib/movieRgbConverter.h"

#include <cstring>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace {
// Row alignment that keeps the converter on its vector code (vector
// storage is 16-byte aligned, as the converter wants its start).
constexpr int kRowAlignment = 16;
// Larger pictures than any texture can hold are refused before sizing
// buffers by them.
constexpr int kMaxSide = 16384;
}  // namespace

TMovieRgbConverter::~TMovieRgbConverter() { sws_freeContext(scaler_); }

bool TMovieRgbConverter::Convert(const AVFrame& frame, std::vector<uint8_t>& rgb) {
  const int width = frame.width, height = frame.height;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
  scaler_ = sws_getCachedContext(scaler_, width, height, static_cast<AVPixelFormat>(frame.format), width, height,
                                 AV_PIX_FMT_RGB24, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
  if (!scaler_) return false;
  const int rowBytes = width * 3;
  rgb.resize(static_cast<size_t>(rowBytes) * height);
  if (rowBytes % kRowAlignment == 0) {
    uint8_t* planes[4] = {rgb.data(), nullptr, nullptr, nullptr};
    const int strides[4] = {rowBytes, 0, 0, 0};
    return sws_scale(scaler_, frame.data, frame.linesize, 0, height, planes, strides) == height;
  }
  // Odd sizes: convert into padded rows, then pack them.
  const int padded = (rowBytes + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
  scratch_.resize(static_cast<size_t>(padded) * height + kRowAlignment);
  uint8_t* base = scratch_.data();
  base += (kRowAlignment - reinterpret_cast<uintptr_t>(base) % kRowAlignment) % kRowAlignment;
  uint8_t* planes[4] = {base, nullptr, nullptr, nullptr};
  const int strides[4] = {padded, 0, 0, 0};
  if (sws_scale(scaler_, frame.data, frame.linesize, 0, height, planes, strides) != height) return false;
  for (int y = 0; y < height; ++y)
    std::memcpy(rgb.data() + static_cast<size_t>(y) * rowBytes, base + static_cast<size_t>(y) * padded, rowBytes);
  return true;
}
