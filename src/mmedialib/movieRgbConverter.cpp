// Frame conversion to packed RGB.
#include "mmedialib/movieRgbConverter.h"

#include <cstring>

#include "mmedialib/moviePictureBudget.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace {
// Row alignment that keeps the converter on its vector code (vector
// storage is 16-byte aligned, as the converter wants its start).
constexpr int kRowAlignment = 16;

// The JPEG formats are the plain ones at full range; the converter wants
// them named so, with the range set apart.
AVPixelFormat WithoutJpegRange(AVPixelFormat format, bool& fullRange) {
  switch (format) {
    case AV_PIX_FMT_YUVJ420P: fullRange = true; return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P: fullRange = true; return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P: fullRange = true; return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P: fullRange = true; return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P: fullRange = true; return AV_PIX_FMT_YUV411P;
    default: return format;
  }
}

}  // namespace

TMovieRgbConverter::~TMovieRgbConverter() { sws_freeContext(scaler_); }

bool TMovieRgbConverter::Prepare(const AVFrame& frame) {
  bool fullRange = frame.color_range == AVCOL_RANGE_JPEG;
  const AVPixelFormat format = WithoutJpegRange(static_cast<AVPixelFormat>(frame.format), fullRange);
  if (scaler_ && frame.width == width_ && frame.height == height_ && frame.format == format_ &&
      fullRange == fullRange_)
    return true;
  sws_freeContext(scaler_);
  scaler_ = sws_getContext(frame.width, frame.height, format, frame.width, frame.height, AV_PIX_FMT_RGB24,
                           SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
  if (!scaler_) return false;
  const int* coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
  sws_setColorspaceDetails(scaler_, coefficients, fullRange ? 1 : 0, coefficients, 1, 0, 1 << 16, 1 << 16);
  width_ = frame.width;
  height_ = frame.height;
  format_ = frame.format;
  fullRange_ = fullRange;
  return true;
}

bool TMovieRgbConverter::Convert(const AVFrame& frame, std::vector<uint8_t>& rgb) {
  const int width = frame.width, height = frame.height;
  // Sizes from the file are refused before buffers are sized by them.
  if (!MoviePicturesFit(width, height)) return false;
  if (!Prepare(frame)) return false;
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
