// TManagedObject: the base of every drawn game object (scene objects and
// items, characters, buttons, savegame slots). It mirrors one data object and
// gives all of them one shape: a position and draw order, a polygon for hit
// tests, a still picture or a main animation plus further attached
// animations, one owned displayed text, an alpha fade, and the virtual
// operations through which scenes, interfaces and the interaction state
// drive them. The animations and the text belong to their lists; the object
// only refers to them, and each side tells the other when it goes away.
#pragma once

#include <string>
#include <vector>

#include "baselib/geometry.h"
#include "baselib/stopwatch.h"
#include "datastruct/objecthandle.h"
#include "ksplayer/animations/animationOwner.h"
#include "ksplayer/scenes/objectEvent.h"
#include "ksplayer/texts/textOwner.h"
#include "ksplayer/ways/polygons.h"
#include "kstables/kesObjRef.h"

class TGAnimation;
class TGText;
class TPictureIO;
class THText;

class TManagedObject : public TAnimationOwner, public TTextOwner, public TKesObjRef {
 public:
  // Mirrors no data object.
  TManagedObject();
  explicit TManagedObject(const TObjectHandle& object);
  // Gives up its main animation; its other animations and its text go on
  // without it.
  ~TManagedObject() override;
  TManagedObject(const TManagedObject&) = delete;
  TManagedObject& operator=(const TManagedObject&) = delete;

  // The animation owner's part.
  void RemoveAnimation(TGAnimation* animation) override;
  std::string GetOwnerName() override;
  TObjectId GetOwnerId() override;
  // The text owner's part.
  void RemoveText(TGText* text) override;

  // The operations the game drives every drawn object through.
  virtual void HandleEvent(TObjectEvent& event);
  virtual bool HitTest(const TPoint& point, UseRules& rules);
  // Active, within the bounding box and inside the polygons (even-odd).
  virtual bool IsInside(const TPoint& point);
  virtual bool IsWalkable();
  // The character stands exactly at the object's position.
  virtual bool IsNear(const TObjectHandle& character);
  virtual void TurnCharacterToward(const TObjectHandle& character);
  // Makes this object the character's destination object.
  virtual void WalkCurrentCharacterHere(const TObjectHandle& character, int eventKind);
  virtual int GetDrawOrder();
  // Deactivating hides the main animation.
  virtual void SetActive(bool active);
  virtual void SetHighlighted(bool highlighted);
  virtual void Draw();
  virtual void ShowSnoopAnimation(bool show);
  // Gives the textures of the picture and of the main animation back.
  virtual void UnloadGraphics();
  // The name the action text shows.
  virtual std::string GetDisplayName();
  // Takes a running animation: the main one when it is the object's own
  // animation, else an attached one.
  virtual void AddAnimation(TGAnimation* animation);
  virtual void RestoreState();
  virtual void SaveState();
  virtual void ForwardEventToOwner(TObjectEvent& event);
  virtual void ExecuteDefaultBehaviour(TObjectEvent& event, EventResult& result);
  // Stores the alpha in the data object's visibility field.
  virtual void SaveVisibility();
  // Degrees, -1 for none.
  virtual int GetDirection();
  virtual void GetActions(TObjectList& actions);
  virtual bool ReceiveItem(TObjectEvent& event);

  TPoint GetPosition() const { return {x_, y_}; }
  float GetAlpha() const { return alpha_; }
  TRect GetBoundingRect() const { return boundingRect_; }
  bool IsActive() const { return active_; }
  bool IsInInterface() const { return inInterface_; }
  // A stored polygon list (several polygons separated by the separator).
  void SetPolygon(const std::vector<TPoint>& points);
  const TPolygonList& GetPolygons() const { return subPolygons_; }
  // The object shows the text (null: none); a text it showed before lets go
  // of it.
  void SetText(THText* text);
  THText* GetText() const { return ownedText_; }
  // Fades to percent (clamped to 0..100) over ms; 0 ms sets it at once.
  void StartFade(int percent, int ms);
  // Hides the main and every attached animation (an interface hiding its
  // items).
  void HideAllAnimations();
  // Hides the main animation and lets the attached ones go on without this
  // object (a replaced scene object about to be deleted).
  void DropAnimations();
  int GetKeepCount() const { return keepCount_; }
  void SetKeepCount(int count) { keepCount_ = count; }
  void DecrementKeepCount() { keepCount_ = keepCount_ > 0 ? keepCount_ - 1 : 0; }
  // Objects whose main animation moves are re-sorted every frame.
  bool MainAnimationMoves() const;
  TGAnimation* GetMainAnimation() const { return mainAnimation_; }
  const std::vector<TGAnimation*>& GetOtherAnimations() const { return otherAnimations_; }
  TPictureIO* GetPicture() const { return picture_; }
  int GetTint() const { return tint_; }

 protected:
  // The object's own animation: the one named by its ObjectAnimation field.
  virtual bool IsOwnAnimation(const TObjectHandle& animation);
  // Object events: the execution types an event looks for, in order, with
  // what the result starts from; then the first action of the list matching
  // one of them, started or left for when the character has walked there.
  void CollectExecutionTypes(const TObjectEvent& event, std::vector<int>& candidates, EventResult& result);
  void ExecuteObjectCommand(const TObjectList& actions, const std::vector<int>& candidates, const TObjectEvent& event,
                            EventResult& result);
  // Hides the main animation (this object giving it up) and forgets it.
  void HideMainAnimation();
  void AdvanceFade();

  int32_t x_ = 0;
  int32_t y_ = 0;
  int32_t drawOrder_ = -1;
  // Set by every derived class: items, buttons and savegame areas live in
  // interfaces (no walking there, every click is near).
  bool inInterface_ = false;
  TRect boundingRect_;
  bool active_ = true;
  TPictureIO* picture_ = nullptr;  // not owned
  int32_t tint_ = -1;              // 0xBBGGRR with the top byte set; -1 none
  int32_t keepCount_ = 0;
  bool noDefaultBehaviour_ = false;
  bool usedItemTarget_ = true;
  TGAnimation* mainAnimation_ = nullptr;
  std::vector<TGAnimation*> otherAnimations_;
  THText* ownedText_ = nullptr;
  float alpha_ = 1.0f;
  float fadeStartAlpha_ = 1.0f;
  float fadeDestinationAlpha_ = 1.0f;
  int32_t fadeDuration_ = 0;
  TStopwatch fadeStopwatch_;
  TPolygonList subPolygons_;
};

// Sorts drawn objects back to front.
bool CompareDrawOrder(TManagedObject* a, TManagedObject* b);
