// A small project for the stream tests, whose every element and field has
// a registered name ("F<id>", see testnames.h) so it reads back from XML: a
// game object, the Loadings table (id 21, registered first), scenes with a
// field of every value kind, objects owned by scenes, and a savegame-only
// table of active objects.
#pragma once

#include <memory>

#include "datastruct/kestrovane.h"
#include "datastruct/kestrovaneobject.h"
#include "datastruct/objecthandle.h"
#include "datastruct/table.h"
#include "datastruct/typegrp.h"
#include "testnames.h"

namespace streamproject {

// Newest schema version: the constructor builds the schemas at it, each group's SetVersions takes
// it as the upper bound, and the savegame tests write version="171" into their XML states to
// match.
constexpr int kVersion = 171;

// ReserveTables(kActive + 1) makes room for ids up to 22, so Loadings (21) and Active (22) sit
// well past Scenes and Objects, with the ids between them unused.
enum TableId : int { kScenes = 0, kObjects = 1, kLoadings = 21, kActive = 22 };

// XML element ids, read back through the "F<id>" names: in a state, F101 wraps the scenes table,
// F105 a scene, F106 an object and F116 the game element.
enum ElementId : int {
  kRoot = 100,
  kScenesTable = 101,
  kObjectsTable = 102,
  kLoadingsTable = 103,
  kActiveTable = 104,
  kSceneElement = 105,
  kObjectElement = 106,
  kLoadingElement = 107,
  kActiveElement = 108,
  kGameElement = 116,
};

// Field ids; 130 through 144 must stay consecutive and in the order of plainKinds in BuildSchemas,
// which adds them as kSceneBool + i (i = 14 gives 144, kSceneSprite with eKindSprite). The owning
// savegame test adds 153 and 154 after these.
enum FieldId : int {
  kGameCounter = 120,
  kGameTitle = 121,
  kGameStart = 122,  // link to a scene
  kLoadingPicture = 125,
  kSceneBool = 130,
  kSceneInt = 131,
  kSceneString = 132,
  kScenePath = 133,
  kSceneFloat = 134,
  kSceneVRect = 135,
  kSceneVSprite = 136,
  kSceneVPoint = 137,
  kSceneVString = 138,
  kSceneVInt = 139,
  kSceneVPath = 140,
  kSceneVFloat = 141,
  kScenePoint = 142,
  kSceneRect = 143,
  kSceneSprite = 144,
  kSceneHero = 145,     // link to an object
  kSceneObjects = 146,  // owned objects
  kSceneVText = 147,
  kSceneVisits = 148,  // kept in savegames too
  kObjectValue = 150,
  kObjectTarget = 151,
  kObjectRefs = 152,
  kActiveSource = 155,
  kActiveState = 156,
};

// Each group is a function-local static, so every TStreamProject in the process, and each
// subclass, shares the same five groups; only BuildSchemas changes their versions and fields.
inline TTypeGroup& GameGroup() {
  static TTypeGroup group(kGameElement, -1, -1, -1);
  return group;
}
inline TTypeGroup& LoadingGroup() {
  static TTypeGroup group(kLoadingElement, kLoadings, 0, -1, -1, -1, -1);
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
  static TTypeGroup group(kActiveElement, kActive, 1, -1, -1, -1, -1);
  return group;
}

// Clears FieldTable first, then sets every group to span version..kVersion and adds its fields. An
// override that adds fields, as TOwningProject does, must call this first so its own fields come
// after these.
inline void BuildSchemas(int version) {
  FieldTable::Clear();
  TTypeGroup& game = GameGroup();
  game.SetVersions(version, kVersion);
  game.AddField(TFieldDescriptor(kGameCounter, eKindInt, 2, -1, -1, -1, -1));
  game.AddField(TFieldDescriptor(kGameTitle, eKindString, -1, -1));
  game.AddField(TFieldDescriptor(kGameStart, eKindLink, kScenes, -1, -1));

  TTypeGroup& loading = LoadingGroup();
  loading.SetVersions(version, kVersion);
  loading.AddField(TFieldDescriptor(kLoadingPicture, eKindPath, -1, -1));

  TTypeGroup& scene = SceneGroup();
  scene.SetVersions(version, kVersion);
  const int plainKinds[] = {eKindBool,   eKindInt,   eKindString, eKindPath,  eKindFloat,  eKindVRect,
                            eKindVSprite, eKindVPoint, eKindVString, eKindVInt, eKindVPath, eKindVFloat,
                            eKindPoint,  eKindRect,  eKindSprite};
  // The count 15 must equal the number of entries in plainKinds.
  for (int i = 0; i < 15; ++i) scene.AddField(TFieldDescriptor(kSceneBool + i, plainKinds[i], -1, -1));
  scene.AddField(TFieldDescriptor(kSceneHero, eKindLink, kObjects, -1, -1));
  scene.AddField(TFieldDescriptor(kSceneObjects, eKindLinks, kObjects, -1, -1));
  scene.AddField(TFieldDescriptor(kSceneVText, eKindVText, -1, -1));
  scene.AddField(TFieldDescriptor(kSceneVisits, eKindInt, 2, -1, -1, -1, -1));

  TTypeGroup& object = ObjectGroup();
  object.SetVersions(version, kVersion);
  object.AddField(TFieldDescriptor(kObjectValue, eKindInt, 2, -1, -1, -1, -1));
  object.AddField(TFieldDescriptor(kObjectTarget, eKindLink, kObjects, -1, -1));
  object.AddField(TFieldDescriptor(kObjectRefs, eKindLinks, kObjects, -1, -1));

  TTypeGroup& active = ActiveGroup();
  active.SetVersions(version, kVersion);
  active.AddField(TFieldDescriptor(kActiveSource, eKindLink, 1, -1, -1, -1, -1));
  active.AddField(TFieldDescriptor(kActiveState, eKindInt, 1, -1, -1, -1, -1));
}

class TStreamProject : public TKestrovane {
 public:
  // Order matters here: the XML names are registered and the table slots reserved before any
  // AddTable, and the game object is created last, after the schemas exist. The active table gets
  // kActiveSource as the field that names its source object.
  TStreamProject() : TKestrovane(&GameGroup(), kVersion) {
    EnsureTestXmlNames();
    ReserveTables(kActive + 1);
    AddTable(kLoadingsTable, kLoadings, "eLoadings", "Loading", "Loadings", &LoadingGroup(), -1);
    AddTable(kScenesTable, kScenes, "eScenes", "Scene", "Scenes", &SceneGroup(), -1);
    AddTable(kObjectsTable, kObjects, "eObjects", "Object", "Objects", &ObjectGroup(), -1);
    AddTable(kActiveTable, kActive, "eActive", "Active", "Actives", &ActiveGroup(), kActiveSource);
    BuildSchemas(kVersion);
    CreateGameObject();
  }
  // Records the version asked for, so a test can see which schema a load built, then rebuilds the
  // shared groups; it never reports failure.
  bool BuildSchemas(int version) override {
    lastSchemaVersion = version;
    streamproject::BuildSchemas(version);
    return true;
  }
  // Gives a fresh project of this same type; subclasses override it so that an empty project
  // carries their schemas too.
  std::unique_ptr<TKestrovane> CreateEmptyProject() const override { return std::make_unique<TStreamProject>(); }
  // Stays null unless GetTable fills it for that id.
  TTable* Table(int id) {
    TTable* table = nullptr;
    GetTable(id, &table);
    return table;
  }

  int lastSchemaVersion = kVersion;
};

// Fills the project with one value of every kind, owned children, links
// between objects, a loading screen and an active object.
inline void Populate(TStreamProject& project, int scenes = 2, int objectsPerScene = 2) {
  TKestrovaneObject* game = project.GetGameObjectPtr();
  TDataGroup* gameData = game->GetDataGroup();
  int counter = 7;
  gameData->SetValue(kGameCounter, &counter, eKindInt, kWriteNotify);
  // The title holds quotes, angle brackets and an ampersand, all of which the XML writer must
  // escape to read back unchanged.
  TUtf8String title("The \"Test\" <Game> & more");
  gameData->SetValue(kGameTitle, &title, eKindString, kWriteNotify);

  TObjectHandle loading = project.CreateObject(kLoadings, TObjectHandle(), -1);
  loading.SetName(TUtf8String("Loading screen"));
  TUtf8String picture("pictures/loading.png");
  loading.Get()->GetDataGroup()->SetValue(kLoadingPicture, &picture, eKindPath, kWriteNotify);

  TObjectHandle firstObject;
  for (int s = 0; s < scenes; ++s) {
    TObjectHandle scene = project.CreateObject(kScenes, TObjectHandle(), -1);
    scene.SetName(TUtf8String(("Scene " + std::to_string(s)).c_str()));
    TDataGroup* data = scene.Get()->GetDataGroup();
    // Even scenes get true and odd ones false, so both bool values go through a save.
    bool flag = s % 2 == 0;
    data->SetValue(kSceneBool, &flag, eKindBool, kWriteNotify);
    int number = -12345 + s;
    data->SetValue(kSceneInt, &number, eKindInt, kWriteNotify);
    TUtf8String text("Grüße, \"friend\" <&> ' end");
    data->SetValue(kSceneString, &text, eKindString, kWriteNotify);
    TUtf8String path("scenes/room/bg.png");
    data->SetValue(kScenePath, &path, eKindPath, kWriteNotify);
    float speed = 1.5f;
    data->SetValue(kSceneFloat, &speed, eKindFloat, kWriteNotify);
    TVRect rects{{10, 20, 1, 1}, {0, 0, 640, 480}, {5, 5, 0, 0}};
    data->SetValue(kSceneVRect, &rects, eKindVRect, kWriteNotify);
    TSprite keyed;
    keyed.SetName(TUtf8String("keyed"));
    keyed.SetPath(TUtf8String("sprites/a.png"));
    keyed.SetPause(40);
    keyed.SetPosition({3, -4}, -1.0f);
    keyed.SetTransparency(eTransparencyColorKey, 0xFF00FF);
    TSprite alpha;
    alpha.SetPath(TUtf8String("sprites/b.png"));
    alpha.SetTransparency(eTransparencyAlpha, 0);
    TVSprite sprites{keyed, alpha};
    data->SetValue(kSceneVSprite, &sprites, eKindVSprite, kWriteNotify);
    TVPoint points{{1, 2}, {-3, 4}};
    data->SetValue(kSceneVPoint, &points, eKindVPoint, kWriteNotify);
    TVString strings{TUtf8String("one"), TUtf8String("two & three")};
    data->SetValue(kSceneVString, &strings, eKindVString, kWriteNotify);
    // Takes in both ends of int; the minimum is written as -2147483647 - 1 because the literal
    // 2147483648 does not fit in an int.
    TVInt ints{1, -2, 2147483647, -2147483647 - 1};
    data->SetValue(kSceneVInt, &ints, eKindVInt, kWriteNotify);
    TVString paths{TUtf8String("a/b.ogg"), TUtf8String("c.ogg")};
    data->SetValue(kSceneVPath, &paths, eKindVPath, kWriteNotify);
    TVFloat floats{0.5f, -2.25f};
    data->SetValue(kSceneVFloat, &floats, eKindVFloat, kWriteNotify);
    TPoint point{320, 240};
    data->SetValue(kScenePoint, &point, eKindPoint, kWriteNotify);
    TRect rect{1, 2, 30, 40};
    data->SetValue(kSceneRect, &rect, eKindRect, kWriteNotify);
    data->SetValue(kSceneSprite, &keyed, eKindSprite, kWriteNotify);
    TVText texts{{TUtf8String("Hello"), TUtf8String("speech/hello.ogg"), 0},
                 {TUtf8String("Hallo"), TUtf8String(), 1}};
    data->SetValue(kSceneVText, &texts, eKindVText, kWriteNotify);
    int visits = s * 3;
    data->SetValue(kSceneVisits, &visits, eKindInt, kWriteNotify);
    // Each scene's objects form a chain: an object targets the one made before it in the same
    // scene, since previous starts empty for every scene, and every object after the project's
    // first lists that first object in kObjectRefs. With 2 scenes of 2 objects, 0.1 targets 0.0,
    // 1.0 targets nothing, 1.1 targets 1.0, and 0.1, 1.0 and 1.1 all refer to 0.0.
    TObjectHandle previous;
    for (int o = 0; o < objectsPerScene; ++o) {
      TObjectHandle object = project.CreateObject(kObjects, scene, kSceneObjects);
      object.SetName(TUtf8String(("Object " + std::to_string(s) + "." + std::to_string(o)).c_str()));
      int value = s * 100 + o;
      object.Get()->GetDataGroup()->SetValue(kObjectValue, &value, eKindInt, kWriteNotify);
      if (!previous.IsEmpty()) object.Get()->AddLink(kObjectTarget, previous.GetObjectId(), false);
      if (firstObject.IsEmpty()) firstObject = object;
      else object.Get()->GetDataGroup()->AddLink(kObjectRefs, firstObject.GetObjectId(), false);
      previous = object;
    }
    // A scene's hero is its last object; a scene with no objects has no hero.
    if (!previous.IsEmpty()) scene.Get()->AddLink(kSceneHero, previous.GetObjectId(), false);
    // Only the first scene becomes the game's start.
    if (s == 0) game->AddLink(kGameStart, scene.GetObjectId(), false);
  }
  // One active object is made, copying the project's first object; with no objects at all, none is
  // made.
  if (!firstObject.IsEmpty()) project.CreateActiveObject(kActive, firstObject);
}

}  // namespace streamproject
