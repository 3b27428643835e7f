// TGScene: the shown scene, one paint control embedded in the game control.
// It draws the background under the scene brightness, the scene's objects
// and the characters standing in it in draw order, the savegames of a menu
// scene and the scene's particle effect; answers hit tests for the mouse;
// fades the snoop animations (the hotspot reveal) in and out; gives
// characters the light-map colour where they stand; and changes to other
// scenes with their fades, leaving and entering actions and music, also
// into a menu scene over the suspended playable scene and back.
//
// The scene owns its objects (and those of earlier scenes that a keep count
// keeps, each in exactly one of the two lists); characters belong to the
// game control and only stand in its lists.
#pragma once

#include <memory>
#include <vector>

#include "baselib/geometry.h"
#include "baselib/stopwatch.h"
#include "datastruct/objecthandle.h"
#include "graphicslib/paint_control.h"
#include "kstables/scene.h"

class TGCharacter;
class TGParticleSystem;
class TManagedObject;
class TPictureIO;
class TSavegameSlot;
class TSpriteTexture;

// Values of SnoopState.
enum TSnoopState : int { kSnoopIdle = 0, kSnoopFadingIn = 1, kSnoopShown = 2, kSnoopFadingOut = 3 };

class TGScene : public TPaintControl, public TTScene {
 public:
  using TObjectOwners = std::vector<std::unique_ptr<TManagedObject>>;

  TGScene();
  ~TGScene() override;

  // Drawing and hit tests.
  void Paint() override;
  // The topmost drawn object under the screen point (characters and objects
  // of the draw list, the last drawn first); null when none.
  TManagedObject* HitTest(const TPoint& screenPoint);
  // The draw-list entry mirroring the data object.
  TManagedObject* FindObject(const TObjectHandle& object);
  // Characters whose CharacterScene is the shown scene.
  const std::vector<TGCharacter*>& GetCharacterList() const { return sceneCharacters_; }
  const TObjectOwners& GetSceneObjectList() const { return sceneObjects_; }
  const TObjectOwners& GetReplacedObjectList() const { return replacedObjects_; }
  const std::vector<TManagedObject*>& GetDrawList() const { return drawList_; }
  // Once a frame after the game logic: characters and objects whose
  // animation moves are sorted by draw order and merged into the others.
  void SortObjectsByDrawOrder();

  // Brightness and light map.
  float GetBrightness() const { return brightness_; }
  // The background picture's size; none without a background.
  TSize GetBackgroundSize() const;
  // The grey of the brightness (top byte set), -1 at full brightness.
  int GetBrightnessTint() const;
  TPictureIO* GetLightMapPicture() const { return lightMap_.get(); }
  // The light-map colour at a scene point with the brightness applied;
  // without a usable light map the brightness grey.
  int GetLightColor(const TPoint& point) const;
  void LoadLightMap();

  bool IsFading() const { return fading_; }
  bool IsInMenu() const { return inMenu_; }
  const TObjectHandle& GetLastPlayableScene() const { return lastPlayableScene_; }

  // Snoop display (the hotspot reveal): the snoop animations of every drawn
  // object fade in or out together; a fade turned around midway starts
  // from where it is.
  void ShowSnoopAnimations(bool show, int durationMs);
  void UpdateSnoopFade();
  float GetSnoopAlpha() const { return snoopAlpha_; }
  int GetSnoopState() const { return snoopState_; }

  // The savegame list of a menu scene, shown a page at a time in its areas.
  void BuildSavegameList();
  void ActivateSavegamePage();
  void ScrollSavegameList(bool up);
  void SelectSavegameAt(const TPoint& point);
  TSavegameSlot* FindSavegameAt(const TPoint& point);
  // Null for no selection; with create a selection past the list makes a
  // new slot with the next number.
  TSavegameSlot* GetSelectedSavegame(bool create);
  void RemoveSelectedSavegame();
  int GetSelectedSavegameIndex() const { return selectedSavegame_; }
  int GetFirstVisibleSavegame() const { return firstVisibleSavegame_; }
  const std::vector<std::unique_ptr<TSavegameSlot>>& GetSavegameSlots() const { return savegameSlots_; }
  const std::vector<std::unique_ptr<TManagedObject>>& GetSavegameAreas() const { return savegameAreas_; }

  // Saving and loading: the playable scene and its scroll (also when saved
  // from a menu), and the scroll to apply at the next scene build.
  void GetSaveSceneAndScroll(TObjectHandle& scene, TPoint& scroll) const;
  void SetScrollPosition(const TPoint& pending) { pendingScroll_ = pending; }

  // Scene change and menus.
  void ChangeScene(bool fade, const TObjectHandle& scene, const TObjectHandle& character, const TPoint& position,
                   int direction);
  virtual void ShowScene(const TObjectHandle& scene, bool fade);
  virtual void ShowSceneWithCharacter(const TObjectHandle& character, const TObjectHandle& scene, bool fade,
                                      const TPoint& position, int direction);
  virtual void ShowSceneOfObject(const TObjectHandle& character, const TObjectHandle& object, bool fade,
                                 int direction);
  void SwitchMenu();
  void BuildSceneObjects();
  void ClearSceneObjects();
  void CollectCharacters();
  void PlaceCharacter(const TObjectHandle& character, const TPoint& position, int direction,
                      const TObjectHandle& scene);
  void SetCharacterToObject(const TObjectHandle& character, const TObjectHandle& object, int direction);
  void SetCharacterPosition(const TObjectHandle& character, const TObjectHandle& scene, const TPoint& point);
  // Action part 130: kind 0 or 1 keeps the objects, 0 or 2 the characters,
  // for count further scene builds.
  void KeepObjects(int kind, int count);
  // After a load: objects kept from before are given up.
  void DeleteReplacedObjects();

 protected:
  // Leaving (32) or entering (31) actions of a scene, each started and run
  // at once.
  void RunSceneActions(const TObjectHandle& scene, int executionType);
  // The effect's transition after the change; the captured old screen goes
  // to the transition or is released.
  void PlayFadeAfterChange(int effect, int durationMs, TSpriteTexture* oldScreen);
  // The character placed into another scene; the characters are collected
  // again when the shown scene gains or loses it.
  void MoveCharacterIntoScene(const TObjectHandle& character, const TObjectHandle& scene, const TPoint& position,
                              int direction);
  void LoadParticleSystem();
  void UpdateAndDrawParticles(TGParticleSystem& system, const TPoint& viewScroll);
  int SavegameAreaIndexAt(const TPoint& point) const;

  float brightness_ = 1.0f;
  std::unique_ptr<TPictureIO> background_;
  std::unique_ptr<TPictureIO> lightMap_;
  float lightMapScaleX_ = 0;
  float lightMapScaleY_ = 0;
  TPoint pendingScroll_{-1, -1};
  std::unique_ptr<TGParticleSystem> particleSystem_;
  TStopwatch particleStopwatch_;
  bool inMenu_ = true;
  TObjectHandle lastPlayableScene_;
  TPoint savedScroll_;
  TObjectOwners sceneObjects_;
  std::vector<TGCharacter*> sceneCharacters_;
  std::vector<TManagedObject*> drawList_;
  TObjectOwners replacedObjects_;
  std::vector<std::unique_ptr<TSavegameSlot>> savegameSlots_;
  std::vector<std::unique_ptr<TManagedObject>> savegameAreas_;
  TSize slotSize_;
  int selectedSavegame_ = -1;
  int firstVisibleSavegame_ = 0;
  bool fading_ = false;
  int snoopState_ = kSnoopIdle;
  int snoopDuration_ = 0;
  TStopwatch snoopStopwatch_;
  float snoopAlpha_ = 0;
  float snoopStart_ = 0;
  float snoopDestination_ = 0;
};
