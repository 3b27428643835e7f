// TDialogArea: the choice of what the current character says while a dialog
// runs. The dialog's available parts become lines laid out in the
// character's dialog area (wrapped to its width, one line under the other),
// the line under the mouse is drawn in the active font, two arrows scroll
// the list, and a click on a line builds the dialog action (the line said by
// the character, the answer said by the dialog's owner, the part's own
// action, then the next dialog) and starts it. The game control owns the one
// area and calls it: SetDialog when a dialog starts or a savegame is loaded,
// UpdateHover on every mouse move, Update on every click, Draw when
// painting, Reset when the dialog ends.
#pragma once

#include <string>
#include <vector>

#include "baselib/geometry.h"
#include "datastruct/objecthandle.h"
#include "graphicslib/picture.h"

class TKestrovane;

class TDialogArea {
 public:
  TDialogArea();
  ~TDialogArea();
  TDialogArea(const TDialogArea&) = delete;
  TDialogArea& operator=(const TDialogArea&) = delete;

  // Shows the dialog's available parts; an empty dialog leaves the area
  // reset (false).
  bool SetDialog(const TObjectHandle& dialog);
  // No dialog, no lines, nothing hovered, not scrolled.
  void Reset();
  void Draw();
  // The hover state at the mouse point; true when it changed.
  bool UpdateHover(const TPoint& point);
  bool HasHoveredLine() const { return hoveredLine_ != -1; }
  // A click: scrolls when an arrow is hovered, else chooses the hovered line.
  void Update();
  void UpdateArrows();
  // The Characters object that holds the dialog (up the parent chain);
  // empty when none does.
  TObjectHandle GetOwnerCharacter() const;
  const TObjectHandle& GetDialog() const { return dialog_; }
  // After a load: the dialog action of the line the state names in
  // GameCurrentDialogAction, made again. Savegames hold no actions, only
  // their active copies and the game object's links: the state's running
  // actions that ran its copy (GameDialogAction) run the one made again,
  // those whose action is neither the game file's nor that copy do not go
  // on (a warning says so). The action made again has the parts the
  // choice made, in the same places.
  void RestoreDialogAction(TKestrovane& project);

  // What is shown, line by line.
  const std::vector<std::string>& GetLines() const { return lines_; }
  const std::vector<TRect>& GetLineRects() const { return lineRects_; }
  const TObjectList& GetLineParts() const { return lineParts_; }
  // Inside the area from top to bottom; nothing is clipped sideways.
  bool IsLineVisible(size_t line) const;
  int GetHoveredLine() const { return hoveredLine_; }
  int GetScrollIndex() const { return scrollIndex_; }
  const TRect& GetArea() const { return area_; }
  bool IsUpShown() const { return upShown_; }
  bool IsDownShown() const { return downShown_; }
  bool IsUpHovered() const { return upHovered_; }
  bool IsDownHovered() const { return downHovered_; }

 private:
  // The text of a part as a line: the current language, "<br/>" as line
  // breaks, value tags replaced, cut before "<p", wrapped to the area.
  std::string LineText(const TObjectHandle& part) const;
  void Scroll(int lines);
  // dialogChoice.cpp: the chosen line's action, started, and the dialog ended.
  void ChoosePart(const TObjectHandle& part);
  // The dialog action of a chosen part, in the project's GameDialogAction: a
  // copy of the part's linked or own action, or an empty action. A dialog
  // action that still runs keeps its parts: it is moved out of the way (and
  // remembered) and a new one is made; those that no longer run are deleted.
  TObjectHandle MakeDialogAction(TKestrovane& project, const TObjectHandle& part);
  // The line, the answer and what follows, put around the action's parts.
  static void AddLineParts(TKestrovane& project, const TObjectHandle& action, const TObjectHandle& part,
                           const TObjectHandle& dialog, const TObjectHandle& character);
  static TObjectHandle OwnerCharacterOf(const TObjectHandle& dialog);
  // The line named in the game object, which the action was made for.
  void Remember(TKestrovane& project, const TObjectHandle& part);

  TObjectHandle dialog_;
  std::vector<std::string> lines_;
  std::vector<TRect> lineRects_;
  TObjectList lineParts_;
  int hoveredLine_ = -1;
  bool upShown_ = false;
  bool downShown_ = false;
  bool upHovered_ = false;
  bool downHovered_ = false;
  TObjectHandle activeFont_;
  TObjectHandle inactiveFont_;
  TObjectHandle character_;
  TRect area_;
  TPictureIO upActive_;
  TPictureIO upInactive_;
  TPictureIO downActive_;
  TPictureIO downInactive_;
  TPictureIO background_;
  int scrollIndex_ = 0;
  int verticalSpace_ = 0;
  // Dialog actions replaced while they still ran, held by no field until
  // they end.
  TObjectList retiredActions_;
};

// Whether a dialog has a part that may still be chosen.
bool HasAvailablePart(const TObjectHandle& dialog);
