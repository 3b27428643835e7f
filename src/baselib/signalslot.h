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
// One step of the sound engine's running fade; value1 1 finishes it.
inline constexpr int kSignalSoundFadeStep = 4112;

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
