// TFontManager: every font of the running game (one TCFont per object of the
// Fonts table, in table order) and the current font. Callers select a font,
// by its object or by index, and then measure, break and draw through the
// manager, which works on the current font. It also answers the two text
// signals, so code that holds only a signal receiver (movie subtitles) can
// draw text. The game control creates and owns the one manager.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "baselib/geometry.h"
#include "baselib/signalslot.h"
#include "datastruct/objecthandle.h"

class TCFont;

class TFontManager : public TSignalSlot {
 public:
  TFontManager();
  ~TFontManager() override;
  TFontManager(const TFontManager&) = delete;
  TFontManager& operator=(const TFontManager&) = delete;

  // Appends one font per object; indexes follow the list's order.
  void CreateFonts(const std::vector<TObjectHandle>& fonts);
  int GetFontCount() const { return static_cast<int>(fonts_.size()); }

  // Makes the font of that object current; none when no font matches.
  void SelectFont(const TObjectHandle& font);
  // Out-of-range indexes wrap (-1 is the last font) and come back wrapped;
  // without fonts nothing is selected and the index stays.
  void SelectFontByIndex(int& index);
  // The font of that object, which also becomes current; null when none.
  TCFont* FindFont(const TObjectHandle& font);
  // Null when no font is current.
  TCFont* GetCurrentFont() const;

  // Measuring, breaking and drawing with the current font; without one,
  // sizes are zero and nothing is broken or drawn.
  int GetLineHeight() const;
  void GetTextSize(const std::string& text, TSize& size) const;
  // Width of the widest line, height of all lines with the vertical spacing.
  void GetTextExtent(const std::vector<std::string>& lines, TSize& size) const;
  // Appends the text broken at the current font's own width limit.
  void BreakText(const std::string& text, std::vector<std::string>& lines) const;
  // Breaks every line of the list at the limit; pieces take the line's place.
  void WrapLines(std::vector<std::string>& lines, int limit) const;
  // Alignment kinds as TTextAlignment; colour 0xBBGGRR, or -1 for the font's
  // own (TrueType fonts only: bitmap fonts keep their picture's colours).
  void DrawText(const std::string& text, int kind, const TPoint& position, float alpha, int colour = -1) const;
  // Lines already broken and measured (one width per line).
  void DrawLines(const std::vector<std::string>& lines, const std::vector<int>& widths, int kind,
                 const TPoint& position, float alpha, int colour = -1) const;

  // kSignalDrawText: the message's text centred on (value1, value2);
  // kSignalDrawTextLines: its "\n"-separated lines, each centred there.
  void OnSignal(const TSignalMessage& message, TSignalMessage& reply) override;

 private:
  std::vector<std::unique_ptr<TCFont>> fonts_;
  size_t current_ = 0;  // fonts_.size(): none
};
