// The schema entry points of every table: one type-group getter and one
// builder per table (and the game object). Each pair is defined in its
// table's own unit; the game project reaches them only through the table
// list in gameTables.cpp.
#pragma once

#include "kstables/fieldSpec.h"

// Each getter keeps its group in a function-local static, so every call yields the same object;
// the builders shown hand that group to BuildTypeGroup with the requested version, the current
// version and their own field list.
TTypeGroup& GetGameTypeGroup();
void BuildGameTypeGroup(int requestedVersion, int currentVersion);
TTypeGroup& GetLoadingTypeGroup();
void BuildLoadingTypeGroup(int requestedVersion, int currentVersion);
TTypeGroup& GetCharacterTypeGroup();
void BuildCharacterTypeGroup(int requestedVersion, int currentVersion);
TTypeGroup& GetInterfaceTypeGroup();
void BuildInterfaceTypeGroup(int requestedVersion, int currentVersion);
TTypeGroup& GetButtonTypeGroup();
void BuildButtonTypeGroup(int requestedVersion, int currentVersion);
TTypeGroup& GetFontTypeGroup();
void BuildFontTypeGroup(int requestedVersion, int currentVersion);
// This is defined in scene.cpp; its builder also registers defaults for new scenes (a name text,
// volume 100, balance 0, scroll step 1) and for scene state (brightness 100).
TTypeGroup& GetSceneTypeGroup();
void BuildSceneTypeGroup(int requestedVersion, int currentVersion);
TTypeGroup& GetPointTypeGroup();
void BuildPointTypeGroup(int requestedVersion, int currentVersion);
TTypeGroup& GetObjectTypeGroup();
void BuildObjectTypeGroup(int requestedVersion, int currentVersion);
// TTScene::CollectFiles walks actions through ActionActionParts and reads each part's
// ActionPartCommand and ActionPartPath.
TTypeGroup& GetActionTypeGroup();
void BuildActionTypeGroup(int requestedVersion, int currentVersion);
TTypeGroup& GetActionPartTypeGroup();
void BuildActionPartTypeGroup(int requestedVersion, int currentVersion);
TTypeGroup& GetAnimationTypeGroup();
void BuildAnimationTypeGroup(int requestedVersion, int currentVersion);
TTypeGroup& GetConditionTypeGroup();
void BuildConditionTypeGroup(int requestedVersion, int currentVersion);
TTypeGroup& GetDialogTypeGroup();
void BuildDialogTypeGroup(int requestedVersion, int currentVersion);
TTypeGroup& GetDialogPartTypeGroup();
void BuildDialogPartTypeGroup(int requestedVersion, int currentVersion);
TTypeGroup& GetSpriteTypeGroup();
void BuildSpriteTypeGroup(int requestedVersion, int currentVersion);
// InitSceneDefaults creates a Texts object in each new scene's SceneName field, and
// TTScene::GetNameText reads it back through TTText.
TTypeGroup& GetTextTypeGroup();
void BuildTextTypeGroup(int requestedVersion, int currentVersion);
TTypeGroup& GetCursorTypeGroup();
void BuildCursorTypeGroup(int requestedVersion, int currentVersion);
TTypeGroup& GetCommentSetTypeGroup();
void BuildCommentSetTypeGroup(int requestedVersion, int currentVersion);
TTypeGroup& GetOutfitTypeGroup();
void BuildOutfitTypeGroup(int requestedVersion, int currentVersion);
TTypeGroup& GetLanguageTypeGroup();
void BuildLanguageTypeGroup(int requestedVersion, int currentVersion);
TTypeGroup& GetTextLanguageTypeGroup();
void BuildTextLanguageTypeGroup(int requestedVersion, int currentVersion);
TTypeGroup& GetValueTypeGroup();
void BuildValueTypeGroup(int requestedVersion, int currentVersion);
TTypeGroup& GetParticleTypeGroup();
void BuildParticleTypeGroup(int requestedVersion, int currentVersion);
TTypeGroup& GetParticleContainerTypeGroup();
void BuildParticleContainerTypeGroup(int requestedVersion, int currentVersion);
// These are the objects that TSText keeps all its state in: TextRemainingText, TextCurrentText,
// TextTimeToWait, TextWaitForAudio and TextActive.
TTypeGroup& GetActiveTextTypeGroup();
void BuildActiveTextTypeGroup(int requestedVersion, int currentVersion);
TTypeGroup& GetActiveActionTypeGroup();
void BuildActiveActionTypeGroup(int requestedVersion, int currentVersion);
TTypeGroup& GetActiveAnimationTypeGroup();
void BuildActiveAnimationTypeGroup(int requestedVersion, int currentVersion);
TTypeGroup& GetCommentSetEntryTypeGroup();
void BuildCommentSetEntryTypeGroup(int requestedVersion, int currentVersion);
TTypeGroup& GetAnimationFrameTypeGroup();
void BuildAnimationFrameTypeGroup(int requestedVersion, int currentVersion);
TTypeGroup& GetWaySystemTypeGroup();
void BuildWaySystemTypeGroup(int requestedVersion, int currentVersion);
// This is defined in script.cpp; scripts live in project files only, and new ones default to the
// definition type.
TTypeGroup& GetScriptTypeGroup();
void BuildScriptTypeGroup(int requestedVersion, int currentVersion);
TTypeGroup& GetInterfaceClassTypeGroup();
void BuildInterfaceClassTypeGroup(int requestedVersion, int currentVersion);
TTypeGroup& GetActionAreaTypeGroup();
void BuildActionAreaTypeGroup(int requestedVersion, int currentVersion);
TTypeGroup& GetAreaActionTypeGroup();
void BuildAreaActionTypeGroup(int requestedVersion, int currentVersion);
// Only savegames hold these objects; their builder passes no default callbacks, unlike the scene
// and script builders.
TTypeGroup& GetScriptVariableTypeGroup();
void BuildScriptVariableTypeGroup(int requestedVersion, int currentVersion);
TTypeGroup& GetModelTypeGroup();
void BuildModelTypeGroup(int requestedVersion, int currentVersion);
