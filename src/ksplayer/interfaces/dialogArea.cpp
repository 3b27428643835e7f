// The dialog choice area: lines of the available parts, their layout,
// scrolling, hovering and drawing.
#include "ksplayer/interfaces/dialogArea.h"

#include "datastruct/kestrovane.h"
#include "datastruct/parentWalk.h"
#include "graphicslib/rect_ops.h"
#include "kscommon/fontManager.h"
#include "ksplayer/masterControl.h"
#include "kstables/condition.h"
#include "kstables/gameXmlNames.h"
#include "kstables/tableIds.h"
#include "kstables/text.h"

using namespace xmlname;

namespace {

// Returns null without a master control; callers then skip measuring, wrapping and drawing.
TFontManager* FontManager() {
  TMasterControl* control = GetMasterControl();
  return control ? control->GetFontManager() : nullptr;
}

// The character whose dialog settings the area takes: the game's current one.
TObjectHandle CurrentCharacter(const TObjectHandle& dialog) {
  // Without an owning project the character is empty, and SetDialog then reads its settings from
  // an empty handle.
  TKestrovane* project = dialog.GetOwner();
  return project ? project->GetGameObject().GetLink(GameCurrentCharacter) : TObjectHandle();
}

// The search resumes after the inserted text, so a replacement is never scanned again; for example
// "a<br/>b<br/>" becomes "a\nb\n".
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// A part must be available. With no condition it is offered; otherwise the condition's result must
// differ from the negate flag.
bool IsOffered(const TObjectHandle& part) {
  if (!part.GetBool(DialogPartAvailable)) return false;
  const TObjectHandle condition = part.GetLink(DialogPartCondition);
  return condition.IsNull() || TTCondition(condition).Evaluate() != part.GetBool(DialogPartConditionNegate);
}

// Uses the rectangle of the last draw, which SetDialog computes ahead of time for the arrows.
bool IsHit(const TPictureIO& picture, const TPoint& point) { return RectContainsPoint(picture.GetLastDrawRect(), point); }

}  // namespace

TDialogArea::TDialogArea() = default;

TDialogArea::~TDialogArea() = default;

// Fonts, character, area and pictures are not cleared here, because every SetDialog overwrites
// them. retiredActions_ is also left alone, so actions replaced while running are still tracked
// after the dialog ends.
void TDialogArea::Reset() {
  dialog_ = TObjectHandle();
  hoveredLine_ = -1;
  scrollIndex_ = 0;
  lines_.clear();
  lineRects_.clear();
  lineParts_.clear();
  upShown_ = downShown_ = upHovered_ = downHovered_ = false;
}

// The text is wrapped with whatever font is selected at the time of the call. SetDialog selects
// the inactive font first, so lines are measured in that font.
std::string TDialogArea::LineText(const TObjectHandle& part) const {
  std::string text = TTText(part.GetLink(DialogPartText)).GetText();
  ReplaceAll(text, "<br/>", "\n");
  if (TKestrovane* project = dialog_.GetOwner()) ReplaceValueTags(text, *project);
  // Everything from the first "<p" to the end of the text is dropped.
  if (const size_t pause = text.find("<p"); pause != std::string::npos) text.erase(pause);
  std::vector<std::string> rows{text};
  if (TFontManager* fonts = FontManager()) fonts->WrapLines(rows, area_.width);
  std::string joined;
  // The wrapped rows are joined back into one string, with a line break between each pair.
  for (size_t i = 0; i < rows.size(); ++i) joined += (i ? "\n" : "") + rows[i];
  return joined;
}

bool TDialogArea::SetDialog(const TObjectHandle& dialog) {
  // Reset comes first, so an empty dialog returns false and leaves no lines from the previous
  // dialog.
  Reset();
  if (dialog.IsNull()) return false;
  dialog_ = dialog;
  character_ = CurrentCharacter(dialog);
  activeFont_ = character_.GetLink(CharacterActiveDialogFont);
  inactiveFont_ = character_.GetLink(CharacterInactiveDialogFont);
  area_ = character_.GetRect(CharacterDialogArea);
  upActive_.CopyFrom(character_.GetSprite(CharacterDialogActiveScrollUp));
  upInactive_.CopyFrom(character_.GetSprite(CharacterDialogInactiveScrollUp));
  downActive_.CopyFrom(character_.GetSprite(CharacterDialogActiveScrollDown));
  downInactive_.CopyFrom(character_.GetSprite(CharacterDialogInactiveScrollDown));
  background_.CopyFrom(character_.GetSprite(CharacterDialogSprite));
  // Guards the spacing read; with no character it is 0.
  verticalSpace_ = character_.IsNull() ? 0 : character_.GetInt(CharacterDialogVerticalSpace);
  for (TPictureIO* arrow : {&upActive_, &upInactive_, &downActive_, &downInactive_}) arrow->EnsureLoaded();

  // With no usable area (y of -1 or height of at most 1), the whole game screen is used.
  if (area_.y == -1 || area_.height <= 1) {
    int width = 0, height = 0;
    if (TMasterControl* control = GetMasterControl()) control->GetGameSize(width, height);
    area_ = {0, 0, width, height};
  }
  TFontManager* fonts = FontManager();
  // This must come before LineText, which wraps rows by measuring in the selected font.
  if (fonts) fonts->SelectFont(inactiveFont_);

  TObjectList parts;
  dialog_.GetLinksSorted(DialogDialogParts, parts);
  for (const TObjectHandle& part : parts) {
    if (!IsOffered(part)) continue;
    lines_.push_back(LineText(part));
    lineRects_.emplace_back();
    lineParts_.push_back(part);
  }
  // Lines are stacked from the top of the area whether or not they fit, and IsLineVisible decides
  // what shows. For example, with area y 400, heights 20 and 40 and spacing 5, the rects start at
  // 400 and 425.
  int y = area_.y;
  for (size_t i = 0; i < lines_.size(); ++i) {
    TSize size;
    if (fonts) fonts->GetTextSize(lines_[i], size);
    lineRects_[i] = {area_.x, y, size.width, size.height};
    y += size.height + verticalSpace_;
  }
  // The hover test reads where each arrow would be drawn, also before the
  // first frame draws it.
  for (TPictureIO* arrow : {&upActive_, &upInactive_, &downActive_, &downInactive_}) {
    TRect source;
    TRectF dest;
    arrow->ComputeDrawRects(source, dest);
  }
  UpdateArrows();
  return true;
}

void TDialogArea::UpdateArrows() {
  // The down arrow shows while the last line's bottom is below the area's bottom. For area y 400
  // and height 100 the bottom is 499, and a last line at 470 with height 40 ends at 509, so the
  // arrow shows.
  upShown_ = scrollIndex_ > 0;
  downShown_ = false;
  if (!lineRects_.empty()) {
    const TRect& last = lineRects_.back();
    downShown_ = last.y + last.height - 1 > area_.y + area_.height - 1;
  }
}

bool TDialogArea::IsLineVisible(size_t line) const {
  if (line >= lineRects_.size()) return false;
  const TRect& r = lineRects_[line];
  // A line must lie wholly inside the area vertically; a line that is only partly inside is
  // neither drawn nor hovered.
  return r.y >= area_.y && r.y + r.height - 1 <= area_.y + area_.height - 1;
}

void TDialogArea::Draw() {
  if (dialog_.IsNull()) return;
  background_.Draw(1.0f, -1);
  if (TFontManager* fonts = FontManager()) {
    for (size_t i = 0; i < lines_.size(); ++i) {
      if (!IsLineVisible(i)) continue;
      // A hovered arrow takes precedence, so no line is lit while the mouse is over an arrow.
      const bool lit = static_cast<int>(i) == hoveredLine_ && !upHovered_ && !downHovered_;
      fonts->SelectFont(lit ? activeFont_ : inactiveFont_);
      fonts->DrawText(lines_[i], 0, {lineRects_[i].x, lineRects_[i].y}, 1.0f);
    }
  }
  if (upShown_) (upHovered_ ? upActive_ : upInactive_).Draw(1.0f, -1);
  if (downShown_) (downHovered_ ? downActive_ : downInactive_).Draw(1.0f, -1);
}

bool TDialogArea::UpdateHover(const TPoint& point) {
  // The old state is kept so the return value reports any change to the line or either arrow.
  const int line = hoveredLine_;
  const bool up = upHovered_, down = downHovered_;
  hoveredLine_ = -1;
  // Both arrow pictures share one place, so the active picture's rect serves for hit testing in
  // either state.
  upHovered_ = upShown_ && IsHit(upActive_, point);
  downHovered_ = downShown_ && IsHit(downActive_, point);
  // Only lines inside the area are tested, and the first visible line that contains the point
  // wins.
  if (RectContainsPoint(area_, point))
    for (size_t i = 0; i < lineRects_.size(); ++i)
      if (IsLineVisible(i) && RectContainsPoint(lineRects_[i], point)) {
        hoveredLine_ = static_cast<int>(i);
        break;
      }
  return line != hoveredLine_ || up != upHovered_ || down != downHovered_;
}

void TDialogArea::Scroll(int lines) {
  // Up: the line that comes back into view moves the list; down: the one
  // that goes.
  const size_t moving = static_cast<size_t>(lines < 0 ? scrollIndex_ - 1 : scrollIndex_);
  const int distance = lineRects_[moving].height + verticalSpace_;
  for (TRect& rect : lineRects_) rect.y += lines < 0 ? distance : -distance;
  scrollIndex_ += lines;
  UpdateArrows();
}

void TDialogArea::Update() {
  // Callers pass only +1 or -1. The checks below keep the index that Scroll reads within the
  // lines.
  const int count = static_cast<int>(lines_.size());
  if (upHovered_) {
    // Back up from any scrolled place, the last one included.
    if (count > 0 && scrollIndex_ > 0) Scroll(-1);
    return;
  }
  if (downHovered_) {
    // The list may scroll until the last line itself has gone out of view at the top.
    if (count > 0 && scrollIndex_ < count) Scroll(1);
    return;
  }
  // A click on no line and no arrow does nothing; choosing a line also ends the dialog.
  if (hoveredLine_ >= 0 && hoveredLine_ < static_cast<int>(lineParts_.size()))
    ChoosePart(lineParts_[static_cast<size_t>(hoveredLine_)]);
}

TObjectHandle TDialogArea::GetOwnerCharacter() const { return OwnerCharacterOf(dialog_); }

TObjectHandle TDialogArea::OwnerCharacterOf(const TObjectHandle& dialog) {
  // The dialog itself counts when it is a character; otherwise the nearest ancestor from the
  // Characters table is used.
  auto isCharacter = [](const TObjectHandle& object) { return object.GetObjectId().GetTableId() == eCharacters; };
  if (!dialog.IsNull() && isCharacter(dialog)) return dialog;
  return FindAncestor(dialog, isCharacter);
}
