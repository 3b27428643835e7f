// Signals: numbered records sent synchronously to a receiver (the game
// control, the sound engine, the font manager), which may answer in a reply
// record of the same form.
#pragma once

#include <filesystem>
#include <string>

// Load progress: value1 steps done of value2 steps in all.
inline constexpr int kSignalLoadProgress = 256;
// Text drawn by the font manager with its current font, at (value1, value2):
// the whole text with each line centred, or its "\n"-separated lines.
inline constexpr int kSignalDrawText = 8195;
inline constexpr int kSignalDrawTextLines = 8196;
// The game loop, reached by the renderer's blocking transitions: one frame
// update, the interfaces painted alone, the frame's content painted without
// beginning or ending a frame.
inline constexpr int kSignalFrameUpdate = 4113;
inline constexpr int kSignalPaintInterfaces = 8193;
inline constexpr int kSignalPaint = 8194;

// The sound engine's requests: the engine answers them, and code that holds
// only a signal receiver for it (a text's speech, the renderer's fades)
// sends them. A request with a file names it in the message's file. The
// renderer's transitions step the running fade with the last one.
inline constexpr int kSignalSoundIsPlayingByFile = 4096;  // reply value1: 1 while the file plays
inline constexpr int kSignalSoundIsMuted = 4097;
inline constexpr int kSignalSoundMute = 4098;             // value1: mute (1) or not
inline constexpr int kSignalSoundIsDisabled = 4099;
inline constexpr int kSignalSoundMusicVolume = 4100;      // the group volumes: reply value1, 0..100
inline constexpr int kSignalSoundSpeechVolume = 4101;
inline constexpr int kSignalSoundMovieVolume = 4102;
inline constexpr int kSignalSoundGlobalVolume = 4103;
inline constexpr int kSignalSoundStart = 4104;            // volume, balance, loop, kind in value1..4
inline constexpr int kSignalSoundStopByFile = 4111;
inline constexpr int kSignalSoundFadeStep = 4112;         // value1: 1 finishes the fade

struct TSignalMessage {
  explicit TSignalMessage(int code = -1, int value1 = -1, int value2 = -1, int value3 = -1, int value4 = -1)
      : code(code), value1(value1), value2(value2), value3(value3), value4(value4) {}

  int code;
  std::string text;
  std::filesystem::path file;
  // -1 when unset.
  int value1;
  int value2;
  int value3;
  int value4;
};

class TSignalSlot {
 public:
  virtual ~TSignalSlot() = default;
  virtual void OnSignal(const TSignalMessage& message, TSignalMessage& reply) = 0;
};
