// TConsole: the in-game debug console of editor project files. A one-line
// command prompt over the top of the game picture with the output of the
// last command below it, a completion list under the word being typed, a
// history of 25 commands, and two inspection views (texture pages, running
// animations) in place of the output. It also switches the memory chart.
//
// It opens with Tab and sees every key first while open; with a packed game
// file (a ".kes" container) it never opens and passes every key on. The
// master control owns it: the game control hands it each key first
// (TMasterControl::HandleConsoleKey), draws it once per frame after the game
// picture is in the window (TMasterControl::DrawConsole) and lets it size
// itself once the game is initialised (InitLayout).
//
// The command language (parsing, running, completion lists) is in
// consoleParser.cpp, consoleCommands.cpp and consoleCompletion.cpp; key
// handling in consoleKeys.cpp, drawing in consoleDraw.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "baselib/stopwatch.h"

class TFontManager;
class TKestrovane;
class TMasterControl;

// One key press or text input as the main loop delivers it: the typed text
// (empty for a key press), SDL's key code (kTextInputKeyCode for text) and
// SDL's modifier mask.
struct TConsoleKey {
  std::string text;
  int keyCode = 0;
  int modifiers = 0;
};

class TConsole {
 public:
  // Verbs of the command language.
  enum TVerb : int { eInvalid = -1, eNone = 0, eChange = 1, eSet, ePrint, eShow, eClear, eAdd, eRemove, eExec, eHelp };
  // Keywords; -1 for a word that is not a keyword of the verb.
  enum TKeyword : int {
    eNoKeyword = -1,
    eKeyAnimations = 1,
    eKeyCharacterAnimation,
    eKeyPreloadedAnimations,
    eKeyActions,
    eKeyCondition,
    eKeyConditions,
    eKeyValue,
    eKeyValues,
    eKeyScenes,
    eKeyCharacters,
    eKeyObjectAnimation,
    eKeyScene,
    eKeyCharacter,
    eKeyCharacterToObject,
    eKeyCharacterToScene,
    eKeyCharacterToSceneObject,
    eKeyItem,
    eKeyAction,
    eKeyAnimation,
    eKeyOutfit,
    eKeyCache,
    eKeyLog,
    eKeyTrace,
    eKeyConsoleAlpha,
    eKeyConsoleFont,
    eKeyConsoleBgColor,
    eKeyConsoleBgAlpha,
    eKeyConsoleCommandBgColor,
    eKeyConsoleCommandBgAlpha,
    eKeyConsoleTextWrap,
    eKeyTextures,
    eKeyAnimationDetails,
    eKeySounds,
  };
  enum TSwitch : int { eNoSwitch = -1, eTrue = 1, eFalse, eOn, eOff };
  enum TTraceKind : int { eNoTrace = -1, eTraceAll = 1, eTracePicture, eTraceAnimation, eTraceAction };
  enum TShowMode : int { eShowOutput = 0, eShowTextures = 1, eShowAnimationDetails = 2 };

  static constexpr size_t kHistorySize = 25;
  static constexpr float kDefaultZoom = 2.5f;

  explicit TConsole(TMasterControl& owner);

  // Answers true when the console consumed the key: always while it is
  // open, and for the Tab that opens it.
  bool HandleKey(const TConsoleKey& key);
  // The memory chart when switched on, then the open console.
  void Draw();
  // Margins from the game's width, then the completion rows; once the game
  // is initialised.
  void InitLayout();
  // Empties the input line and the parsed command.
  void Reset();
  void UpdateCompletionRows();
  // "Total size of all active animations in graphics memory: " and the size.
  std::string PrintAnimationMemory() const;

  // The command language.
  void ParseCommand();
  void RunCommand();
  void ComputeArgumentKinds();
  void BuildKeywordLists(int kind);
  // A colour name (case ignored) as 0xBBGGRR; false for another word.
  static bool ColorFromName(const std::string& name, int& colour);
  // A decimal integer of the 32-bit range, and nothing else.
  static bool ParseDecimal(const std::string& text, int& value);

  // The word at the caret, as the completion sees it.
  struct TWordAtCaret {
    size_t index = 0;  // words that end before the caret
    size_t start = 0;  // first character of the word's text
    size_t end = 0;    // after its terminator, at most the line's length
    bool quoted = false;
    bool insideWord = false;
    std::string text;  // empty when the caret is not inside a word
  };
  TWordAtCaret AnalyseInputLine() const;
  void FilterCandidates(const std::string& word);

  // State, for the game control, the views and tests.
  bool IsOpen() const { return open_; }
  bool IsMemoryChartShown() const { return memoryChart_; }
  const std::string& GetInputLine() const { return inputLine_; }
  // Puts a line into the prompt with the caret at its end.
  void SetInputLine(const std::string& line);
  size_t GetCaret() const { return caret_; }
  const std::vector<std::string>& GetOutput() const { return output_; }
  const std::vector<std::string>& GetHistory() const { return history_; }
  int GetOutputPage() const { return outputPage_; }
  int GetShowMode() const { return showMode_; }
  int GetViewIndex() const { return viewIndex_; }
  float GetZoom() const { return zoom_; }
  int GetTextureOffsetX() const { return textureOffsetX_; }
  int GetTextureOffsetY() const { return textureOffsetY_; }
  const std::vector<std::string>& GetCandidates() const { return candidates_; }
  // The candidates shown: count, first, selected row; 0 shown hides the list.
  size_t GetShownCount() const { return shownCount_; }
  size_t GetFirstShown() const { return firstShown_; }
  size_t GetSelectedRow() const { return selectedRow_; }
  size_t GetListRows() const { return listRows_; }
  const std::vector<int>& GetArgumentKinds() const { return argumentKinds_; }
  int GetVerb() const { return verb_; }
  int GetKeyword() const { return keyword_; }
  const std::string& GetArgument(int slot) const { return arguments_[slot]; }
  const std::string& GetValue() const { return value_; }
  bool HasTooManyArguments() const { return tooManyArguments_; }
  int GetMarginX() const { return marginX_; }
  int GetMarginY() const { return marginY_; }
  float GetTextAlpha() const { return textAlpha_; }
  float GetOutputBackgroundAlpha() const { return outputBackgroundAlpha_; }
  float GetCommandBackgroundAlpha() const { return commandBackgroundAlpha_; }
  int GetOutputBackgroundColour() const { return outputBackgroundColour_; }
  int GetCommandBackgroundColour() const { return commandBackgroundColour_; }
  bool IsTextWrapOn() const { return textWrap_; }
  int GetConsoleFont() const { return consoleFont_; }

 private:
  // Key handling.
  void HandleTextureViewKeys(int keyCode);
  void EnterLine();
  void AcceptCandidate(const TWordAtCaret& word);
  void HideCandidates();
  void StepHistory(bool toNewer);
  void RebuildCandidates(const TWordAtCaret& word);
  // Drawing.
  void DrawOutput(TFontManager& fonts, int lineHeight);
  void DrawTextureView(TFontManager& fonts, int lineHeight);
  void DrawAnimationView(TFontManager& fonts, int lineHeight);
  void DrawCompletionList(TFontManager& fonts, int lineHeight);
  // Commands.
  void RunChange();
  void RunSet();
  void RunSetConsole();
  void RunPrint();
  void RunShow();
  void RunClear();
  void RunItem(bool add);
  void RunRemove();
  void RunExec();
  void RunHelp();
  void SetTrace(bool on);
  void ObjectNotFound(const std::string& name);
  void Say(const std::string& line) { output_.push_back(line); }
  void WrapOutput();
  TKestrovane* Project() const;
  TFontManager* Fonts() const;
  int TextWidth(TFontManager& fonts, const std::string& text) const;

  TMasterControl& owner_;

  std::vector<std::string> history_;
  size_t historyCursor_ = 0;  // history_.size(): the end marker
  int outputPage_ = 0;
  std::vector<std::string> output_;
  bool open_ = false;
  bool memoryChart_ = false;
  int textureOffsetX_ = 0;
  int textureOffsetY_ = 0;
  float zoom_ = kDefaultZoom;
  // UTF-8; the caret is a byte position at the start of a character.
  std::string inputLine_;
  std::string arguments_[3];
  std::string value_;
  bool tooManyArguments_ = false;
  size_t caret_ = 0;
  int horizontalScroll_ = 0;
  TStopwatch caretBlink_;
  bool caretVisible_ = true;
  bool textWrap_ = true;
  int consoleFont_ = 0;
  float textAlpha_ = 1.0f;
  float outputBackgroundAlpha_ = 0.6f;
  float commandBackgroundAlpha_ = 0.7f;
  int outputBackgroundColour_ = 0xFF0000;
  int commandBackgroundColour_ = 0xA00000;
  int marginX_ = 10;
  int marginY_ = 10;
  int verb_ = eNone;
  int keyword_ = 0;
  int switchWord_ = 0;
  int traceKind_ = 0;
  int showMode_ = eShowOutput;
  int viewIndex_ = 0;
  size_t listWordIndex_ = 0;
  int sceneArgument_ = -1;
  std::vector<int> argumentKinds_{0};
  std::vector<std::string> candidates_;
  size_t shownCount_ = 0;
  size_t firstShown_ = 0;
  int listX_ = 0;
  bool listXPending_ = true;
  size_t selectedRow_ = 0;
  size_t listRows_ = 0;
  int listBackgroundColour_ = 0x000000;
  int selectedRowColour_ = 0x0000D0;
  int listFrameColour_ = 0xA0A0A0;
  float listAlpha_ = 0.7f;
  float selectedRowAlpha_ = 0.9f;
};
