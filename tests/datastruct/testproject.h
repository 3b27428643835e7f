// A small project for the data store tests: a game object and three tables
// (scenes owning objects, objects owning sub-objects, and active objects
// pointing at objects), with one field of every kind the tests need.
#pragma once

#include "datastruct/kestrovane.h"
#include "datastruct/table.h"
#include "datastruct/typegrp.h"

namespace testproject {

// The current version: the constructor builds the schemas for it, and BuildTestSchemas makes it
// every group's second version whatever version it is given.
constexpr int kVersion = 171;

// Table indices: AddTable registers each table under one, link descriptors name their target table
// by one, and CreateObject takes one.
enum TableId : int { kScenes = 0, kObjects = 1, kActive = 2 };

// Element ids of the tables' objects and the tables themselves.
enum ElementId : int { kGameElement = 150, kSceneElement = 151, kObjectElement = 152, kActiveElement = 153,
                       kScenesTable = 154, kObjectsTable = 155, kActiveTable = 156 };

// Every id here stays below 200, the bound up to which EnsureTestXmlNames registers a name
// "F<id>".
enum FieldId : int {
  kGameCounter = 100,
  kSceneFlag = 110,
  kSceneCount = 111,
  kSceneTitle = 112,
  kSceneFile = 113,
  kSceneSpeed = 114,
  kScenePoint = 115,
  kSceneRect = 116,
  kSceneSprite = 117,
  kSceneHero = 118,     // link to an object
  kSceneObjects = 119,  // owned children (objects)
  kSceneTexts = 120,    // VText
  kSceneNumbers = 121,  // VInt
  kSceneRefs = 122,     // ordinary links to objects
  kSceneOwnedOne = 123, // owned single child (object)
  kObjectValue = 130,
  kObjectChildren = 131,  // owned children (objects)
  kObjectTarget = 132,    // link
  kObjectRefs = 133,      // ordinary links
  kActiveSource = 140,    // active objects' link to their project object
  kActiveState = 141,
};

// Each group is a function-local static, so every TTestProject in the process and every
// BuildTestSchemas call work on the same instance; the game group names no table, with -1.
inline TTypeGroup& GameGroup() {
  static TTypeGroup group(kGameElement, -1, -1, -1);
  return group;
}
inline TTypeGroup& SceneGroup() {
  static TTypeGroup group(kSceneElement, kScenes, -1, -1);
  return group;
}
inline TTypeGroup& ObjectGroup() {
  static TTypeGroup group(kObjectElement, kObjects, -1, -1);
  return group;
}
inline TTypeGroup& ActiveGroup() {
  // The seven-argument form with 1 and open ranges, like stateOnly in the type group tests, which
  // a project file does not save.
  static TTypeGroup group(kActiveElement, kActive, 1, -1, -1, -1, -1);
  return group;
}

inline void BuildTestSchemas(int version) {
  // Cleared before any group adds a field, as each type group test does before building its
  // groups.
  FieldTable::Clear();
  TTypeGroup& game = GameGroup();
  game.SetVersions(version, kVersion);
  game.AddField(TFieldDescriptor(kGameCounter, eKindInt, -1, -1));

  TTypeGroup& scene = SceneGroup();
  scene.SetVersions(version, kVersion);
  scene.AddField(TFieldDescriptor(kSceneFlag, eKindBool, -1, -1));
  scene.AddField(TFieldDescriptor(kSceneCount, eKindInt, -1, -1));
  scene.AddField(TFieldDescriptor(kSceneTitle, eKindString, -1, -1));
  scene.AddField(TFieldDescriptor(kSceneFile, eKindPath, -1, -1));
  scene.AddField(TFieldDescriptor(kSceneSpeed, eKindFloat, -1, -1));
  scene.AddField(TFieldDescriptor(kScenePoint, eKindPoint, -1, -1));
  scene.AddField(TFieldDescriptor(kSceneRect, eKindRect, -1, -1));
  scene.AddField(TFieldDescriptor(kSceneSprite, eKindSprite, -1, -1));
  scene.AddField(TFieldDescriptor(kSceneHero, eKindLink, kObjects, -1, -1));
  // kSceneObjects and kSceneRefs are declared alike, so the descriptor carries nothing of which
  // list owns its objects.
  scene.AddField(TFieldDescriptor(kSceneObjects, eKindLinks, kObjects, -1, -1));
  scene.AddField(TFieldDescriptor(kSceneTexts, eKindVText, -1, -1));
  scene.AddField(TFieldDescriptor(kSceneNumbers, eKindVInt, -1, -1));
  scene.AddField(TFieldDescriptor(kSceneRefs, eKindLinks, kObjects, -1, -1));
  scene.AddField(TFieldDescriptor(kSceneOwnedOne, eKindLink, kObjects, -1, -1));

  TTypeGroup& object = ObjectGroup();
  object.SetVersions(version, kVersion);
  object.AddField(TFieldDescriptor(kObjectValue, eKindInt, -1, -1));
  object.AddField(TFieldDescriptor(kObjectChildren, eKindLinks, kObjects, -1, -1));
  object.AddField(TFieldDescriptor(kObjectTarget, eKindLink, kObjects, -1, -1));
  object.AddField(TFieldDescriptor(kObjectRefs, eKindLinks, kObjects, -1, -1));

  TTypeGroup& active = ActiveGroup();
  active.SetVersions(version, kVersion);
  active.AddField(TFieldDescriptor(kActiveSource, eKindLink, kObjects, -1, -1));
  // The same seven-argument form with 1 as field 712, which the save-list test finds only in a
  // savegame's list.
  active.AddField(TFieldDescriptor(kActiveState, eKindInt, 1, -1, -1, -1, -1));
}

class TTestProject : public TKestrovane {
 public:
  // Tables are registered, then the schemas are built for kVersion, and only then is the game
  // object made from GameGroup, once its fields are declared.
  TTestProject() : TKestrovane(&GameGroup(), kVersion) {
    ReserveTables(3);
    AddTable(kScenesTable, kScenes, "eScenes", "Scene", "Scenes", &SceneGroup(), -1);
    AddTable(kObjectsTable, kObjects, "eObjects", "Object", "Objects", &ObjectGroup(), -1);
    // Only the active table passes a field, kActiveSource, its link to project objects; the others
    // pass -1.
    AddTable(kActiveTable, kActive, "eActiveObjects", "ActiveObject", "ActiveObjects", &ActiveGroup(),
             kActiveSource);
    BuildSchemas(kVersion);
    CreateGameObject();
  }
  // Succeeds for any version: the given one becomes each group's stored version while kVersion
  // stays their current one.
  bool BuildSchemas(int version) override {
    BuildTestSchemas(version);
    return true;
  }

  // An empty handle and field -1 make a scene with no parent; the name is set only when one is
  // given.
  TObjectHandle NewScene(const char* name = nullptr) {
    TObjectHandle scene = CreateObject(kScenes, TObjectHandle(), -1);
    if (name) scene.SetName(TUtf8String(name));
    return scene;
  }
  // The child is always an object; field is the parent's field that holds it, such as
  // kSceneObjects or kObjectChildren.
  TObjectHandle NewChild(const TObjectHandle& parent, int field, const char* name = nullptr) {
    TObjectHandle child = CreateObject(kObjects, parent, field);
    if (name) child.SetName(TUtf8String(name));
    return child;
  }
  // GetTable's result is passed over: the pointer starts null, so an id it does not fill answers
  // nullptr.
  TTable* Table(int id) {
    TTable* table = nullptr;
    GetTable(id, &table);
    return table;
  }
};

}  // namespace testproject
