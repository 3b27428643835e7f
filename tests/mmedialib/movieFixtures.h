// Movies made by the tests themselves with FFmpeg's encoders and muxers:
// greyscale pictures that carry their frame number (or a flash, or a bar),
// tones on audio tracks, and SRT or ASS subtitle tracks, each track with a
// language tag, in a Matroska file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct TMovieClip {
  enum TPicture {
    kFrameCounter,  // the frame number in eight black or white bands
    kFlash,         // black, but white at flashFrame
    kBar,           // black with a white vertical bar at a third of the width
    kScenery,       // moving diagonal shades with a little grain (benchmarks)
    kPainted,       // whatever painter draws (the demo game's intro)
  };
  // Draws picture index into the Y, U and V planes of a 4:2:0 picture.
  using TPainter = std::function<void(int index, int width, int height, uint8_t* const planes[3],
                                      const int strides[3])>;
  struct TTone {
    std::string language;
    double frequency = 440;
    double from = 0;     // seconds; silence outside [from, to)
    double to = 1e9;
    double seconds = 2;  // length of the track
    int channels = 1;
    int sampleRate = 44100;
  };
  struct TSubtitle {
    bool ass = false;  // ASS track, else SRT
    std::string language;
    double start = 0;
    double end = 0;
    std::string text;  // as stored: SRT text, or the ASS event's text field
  };

  int width = 160;
  int height = 96;
  int fps = 25;
  int frames = 50;  // 0: no video track
  TPicture picture = kFrameCounter;
  int flashFrame = 25;
  TPainter painter;  // for kPainted
  std::string videoCodec = "mpeg4";
  // Frames from this one on are twice as wide and high (a size change).
  int resizeAtFrame = -1;
  // The lower half of each picture is noise, so pictures take room.
  bool noise = false;
  std::vector<TTone> audio;
  std::vector<TSubtitle> subtitles;
};

// Writes the clip; false with a reason when FFmpeg refuses.
bool WriteMovieClip(const std::filesystem::path& path, const TMovieClip& clip, std::string& error);

// The frame number shown by a frame-counter picture in packed RGB rows, or
// -1 when the bands cannot be read.
int ReadFrameCounter(const uint8_t* rgb, int width, int height);
// Mean brightness 0..255 of packed RGB rows.
double MeanBrightness(const uint8_t* rgb, int width, int height);
