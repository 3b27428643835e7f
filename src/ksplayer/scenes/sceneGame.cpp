// The shown scene's frame: drawing in draw order, hit tests, the light map,
// the snoop fade and the savegame list of menu scenes.
#include "ksplayer/scenes/sceneGame.h"

#include <algorithm>
#include <cstdlib>

#include "datastruct/datagrp.h"
#include "graphicslib/graphics_instance.h"
#include "graphicslib/graphics_interface.h"
#include "graphicslib/picture.h"
#include "kscommon/particles/particleSystemGame.h"
#include "ksplayer/characters/characterGame.h"
#include "ksplayer/gameControl.h"
#include "ksplayer/managedObject.h"
#include "ksplayer/runningGame.h"
#include "ksplayer/savegames/savegameSlot.h"
#include "ksplayer/scenes/interactionState.h"
#include "kstables/gameXmlNames.h"

using namespace xmlname;

TGScene::TGScene() : background_(std::make_unique<TPictureIO>()), lightMap_(std::make_unique<TPictureIO>()) {}

TGScene::~TGScene() {
  // The objects kept for the next scene go with the others: moved to the
  // replaced ones first, as a scene change moves them, they would take
  // memory, which may have run out where a game is torn down.
  DeleteReplacedObjects();
  ClearSceneObjects();
}

int TGScene::GetBrightnessTint() const {
  // -1 stands for no tint at full brightness. Otherwise the tint is an opaque grey: 0.5 gives 127,
  // or 0xFF7F7F7F.
  if (brightness_ == 1.0f) return -1;
  const int b = static_cast<int>(brightness_ * 255.0f) & 0xFF;
  return static_cast<int>(0xFF000000u | static_cast<uint32_t>(b) | static_cast<uint32_t>(b) << 8 |
                          static_cast<uint32_t>(b) << 16);
}

void TGScene::Paint() {
  if (!IsVisible()) return;
  SetCurrent();
  background_->Draw(1.0f, GetBrightnessTint());
  const int areas = static_cast<int>(savegameAreas_.size());
  // Page of slots: with 3 areas, first visible 4 and 6 slots, slots 4 and 5 go into areas 0 and 1.
  // The slots are drawn under the objects, and their titles over them.
  const int pageEnd = std::min(firstVisibleSavegame_ + areas, static_cast<int>(savegameSlots_.size()));
  for (int i = firstVisibleSavegame_; i < pageEnd; ++i) {
    savegameSlots_[i]->SetArea(savegameAreas_[i - firstVisibleSavegame_]->GetBoundingRect());
    savegameSlots_[i]->Draw();
  }
  const size_t count = drawList_.size();
  // Bounded by the starting count and the current size, so entries added while drawing wait for
  // the next frame, and a shrunken list is not read past its end.
  for (size_t i = 0; i < count && i < drawList_.size(); ++i) drawList_[i]->Draw();
  for (int i = firstVisibleSavegame_; i < pageEnd && i < static_cast<int>(savegameSlots_.size()); ++i) {
    savegameSlots_[i]->SetArea(savegameAreas_[i - firstVisibleSavegame_]->GetBoundingRect());
    savegameSlots_[i]->DrawTitle();
  }
  // The scene's own effect stays on the screen while the scene scrolls.
  if (particleSystem_) UpdateAndDrawParticles(*particleSystem_, {0, 0});
}

void TGScene::UpdateAndDrawParticles(TGParticleSystem& system, const TPoint& viewScroll) {
  system.AdvanceWithStopwatch(particleStopwatch_);
  if (TGraphicsInterface* renderer = GetGraphics()) system.Draw(*renderer, viewScroll);
}

TManagedObject* TGScene::HitTest(const TPoint& screenPoint) {
  if (!IsVisible()) return nullptr;
  TInteractionState* interaction = RunningInteraction();
  UseRules rules = interaction ? interaction->GetUseRules() : UseRules();
  const TPoint point = ScreenToView(screenPoint);
  // Walked from the end of the draw list, so the topmost entry under the point wins.
  for (auto it = drawList_.rbegin(); it != drawList_.rend(); ++it)
    if ((*it)->HitTest(point, rules)) return *it;
  return nullptr;
}

TManagedObject* TGScene::FindObject(const TObjectHandle& object) {
  if (object.IsEmpty()) return nullptr;
  for (TManagedObject* entry : drawList_)
    if (entry->GetHandle() == object) return entry;
  return nullptr;
}

// Merges the movers (characters and objects whose main animation moves) into the static objects by
// draw order. Static objects keep their place in sceneObjects_.
void TGScene::SortObjectsByDrawOrder() {
  std::vector<TManagedObject*> moving(sceneCharacters_.begin(), sceneCharacters_.end());
  for (const auto& object : sceneObjects_)
    if (object->MainAnimationMoves()) moving.push_back(object.get());
  // Stable: equal orders keep characters in game order before moving objects.
  std::stable_sort(moving.begin(), moving.end(), CompareDrawOrder);
  drawList_.clear();
  drawList_.reserve(moving.size() + sceneObjects_.size());
  size_t next = 0;
  for (const auto& object : sceneObjects_) {
    if (object->MainAnimationMoves()) continue;
    // On equal orders the mover goes first, so the static object covers it.
    const int order = object->GetDrawOrder();
    while (next < moving.size() && order >= moving[next]->GetDrawOrder()) drawList_.push_back(moving[next++]);
    drawList_.push_back(object.get());
  }
  while (next < moving.size()) drawList_.push_back(moving[next++]);
}

int TGScene::GetLightColor(const TPoint& point) const {
  // Only a light map read into memory, over a background of known size,
  // gives colours; anything else lights by the brightness alone.
  const bool usable = lightMap_->GetPixels() && lightMap_->GetBufferWidth() > 0 &&
                      lightMap_->GetBufferHeight() > 0 && lightMapScaleX_ > 0 && lightMapScaleY_ > 0;
  if (!usable) {
    const uint32_t b = static_cast<uint32_t>(static_cast<int>(brightness_ * 255.0f) & 0xFF);
    return static_cast<int>(0xFF000000u | b | b << 8 | b << 16);
  }
  // The point is scaled onto the light map and clamped to its edges. A 200-pixel-wide map over an
  // 800-pixel background gives a scale of 0.25, so x 400 reads column 100.
  const int x = std::clamp(static_cast<int>(static_cast<float>(point.x) * lightMapScaleX_), 0,
                           lightMap_->GetBufferWidth() - 1);
  const int y = std::clamp(static_cast<int>(static_cast<float>(point.y) * lightMapScaleY_), 0,
                           lightMap_->GetBufferHeight() - 1);
  return static_cast<int>(lightMap_->GetPixel(x, y, brightness_));
}

TSize TGScene::GetBackgroundSize() const {
  if (background_->IsPathEmpty()) return {};
  return {background_->GetWidth(), background_->GetHeight()};
}

void TGScene::LoadLightMap() {
  // A new picture replaces the old each time, and the scales reset to 0. With no path, a failed
  // load or a background of unknown size, GetLightColor lights by brightness alone.
  lightMap_ = std::make_unique<TPictureIO>();
  lightMapScaleX_ = lightMapScaleY_ = 0;
  const std::filesystem::path path = handle_.GetPath(SceneLightMap);
  if (path.empty()) return;
  if (TGraphicsInterface* renderer = GetGraphics()) lightMap_->SetMemoryBlock(renderer->GetLightMapBlock());
  if (!lightMap_->Load(path.string(), TPictureIO::eLoadDecodeOnly)) {
    lightMap_->Unload();
    return;
  }
  const TSize background = GetBackgroundSize();
  const int width = background.width, height = background.height;
  if (width > 0 && height > 0) {
    lightMapScaleX_ = static_cast<float>(lightMap_->GetBufferWidth()) / static_cast<float>(width);
    lightMapScaleY_ = static_cast<float>(lightMap_->GetBufferHeight()) / static_cast<float>(height);
  }
}

void TGScene::ShowSnoopAnimations(bool show, int durationMs) {
  // done is the part of the running fade already played, or 1 when none is running.
  const int elapsed = snoopStopwatch_.Elapsed();
  const bool running = snoopDuration_ > 0 && elapsed < snoopDuration_;
  const float done = running ? static_cast<float>(elapsed) / static_cast<float>(snoopDuration_) : 1.0f;
  if (show) {
    if (snoopState_ != kSnoopIdle && snoopState_ != kSnoopFadingOut) return;
    snoopStart_ = 0;
    snoopDestination_ = 1;
    // A fade-out half done turns around from where it is.
    if (snoopState_ == kSnoopFadingOut && running) {
      snoopStart_ = 1.0f - done;
      snoopDuration_ = static_cast<int>(static_cast<float>(durationMs) * done);
    } else {
      snoopDuration_ = durationMs;
    }
    snoopState_ = kSnoopFadingIn;
    snoopStopwatch_.Restart();
    // A copy is walked, so changes to drawList_ made by these calls do not disturb the loop.
    for (TManagedObject* entry : std::vector<TManagedObject*>(drawList_)) entry->ShowSnoopAnimation(true);
    return;
  }
  if (snoopState_ != kSnoopShown && snoopState_ != kSnoopFadingIn) return;
  snoopStart_ = 1;
  snoopDestination_ = 0;
  // Mirror of the case above: a fade-in 30% done fades out from 0.3 over 0.3 of durationMs.
  if (snoopState_ == kSnoopFadingIn && running) {
    snoopStart_ = done;
    snoopDuration_ = static_cast<int>(static_cast<float>(durationMs) * done);
  } else {
    snoopDuration_ = durationMs;
  }
  snoopState_ = kSnoopFadingOut;
  snoopStopwatch_.Restart();
}

void TGScene::UpdateSnoopFade() {
  // Linear from start to destination over the duration; a duration of 0, or an elapsed time past
  // it, lands on the destination.
  if (snoopAlpha_ != snoopDestination_) {
    const int elapsed = snoopStopwatch_.Elapsed();
    if (snoopDuration_ != 0 && elapsed < snoopDuration_)
      snoopAlpha_ = snoopStart_ + static_cast<float>(elapsed) / static_cast<float>(snoopDuration_) *
                                      (snoopDestination_ - snoopStart_);
    else
      snoopAlpha_ = snoopDestination_;
    return;
  }
  // One frame after the alpha arrived.
  if (snoopState_ == kSnoopFadingOut) {
    for (TManagedObject* entry : std::vector<TManagedObject*>(drawList_)) entry->ShowSnoopAnimation(false);
    snoopState_ = kSnoopIdle;
  } else if (snoopState_ == kSnoopFadingIn) {
    snoopState_ = kSnoopShown;
  }
}

// With 7 savegames, 3 areas and a step of 2, the first visible slot goes to 2 and then 4, where 3
// remain, so slots 4 to 6 are shown. A step of 0 stays on the first page. A failed listing leaves
// the slot list empty.
void TGScene::BuildSavegameList() {
  TGameControl* control = GetGameControl();
  std::vector<int> numbers;
  if (!control || !control->ListSavegameNumbers(numbers)) return;
  firstVisibleSavegame_ = 0;
  const int areas = static_cast<int>(savegameAreas_.size());
  const int step = std::abs(handle_.GetInt(SceneSavegameScrollStep));
  int remaining = static_cast<int>(numbers.size());
  // Start at the last page.
  if (step != 0 && remaining > areas) {
    do {
      firstVisibleSavegame_ += step;
      remaining -= step;
    } while (remaining > areas);
  }
  for (int number : numbers)
    if (auto slot = control->CreateSavegameSlot(number, slotSize_.width, slotSize_.height))
      savegameSlots_.push_back(std::move(slot));
  ActivateSavegamePage();
}

void TGScene::ActivateSavegamePage() {
  const int areas = static_cast<int>(savegameAreas_.size());
  // Only slots on the visible page are active.
  for (int i = 0; i < static_cast<int>(savegameSlots_.size()); ++i)
    savegameSlots_[i]->SetActive(i >= firstVisibleSavegame_ && i < firstVisibleSavegame_ + areas);
}

void TGScene::ScrollSavegameList(bool up) {
  const int old = firstVisibleSavegame_;
  // The step is used signed here, and a page start below 0 stops at 0.
  const int step = handle_.GetInt(SceneSavegameScrollStep);
  firstVisibleSavegame_ += up ? -step : step;
  if (firstVisibleSavegame_ < 0) firstVisibleSavegame_ = 0;
  if (firstVisibleSavegame_ > static_cast<int>(savegameSlots_.size())) firstVisibleSavegame_ = old;
  ActivateSavegamePage();
}

int TGScene::SavegameAreaIndexAt(const TPoint& point) const {
  for (size_t i = 0; i < savegameAreas_.size(); ++i)
    if (savegameAreas_[i]->IsInside(point)) return static_cast<int>(i);
  return -1;
}

void TGScene::SelectSavegameAt(const TPoint& point) {
  const int area = SavegameAreaIndexAt(point);
  // A point outside every area keeps the selection as it was.
  if (area >= 0) selectedSavegame_ = firstVisibleSavegame_ + area;
}

TSavegameSlot* TGScene::FindSavegameAt(const TPoint& point) {
  const int area = SavegameAreaIndexAt(point);
  if (area < 0) return nullptr;
  const int index = firstVisibleSavegame_ + area;
  // An area past the last slot on a short page gives null.
  return index < static_cast<int>(savegameSlots_.size()) ? savegameSlots_[index].get() : nullptr;
}

TSavegameSlot* TGScene::GetSelectedSavegame(bool create) {
  if (selectedSavegame_ < 0) return nullptr;
  if (selectedSavegame_ < static_cast<int>(savegameSlots_.size())) return savegameSlots_[selectedSavegame_].get();
  TGameControl* control = GetGameControl();
  if (!create || !control) return nullptr;
  // A selection past the end makes a slot numbered one above the last slot, or 0 when there is
  // none.
  const int number = savegameSlots_.empty() ? 0 : savegameSlots_.back()->GetSlot() + 1;
  auto slot = control->CreateSavegameSlot(number, slotSize_.width, slotSize_.height);
  if (!slot) return nullptr;
  savegameSlots_.push_back(std::move(slot));
  return savegameSlots_.back().get();
}

void TGScene::RemoveSelectedSavegame() {
  if (selectedSavegame_ < 0 || selectedSavegame_ >= static_cast<int>(savegameSlots_.size())) return;
  savegameSlots_.erase(savegameSlots_.begin() + selectedSavegame_);
}

void TGScene::GetSaveSceneAndScroll(TObjectHandle& scene, TPoint& scroll) const {
  scene = lastPlayableScene_;
  // In a menu, the scroll saved on entering it is used, so a savegame records the playable scene
  // as it was left.
  scroll = inMenu_ ? savedScroll_ : GetScrollPosition();
}
