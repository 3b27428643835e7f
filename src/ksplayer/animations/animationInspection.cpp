// What the debug console reads of the running animations: counts, lists,
// lookups, the dump lines and the frame preview. Nothing here changes an
// animation.
#include "ksplayer/animations/animationInspection.h"

#include <cstdio>

#include "datastruct/kestrovane.h"
#include "graphicslib/graphics_instance.h"
#include "graphicslib/graphics_interface.h"
#include "graphicslib/picture.h"
#include "ksplayer/animations/animationGame.h"
#include "ksplayer/animations/animationOwner.h"
#include "ksplayer/animations/runningAnimations.h"
#include "kstables/gameXmlNames.h"
#include "kstables/isInTable.h"
#include "kstables/tableIds.h"

using namespace xmlname;

namespace {

template <typename... Args>
std::string Format(const char* format, Args... args) {
  char text[1024];
  std::snprintf(text, sizeof(text), format, args...);
  return text;
}

const char* TrueFalse(bool value) { return value ? "true" : "false"; }

// What kind of animation it is, from the object that holds it.
const char* AnimationType(const TObjectHandle& animation) {
  // Objects are checked first and split by ObjectIsItem. An outfit's animation is named by the
  // outfit field it is linked from, so a field outside the five listed gives the undefined label.
  // Cursor and button parents follow, and any other parent gives "unknown".
  const TObjectHandle parent = animation.GetParent();
  if (IsInTable(parent, eObjects)) return parent.GetBool(ObjectIsItem) ? "item animation" : "object animation";
  if (IsInTable(parent, eOutfits)) {
    switch (animation.GetParentField()) {
      case OutfitWalkAnimations: return "walk animation";
      case OutfitTalkAnimations: return "talk animation";
      case OutfitRandomAnimations: return "random animation";
      case OutfitStandingAnimations: return "standing animation";
      case OutfitCharacterAnimations: return "character animation";
      default: return "undefined outfit animation";
    }
  }
  if (IsInTable(parent, eCursors)) return "cursor animation";
  if (IsInTable(parent, eButtons)) return "button animation";
  return "unknown";
}

// Takes every link of fieldId from index 0 and compares names exactly. On the first hit it stores
// that animation in found and returns true; on a miss, found is left as it was.
bool FindNamed(const TObjectHandle& holder, int fieldId, const std::string& name, TObjectHandle& found) {
  TObjectList animations;
  holder.GetLinks(fieldId, 0, animations);
  for (const TObjectHandle& animation : animations) {
    if (name == animation.GetName().CStr()) {
      found = animation;
      return true;
    }
  }
  return false;
}

}  // namespace

// The thresholds are decimal but the divisions binary: 9999 prints "9999 bytes", 10000 gives 10000
// >> 10 = 9, "9 KB", and 10000000 gives 10000000 >> 20 = 9, "9 MB".
std::string FormatAnimationMemory(int64_t bytes) {
  if (bytes < 10000) return Format("%d bytes", static_cast<int>(bytes));
  if (bytes < 10000000) return Format("%d KB", static_cast<int>(bytes >> 10));
  return Format("%d MB", static_cast<int>(bytes >> 20));
}

int TGAnimation::GetRunningAnimationCount() { return static_cast<int>(TRunningAnimations::Get().Size()); }

// A copy of the raw entry pointers. They stay valid only while their entries are listed; nothing
// in this file changes the list.
std::vector<TGAnimation*> TGAnimation::GetRunningAnimations() { return TRunningAnimations::Get().Entries(); }

void TGAnimation::ListRunningAnimations(TObjectList& out) {
  // Cleared first, so out holds only the current entries.
  out.clear();
  for (TGAnimation* animation : GetRunningAnimations()) out.push_back(animation->GetActiveObject());
}

TGAnimation* TGAnimation::FindRunningAnimationByObject(const TObjectHandle& animation) {
  return TRunningAnimations::Get().Find(animation);
}

// Only the object number of the Animations object's id is compared, not its table. When two tables
// share a number, the first entry in list order wins; no match gives an empty handle.
TObjectHandle TGAnimation::FindRunningAnimationById(int animationId) {
  for (TGAnimation* animation : GetRunningAnimations())
    if (animation->GetAnimationObjectRef().GetObjectId().GetObjectId() == animationId)
      return animation->GetActiveObject();
  return {};
}

// Same rule as the lookup by data id, but on the active object's number.
TObjectHandle TGAnimation::FindRunningAnimationByActiveId(int activeId) {
  for (TGAnimation* animation : GetRunningAnimations())
    if (animation->GetActiveObject().GetObjectId().GetObjectId() == activeId) return animation->GetActiveObject();
  return {};
}

TObjectHandle TGAnimation::FindRunningAnimationByName(const std::string& name) {
  // An exact, case-sensitive name match; the first entry in list order wins.
  for (TGAnimation* animation : GetRunningAnimations())
    if (name == animation->GetActiveObject().GetName().CStr()) return animation->GetActiveObject();
  return {};
}

int64_t TGAnimation::GetTotalSpriteMemory() {
  int64_t total = 0;
  // Every listed entry counts, preloaded and suspended ones included.
  for (TGAnimation* animation : GetRunningAnimations()) total += animation->GetSpriteMemory();
  return total;
}

void TGAnimation::DumpAnimation(std::vector<std::string>& lines) {
  const TObjectHandle& active = handle_;
  lines.push_back(Format("Animation \"%s\" (active id: %d, data id: %d)", active.GetName().CStr(),
                         active.GetObjectId().GetObjectId(), animation_.GetObjectId().GetObjectId()));
  // Printed 1-based: index 2 of 5 frames reads "3/5". A negative index prints "invalid".
  const int index = active.GetInt(AnimationCurrentSpriteIndex);
  std::string frames =
      index < 0 ? std::string("Sprite-index: invalid, ") : Format("Sprite-index: %d/%d, ", index + 1, GetFrameCount());
  // Shown as NumberOfLoops - AnimationLoops + 1: with 3 loops and AnimationLoops 3 it reads "loop:
  // 1/3", with AnimationLoops 1 it reads "3/3". Zero loops reads "endless loop".
  const int loops = animation_.GetInt(AnimationNumberOfLoops);
  frames += loops == 0 ? std::string("endless loop")
                       : Format("loop: %d/%d", loops - active.GetInt(AnimationLoops) + 1, loops);
  lines.push_back(frames);
  // The project supplies the plural table name. Without a project the table part prints empty, and
  // an owner with the none id gets no id part at all.
  TKestrovane* project = animation_.GetOwner();
  for (TAnimationOwner* owner : owners_) {
    std::string line = "Owner: " + owner->GetOwnerName();
    const TObjectId id = owner->GetOwnerId();
    if (!id.IsNone()) {
      const std::string table = project ? project->GetTableNamePlural(id.GetTableId(), false) : std::string();
      line += Format(" (id: %d, table: %s)", id.GetObjectId(), table.c_str());
    }
    lines.push_back(line);
  }
  // "stopped" reports suspended_, the menu suspension flag.
  lines.push_back(Format("active: %s, stopped: %s, preloaded: %s", TrueFalse(IsActive()), TrueFalse(suspended_),
                         TrueFalse(IsPreloaded())));
  lines.push_back("Animation size in graphics memory: " + FormatAnimationMemory(GetSpriteMemory()));
  lines.push_back(std::string("Animation type: ") + AnimationType(animation_));
}

void TGAnimation::DumpRunningAnimations(std::vector<std::string>& lines, bool preloadedOnly) {
  const std::vector<TGAnimation*> running = GetRunningAnimations();
  // An empty list prints only this line, even when preloadedOnly is set.
  if (running.empty()) {
    lines.push_back("No Animations Running");
    return;
  }
  lines.push_back("Running Animations:");
  for (TGAnimation* animation : running) {
    // With preloadedOnly, entries that are not preloaded, and cursor animations, are skipped. When
    // all are skipped, only the heading remains.
    if (preloadedOnly &&
        (!animation->IsPreloaded() || IsInTable(animation->GetAnimationObjectRef().GetParent(), eCursors)))
      continue;
    animation->DumpAnimation(lines);
    // An empty line separates the dumped entries.
    lines.emplace_back();
  }
}

void TGAnimation::DrawDebugFrames(int n, TPoint& point, int colour, float alpha, std::vector<std::string>& lines,
                                  bool showFirstFrame) {
  const std::vector<TGAnimation*> running = GetRunningAnimations();
  // Out of range, only "Invalid Animation" is appended: nothing is drawn and point does not move.
  if (n < 0 || n >= static_cast<int>(running.size())) {
    lines.push_back("Invalid Animation");
    return;
  }
  constexpr int kBox = 256;
  TGraphicsInterface* renderer = GetGraphics();
  // The backdrop reaches one pixel past the 256 box on every side. It is filled in colour at
  // alpha, and only when a renderer exists.
  if (renderer) renderer->FillRect({point.x - 1, point.y - 1, kBox + 2, kBox + 2}, colour, alpha);
  TGAnimation* animation = running[static_cast<size_t>(n)];
  TPictureIO* picture = nullptr;
  // An active entry with a current frame shows its current sprite. Otherwise frame 0 is shown only
  // when showFirstFrame is set and frames exist. With no picture, the dump and the move down still
  // happen.
  if (animation->IsActive() && animation->HasCurrentFrame())
    picture = animation->GetFrame(animation->GetActiveObject().GetInt(AnimationCurrentSpriteIndex));
  else if (showFirstFrame && animation->GetFrameCount() > 0)
    picture = animation->GetFrame(0);
  // The rect has the picture's own size capped at 256 each way, so a 300 x 100 picture gets a 256
  // x 100 rect. It is drawn at alpha 1.0; the alpha argument only affects the backdrop.
  if (picture && picture->EnsureLoaded())
    picture->DrawInRect({point.x, point.y, std::min(picture->GetWidth(), kBox), std::min(picture->GetHeight(), kBox)},
                        1.0f, -1);
  animation->DumpAnimation(lines);
  // Consecutive calls stack the previews 256 apart.
  point.y += kBox;
}

TObjectHandle FindCharacterAnimationByName(const TObjectHandle& character, const std::string& name) {
  // A null character gives an empty handle. Outfits are searched in link order, and within each
  // outfit the four fields in the listed order. OutfitCharacterAnimations is not searched.
  if (character.IsNull()) return {};
  TObjectList outfits;
  character.GetLinks(CharacterOutfits, 0, outfits);
  TObjectHandle found;
  for (const TObjectHandle& outfit : outfits)
    for (int field : {OutfitRandomAnimations, OutfitStandingAnimations, OutfitTalkAnimations, OutfitWalkAnimations})
      if (FindNamed(outfit, field, name, found)) return found;
  return {};
}

TObjectHandle FindSceneObjectAnimationByName(const TObjectHandle& scene, const std::string& objectName,
                                             const std::string& animationName) {
  TObjectList objects;
  scene.GetLinks(SceneObjects, 0, objects);
  TObjectHandle found;
  // Only objects whose name matches are searched. A same-named object without the animation is
  // passed over, and the first one holding it wins.
  for (const TObjectHandle& object : objects)
    if (objectName == object.GetName().CStr() && FindNamed(object, ObjectAnimations, animationName, found))
      return found;
  return {};
}
