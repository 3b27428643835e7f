// Test fixture of the debug console: the runtime seams (recording renderer,
// fixed clock, test project and game control) with a 640 x 480 game and one
// bitmap font of 6 x 10 glyphs, so every text measures 6 pixels a character
// and a line is 10 pixels high. Keys go in as the main loop sends them.
#pragma once

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kscommon/fontManager.h"
#include "ksplayer/debug/console.h"
#include "testsupport/runtime_fixture.h"

class ConsoleTest : public ::testing::Test {
 protected:
  static constexpr int kGlyphWidth = 6;
  static constexpr int kLineHeight = 10;

  ConsoleTest() { SetGameSize(640, 480); }

  TConsole& Console() { return runtime.control.GetConsole(); }
  // The game's resolution, and the layout that follows from it.
  void SetGameSize(int width, int height) {
    runtime.project.gameObject.SetPoint(xmlname::GameWindowResolution, {width, height}, kWriteOnChange);
    runtime.control.SetGameSize(width, height);
    Console().InitLayout();
  }
  bool Press(int keyCode, int modifiers = 0) { return Console().HandleKey({std::string(), keyCode, modifiers}); }
  void Type(const std::string& text) {
    for (char c : text) Console().HandleKey({std::string(1, c), kTextInputKeyCode, 0});
  }
  void Open() {
    if (!Console().IsOpen()) Press(SDLK_TAB);
  }
  // The output of one command line, run as Enter would run it.
  std::vector<std::string> Run(const std::string& line) {
    Console().SetInputLine(line);
    Console().ParseCommand();
    Console().RunCommand();
    return Console().GetOutput();
  }
  std::string RunOne(const std::string& line) {
    const std::vector<std::string> output = Run(line);
    return output.size() == 1 ? output.front() : "(" + std::to_string(output.size()) + " lines)";
  }
  // The candidates the list shows.
  std::vector<std::string> Shown() {
    const std::vector<std::string>& all = Console().GetCandidates();
    const size_t first = Console().GetFirstShown();
    return {all.begin() + static_cast<long>(first), all.begin() + static_cast<long>(first + Console().GetShownCount())};
  }

  TRuntimeFixture runtime;
  struct TFonts {
    explicit TFonts(TRuntimeFixture& runtime) {
      manager.CreateFonts({runtime.project.BitmapFont("Console", kGlyphWidth, kLineHeight)});
      runtime.control.fonts = &manager;
    }
    TFontManager manager;
  } fonts{runtime};
};
