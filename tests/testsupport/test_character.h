// Test helper: a run-time character for scene and interaction tests until
// characters exist. It stands where its CharacterPosition says, is hit
// inside a square around it when the use rules allow characters (and it is
// not the excluded one), draws nothing but a record, and records every call
// the scene and the object events make on it ("place Scene (10,20) 90",
// "comment Look", "stop walking 1", "collect: walking sound", ...).
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "ksplayer/characters/characterGame.h"
#include "kstables/gameXmlNames.h"

class TTestCharacter : public TGCharacter {
 public:
  explicit TTestCharacter(const TObjectHandle& character, std::vector<std::string>* log = nullptr)
      : TGCharacter(character), log_(log) {}

  std::vector<std::string> calls;
  int hitHalfSize = 10;

  void SetDrawOrder(int order) { drawOrder_ = order; }
  // The test's own order, not the feet of a real character.
  int GetDrawOrder() override { return drawOrder_; }

  bool HitTest(const TPoint& point, UseRules& rules) override {
    if (!rules.charactersUsable || (!rules.excludedCharacter.IsEmpty() && rules.excludedCharacter == handle_))
      return false;
    const TPoint at = handle_.GetPoint(xmlname::CharacterPosition);
    return std::abs(point.x - at.x) <= hitHalfSize && std::abs(point.y - at.y) <= hitHalfSize;
  }
  void Draw() override { Note("draw"); }
  std::string GetDisplayName() override { return handle_.GetName().CStr(); }

  void PlaceInScene(const TObjectHandle& scene, const TPoint& position, int direction) override {
    Note("place " + std::string(scene.GetName().CStr()) + " (" + std::to_string(position.x) + "," +
         std::to_string(position.y) + ") " + std::to_string(direction));
    TObjectHandle self = handle_;
    self.AddLink(xmlname::CharacterScene, scene, false);
    self.SetPoint(xmlname::CharacterPosition, position, 2);
    x_ = position.x;
    y_ = position.y;
  }
  void SetAlpha(float alpha) { alpha_ = alpha; }
  void StopWalking(bool restart) override { Note("stop walking " + std::to_string(restart)); }
  void SayComment(const TObjectHandle& command) override {
    Note("comment " + std::string(command.GetName().CStr()));
  }
  void StartWalkingSound() override { Note("start walking sound"); }
  void StopWalkingSound() override { Note("stop walking sound"); }
  bool IsWalkingSoundPlaying() override { return walkingSoundPlays; }
  void ResetRandomTimer() override { Note("reset random timer"); }
  void RebuildScale(int height) override { Note("rebuild scale " + std::to_string(height)); }
  void PreloadOutfitAnimations() override { Note("preload outfit"); }
  void UnloadOutfitAnimations() override { Note("unload outfit"); }
  void RestartStateAnimation() override { Note("restart state animation"); }
  void StartStandingAnimation() override { Note("standing"); }
  void UnloadGraphics() override { Note("unload graphics"); }
  void ShiftTimers(int ms) override { Note("shift timers " + std::to_string(ms)); }

  bool walkingSoundPlays = false;

 private:
  void Note(const std::string& call) {
    calls.push_back(call);
    if (log_) log_->push_back(std::string(handle_.GetName().CStr()) + ": " + call);
  }
  std::vector<std::string>* log_;
};
