// Schema of the Scenes table: scenes and menus with their background, music,
// objects, savegame slots, values, conditions, actions, way systems and
// action areas.
#include "kstables/scene.h"

#include <filesystem>

#include "kstables/text.h"

#include "datastruct/kestrovane.h"
#include "kstables/schemas.h"

TTypeGroup& GetSceneTypeGroup() {
  // The group is built on the first call and kept, so every call returns the one group that
  // BuildSceneTypeGroup fills.
  static TTypeGroup group(xmlname::Scene, eScenes, eBoth, 1, -1, 43, -1);
  return group;
}

namespace {

// The entries pass unchanged to BuildTypeGroup together with the requested and current version.
constexpr TFieldSpec kSceneFields[] = {
    Field(xmlname::SceneSprite, eKindSprite, 18, -1),
    Field(xmlname::SceneName, eKindLink, 28, -1),
    StateField(xmlname::SceneBackgroundMusic, eKindPath, eBoth, 1, -1, 43, -1),
    Field(xmlname::SceneContinueMusic, eKindBool, 29, 167),
    Field(xmlname::CDTrack, eKindInt, 1, -1),
    StateField(xmlname::SceneMusicVolume, eKindInt, eBoth, 23, -1, 100, -1),
    StateField(xmlname::SceneMusicBalance, eKindInt, eBoth, 23, -1, 100, -1),
    LinkField(xmlname::SceneObjects, eKindLinks, eObjects, 1, -1),
    StateField(xmlname::SceneScrollOnEdges, eKindBool, eBoth, 17, -1, 100, -1),
    Field(xmlname::SceneIsMenu, eKindBool, 23, -1),
    Field(xmlname::SceneCursor, eKindLink, 23, -1),
    Field(xmlname::SceneSavegameAreas, eKindVRect, 23, -1),
    Field(xmlname::SceneSavegameScrollStep, eKindInt, 23, -1),
    LinkField(xmlname::SceneValues, eKindLinks, eValues, 24, -1),
    LinkField(xmlname::SceneConditions, eKindLinks, eConditions, 24, -1),
    LinkField(xmlname::SceneActions, eKindLinks, eActions, 24, -1),
    LinkField(xmlname::SceneSavegameFont, eKindLink, eFonts, 25, -1),
    LinkField(xmlname::SceneParticleSystem, eKindLink, eParticleContainers, 41, -1),
    StateField(xmlname::SceneLightMap, eKindPath, eBoth, 46, -1, 46, -1),
    StateField(xmlname::SceneScrollableArea, eKindRect, eBoth, 54, -1, 54, -1),
    StateField(xmlname::SceneBrightness, eKindInt, eSavegame, -1, -1, 100, -1),
    LinkField(xmlname::SceneWaySystems, eKindLinks, eWaySystems, 99, -1),
    StateField(xmlname::SceneCurrentWaySystem, eKindLink, eBoth, 99, -1, 99, -1),
    LinkField(xmlname::SceneActionAreas, eKindLinks, eActionAreas, 120, -1),
    Field(xmlname::SceneSavegameScreenshot, eKindPath, 170, -1),
};

void InitSceneDefaults(TKestrovaneObject* object) {
  TObjectHandle scene(object);
  // The scene's name gets its own Texts object, created under the scene in SceneName; a scene with
  // no owning project gets none.
  if (TKestrovane* project = scene.GetOwner()) project->CreateObject(eTexts, scene, xmlname::SceneName);
  scene.SetBool(xmlname::SceneScrollOnEdges, false, kWriteNotifyOnChange);
  scene.SetInt(xmlname::SceneMusicVolume, 100, kWriteNotifyOnChange);
  scene.SetInt(xmlname::SceneMusicBalance, 0, kWriteNotifyOnChange);
  scene.SetInt(xmlname::SceneSavegameScrollStep, 1, kWriteNotifyOnChange);
}

int InitSceneStateDefaults(TKestrovaneObject* object) {
  // This returns 1 when SetInt reports success and 0 otherwise.
  return TObjectHandle(object).SetInt(xmlname::SceneBrightness, 100, kWriteNotifyOnChange) ? 1 : 0;
}

}  // namespace

void BuildSceneTypeGroup(int requestedVersion, int currentVersion) {
  // The slots hold the defaults for new objects and the state defaults; the third slot is left
  // null.
  BuildTypeGroup(GetSceneTypeGroup(), requestedVersion, currentVersion, kSceneFields,
                 {InitSceneDefaults, InitSceneStateDefaults, nullptr});
}

// SceneName links to the Texts object that InitSceneDefaults created, and TTText reads its text.
std::string TTScene::GetNameText() const { return TTText(handle_.GetLink(xmlname::SceneName)).GetText(); }

namespace {

bool PlaysFile(int command) {
  // Only these five action-part command codes contribute a path.
  return command == 11 || command == 24 || command == 59 || command == 72 || command == 88;
}

void AppendIfFile(std::vector<TUtf8String>& files, const std::filesystem::path& path) {
  // An empty path, or one ending in a separator such as "music/", has no file name and is skipped.
  if (path.has_filename()) files.emplace_back(path);
}

void CollectActionFiles(const TObjectHandle& owner, int actionsField, std::vector<TUtf8String>& files) {
  TObjectList actions;
  // Each linked action is walked through its ActionActionParts, and the path of every part whose
  // command plays a file is added.
  owner.GetLinks(actionsField, 0, actions);
  for (const TObjectHandle& action : actions) {
    TObjectList parts;
    action.GetLinks(xmlname::ActionActionParts, 0, parts);
    for (const TObjectHandle& part : parts)
      if (PlaysFile(part.GetInt(xmlname::ActionPartCommand))) AppendIfFile(files, part.GetPath(xmlname::ActionPartPath));
  }
}

}  // namespace

void TTScene::CollectFiles(std::vector<TUtf8String>& files) const {
  // The list is cleared first, so it holds only this scene's files; object actions are read one
  // level deep, and the background music comes last.
  files.clear();
  CollectActionFiles(handle_, xmlname::SceneActions, files);
  TObjectList objects;
  handle_.GetLinks(xmlname::SceneObjects, 0, objects);
  for (const TObjectHandle& object : objects) CollectActionFiles(object, xmlname::ObjectActions, files);
  AppendIfFile(files, handle_.GetPath(xmlname::SceneBackgroundMusic));
}
