// Field declarations the version update needs, added to the schemas built
// by the tables, and the test project that uses them.
#include "updateTestProject.h"

#include "datastruct/kestrovane.h"
#include "datastruct/table.h"
#include "kstables/clipboardRoot.h"
#include "kstables/gameTables.h"
#include "kstables/schemas.h"

namespace {

using namespace xmlname;

struct TUpdateField {
  int tableId;
  TFieldSpec spec;
};

// The update's fields with their kinds and version ranges.
constexpr TUpdateField kUpdateFields[] = {
    {7, LinkField(ActionActionParts, eKindLinks, eActionParts, 1, -1)},
    {7, Field(ActionCommand, eKindLink, 1, -1)},
    {7, Field(ActionExecutionType, eKindInt, 1, -1)},
    {8, Field(ActionPartAltInt, eKindInt, 23, -1)},
    {8, Field(ActionPartAltInt2, eKindInt, 99, -1)},
    {8, Field(ActionPartAltLink, eKindLink, 23, -1)},
    {8, Field(ActionPartCommand, eKindInt, 1, -1)},
    {8, Field(ActionPartInt, eKindInt, 19, -1)},
    {8, Field(ActionPartLink, eKindLink, 1, -1)},
    {9, Field(AnimationCenter, eKindPoint, 30, -1)},
    {9, Field(AnimationDirection, eKindInt, 23, -1)},
    {28, Field(AnimationFrameAction, eKindLink, 1, -1)},
    {28, Field(AnimationFrameIndex, eKindInt, 1, -1)},
    {9, Field(AnimationMirror, eKindLink, 23, -1)},
    {9, Field(AnimationNumberOfLoops, eKindInt, 1, -1)},
    {9, Field(AnimationOppositeDirection, eKindBool, -1, 112)},
    {9, Field(AnimationPropertyFrames, eKindLinks, 54, -1)},
    {9, Field(AnimationRandomOrder, eKindBool, -1, 112)},
    {9, Field(AnimationReplay, eKindInt, 112, -1)},
    {9, Field(AnimationResetPosition, eKindBool, 30, 111)},
    {9, Field(AnimationSprites, eKindVSprite, 18, -1)},
    {9, Field(AnimationStandingSprite, eKindSprite, 27, 111)},
    {9, Field(AnimationUseIndividualPause, eKindBool, 25, -1)},
    {2, Field(ButtonAction, eKindInt, -1, 100)},
    {2, Field(ButtonCommandType, eKindInt, 100, -1)},
    {2, Field(ButtonCondition, eKindLink, 43, -1)},
    {2, LinkField(ButtonGroup, eKindLinks, eButtons, 60, -1)},
    {2, Field(ButtonType, eKindInt, 23, -1)},
    {2, Field(ButtonUseOnCurrentCharacter, eKindBool, 100, -1)},
    {2, Field(ButtonUseOnOwnCharacter, eKindBool, 40, 100)},
    {0, StateField(CharacterActionDestPosition, eKindPoint, eBoth, 149, -1, 148, -1)},
    {0, StateField(CharacterActive, eKindBool, eSavegame, 1, -1, -1, -1)},
    {0, StateField(CharacterDestVisibility, eKindInt, eSavegame, -1, -1, 100, -1)},
    {0, LinkField(CharacterInterfaces, eKindLinks, eInterfaces, 2, -1)},
    {0, StateField(CharacterScene, eKindLink, eSavegame, 1, -1, -1, -1)},
    {0, StateField(CharacterTint, eKindInt, eSavegame, -1, -1, 115, -1)},
    {0, StateField(CharacterVisibility, eKindInt, eSavegame, -1, -1, 100, -1)},
    {10, StateField(ConditionValue, eKindBool, eBoth, 1, -1, -1, -1)},
    {15, Field(CursorActiveAnimation, eKindLink, 99, -1)},
    {15, Field(CursorHotspot, eKindPoint, 18, 100)},
    {15, Field(CursorInactiveAnimation, eKindLink, 99, -1)},
    {11, LinkField(DialogDialogParts, eKindLinks, eDialogParts, 1, -1)},
    {12, LinkField(DialogPartAction, eKindLink, eActions, 1, -1)},
    {12, Field(DialogPartConditionNegate, eKindBool, 100, -1)},
    {12, Field(DialogPartConditionValue, eKindBool, 10, 100)},
    {12, LinkField(DialogPartLinkedAction, eKindLink, eActions, 104, -1)},
    {12, Field(DialogPartText, eKindLink, 1, -1)},
    {3, Field(FontAlphabet, eKindString, 23, -1)},
    {3, Field(FontBorderSize, eKindFloat, 171, -1)},
    {3, Field(FontLetters, eKindVRect, 1, -1)},
    {3, Field(FontSize, eKindFloat, 171, -1)},
    {3, Field(FontSpaceWidth, eKindInt, 100, -1)},
    {3, Field(FontTrueTypeFont, eKindBool, 171, -1)},
    {-1, Field(GameAbout, eKindString, 1, -1)},
    {-1, StateField(GameActionTextFont, eKindLink, eBoth, 99, -1, 139, -1)},
    {-1, LinkField(GameActions, eKindLinks, eActions, 23, -1)},
    {-1, StateField(GameAutoHideInterfacesInMenu, eKindBool, eBoth, 100, -1, 100, -1)},
    {-1, Field(GameCharacterComposedFiles, eKindInt, 100, -1)},
    {-1, Field(GameDisableInteractionDuringAnim, eKindInt, 99, -1)},
    {-1, StateField(GameDrawActionText, eKindInt, eBoth, 99, -1, 116, -1)},
    {-1, Field(GameFirstCharacter, eKindLink, 23, -1)},
    {-1, Field(GameGameComposedFiles, eKindInt, 121, -1)},
    {-1, StateField(GameHorizontalScrollDistance, eKindInt, eSavegame, -1, -1, 119, -1)},
    {-1, LinkField(GameInterfaceClasses, eKindLinks, eInterfaceClasses, 114, -1)},
    {-1, Field(GameInterfaceComposedFiles, eKindInt, 119, -1)},
    {-1, LinkField(GameInterfaces, eKindLinks, eInterfaces, 99, -1)},
    {-1, LinkField(GameItems, eKindLinks, eObjects, 26, -1)},
    {-1, Field(GameKeepCharacterSpritesDuringMenus, eKindBool, 99, -1)},
    {-1, Field(GameLeftClickAction, eKindLink, 51, -1)},
    {-1, Field(GameLeftDblClickAction, eKindLink, 37, -1)},
    {-1, Field(GameLeftHoldAction, eKindLink, 37, -1)},
    {-1, Field(GameLeftHoldingAction, eKindLink, 39, -1)},
    {-1, Field(GameLeftMouseClick, eKindInt, 51, 171)},
    {-1, StateField(GameLeftMouseDblClick, eKindInt, eBoth, 37, 171, 100, 171)},
    {-1, StateField(GameLeftMouseHold, eKindInt, eBoth, 37, 171, 100, 171)},
    {-1, StateField(GameLeftMouseHolding, eKindInt, eBoth, 39, 171, 100, 171)},
    {-1, Field(GameMovieComposedFiles, eKindInt, 100, -1)},
    {-1, StateField(GameObjectTextOutput, eKindInt, eSavegame, -1, -1, 59, -1)},
    {-1, Field(GamePicBufferSize, eKindInt, 147, -1)},
    {-1, Field(GamePictureCacheSize, eKindInt, 118, -1)},
    {-1, Field(GamePreallocatedTextures, eKindInt, 154, -1)},
    {-1, Field(GamePreallocatedTextures3Bpt, eKindInt, 151, 154)},
    {-1, Field(GamePreallocatedTextures4Bpt, eKindInt, 151, 154)},
    {-1, Field(GamePreloadPicThreads, eKindInt, 147, -1)},
    {-1, Field(GamePreloadedPicBufferSize, eKindInt, 147, -1)},
    {-1, Field(GameRightClickAction, eKindLink, 24, -1)},
    {-1, StateField(GameRightMouseClick, eKindInt, eBoth, 23, 171, 100, 171)},
    {-1, Field(GameSceneComposedFiles, eKindInt, 99, -1)},
    {-1, StateField(GameVerticalScrollDistance, eKindInt, eSavegame, -1, -1, 119, -1)},
    {-1, Field(GameVideosEncrypted, eKindBool, 134, -1)},
    {-1, Field(GameWindowResolution, eKindPoint, 1, -1)},
    {1, Field(InterfaceActionTextFont, eKindLink, 23, -1)},
    {1, LinkField(InterfaceButtons, eKindLinks, eButtons, 1, -1)},
    {31, Field(InterfaceClassName, eKindString, 114, -1)},
    {1, LinkField(InterfaceConditions, eKindLinks, eConditions, 41, -1)},
    {1, Field(InterfaceInterfaceClass, eKindLink, 114, -1)},
    {1, StateField(InterfaceStandardCommand, eKindLink, eBoth, 23, -1, 100, -1)},
    {1, LinkField(InterfaceValues, eKindLinks, eValues, 41, -1)},
    {1, StateField(InterfaceVisible, eKindBool, eSavegame, -1, -1, 100, -1)},
    {6, LinkField(ObjectActions, eKindLinks, eActions, 1, -1)},
    {6, Field(ObjectAnimation, eKindLink, 1, -1)},
    {6, Field(ObjectCondition, eKindLink, 1, -1)},
    {6, StateField(ObjectDestVisibility, eKindInt, eSavegame, -1, -1, 100, -1)},
    {6, Field(ObjectIsItem, eKindBool, 25, -1)},
    {6, Field(ObjectPosition, eKindPoint, 24, -1)},
    {6, Field(ObjectSprite, eKindLink, 1, -1)},
    {6, StateField(ObjectVisibility, eKindInt, eSavegame, -1, -1, 100, -1)},
    {17, StateField(OutfitAmbientLightColor, eKindInt, eBoth, 144, -1, 144, -1)},
    {17, StateField(OutfitCameraAngle, eKindInt, eBoth, 140, -1, 144, -1)},
    {17, StateField(OutfitCameraHeight, eKindInt, eBoth, 140, -1, 144, -1)},
    {17, StateField(OutfitLightColor, eKindInt, eBoth, 140, -1, 144, -1)},
    {17, StateField(OutfitLightPosX, eKindFloat, eBoth, 140, -1, 144, -1)},
    {17, StateField(OutfitLightPosY, eKindFloat, eBoth, 140, -1, 144, -1)},
    {17, StateField(OutfitLightPosZ, eKindFloat, eBoth, 140, -1, 144, -1)},
    {17, Field(OutfitModelAmbientOcclusion, eKindInt, 160, -1)},
    {17, StateField(OutfitModelOutlineColor, eKindInt, eBoth, 142, -1, 144, -1)},
    {17, StateField(OutfitModelOutlineWidth, eKindInt, eBoth, 142, -1, 144, -1)},
    {17, StateField(OutfitModelScaleFactor, eKindInt, eBoth, 142, -1, 144, -1)},
    {17, Field(OutfitModelShadow, eKindInt, 160, -1)},
    {17, StateField(OutfitModelShadowTranslucency, eKindInt, eBoth, 142, 160, 144, 160)},
    {17, StateField(OutfitModelShadowVisibility, eKindInt, eBoth, 160, -1, 160, -1)},
    {17, StateField(OutfitModelShowOutline, eKindBool, eBoth, 142, -1, 144, -1)},
    {17, StateField(OutfitModelToonNuances, eKindInt, eBoth, 142, -1, 144, -1)},
    {17, StateField(OutfitModelUseToonShading, eKindBool, eBoth, 142, -1, 144, -1)},
    {17, Field(OutfitRandomMaxTime, eKindInt, 163, -1)},
    {17, Field(OutfitRandomMinTime, eKindInt, 163, -1)},
    {17, Field(OutfitSlideWalkAnimation, eKindBool, 168, -1)},
    {17, LinkField(OutfitStandingAnimations, eKindLinks, eAnimations, 38, -1)},
    {17, LinkField(OutfitTalkAnimations, eKindLinks, eAnimations, 1, -1)},
    {17, LinkField(OutfitWalkAnimations, eKindLinks, eAnimations, 1, -1)},
    {22, Field(ParticlePosX, eKindInt, 152, -1)},
    {22, Field(ParticlePosY, eKindInt, 152, -1)},
    {22, Field(ParticleXPos, eKindFloat, 41, 152)},
    {22, Field(ParticleYPos, eKindFloat, 41, 152)},
    {5, Field(PointPosition, eKindPoint, 1, -1)},
    {5, LinkField(PointRelations, eKindLinks, ePoints, 1, -1)},
    {4, StateField(SceneBackgroundMusic, eKindPath, eBoth, 1, -1, 43, -1)},
    {4, StateField(SceneBrightness, eKindInt, eSavegame, -1, -1, 100, -1)},
    {4, StateField(SceneCurrentWaySystem, eKindLink, eBoth, 99, -1, 99, -1)},
    {4, Field(SceneIsMenu, eKindBool, 23, -1)},
    {4, StateField(SceneMusicBalance, eKindInt, eBoth, 23, -1, 100, -1)},
    {4, StateField(SceneMusicVolume, eKindInt, eBoth, 23, -1, 100, -1)},
    {-1, StateField(SpeakerSoundPanFactor, eKindInt, eSavegame, -1, -1, 164, -1)},
    {13, Field(SpriteSprite, eKindSprite, 18, -1)},
    {14, Field(TextAll, eKindLinks, 23, 167)},
    {19, Field(TextLanguageLanguage, eKindLink, 1, -1)},
    {19, Field(TextLanguageSound, eKindPath, 1, -1)},
    {19, Field(TextLanguageText, eKindString, 1, -1)},
    {14, Field(TextTextLanguages, eKindVText, 167, -1)},
    {20, StateField(ValueInt, eKindInt, eBoth, 1, -1, 43, -1)},
    {20, Field(ValueRandom, eKindBool, 25, -1)},
    {20, Field(ValueRandomMax, eKindInt, 25, -1)},
    {20, Field(ValueRandomMin, eKindInt, 25, -1)},
    {29, LinkField(WaySystemPoints, eKindLinks, ePoints, 1, -1)},
    {14, Field(TextTextLanguages, eKindVText, 167, -1)},
    {6, Field(ObjectAnimation, eKindLink, 1, -1)},
    {-1, LinkField(GameItems, eKindLinks, eObjects, 26, -1)},
    {17, LinkField(OutfitTalkAnimations, eKindLinks, eAnimations, 1, -1)},
    // Parent fields and listed fields the tests use.
    {0, StateField(CharacterScene, eKindLink, eSavegame, 1, -1, -1, -1)},
    {0, StateField(CharacterActive, eKindBool, eSavegame, 1, -1, -1, -1)},
    {10, StateField(ConditionValue, eKindBool, eBoth, 1, -1, -1, -1)},
    {-1, LinkField(GameCharacterLinks, eKindLinks, eCharacters, 1, -1)},
    {-1, LinkField(GameSceneLinks, eKindLinks, eScenes, 1, -1)},
    {-1, LinkField(GameCursors, eKindLinks, eCursors, 8, -1)},
    {-1, LinkField(GameFontLinks, eKindLinks, eFonts, 1, -1)},
    {-1, LinkField(GameParticleContainerLinks, eKindLinks, eParticleContainers, 41, -1)},
    {0, LinkField(CharacterOutfits, eKindLinks, eOutfits, 23, -1)},
    {0, LinkField(CharacterDialogs, eKindLinks, eDialogs, 23, -1)},
    {4, LinkField(SceneObjects, eKindLinks, eObjects, 1, -1)},
    {4, LinkField(SceneWaySystems, eKindLinks, eWaySystems, 99, -1)},
    {6, LinkField(ObjectAnimations, eKindLinks, eAnimations, 1, -1)},
    {2, LinkField(ButtonAnimations, eKindLinks, eAnimations, 43, -1)},
    {12, LinkField(DialogPartNextDialog, eKindLink, eDialogs, 23, -1)},
    {23, LinkField(ParticleContainerParticles, eKindLinks, eParticles, 1, -1)},
};

TTypeGroup& GroupOf(int tableId) {
  if (tableId == eGame) return GetGameTypeGroup();
  for (const TGameTable& table : GameTables())
    if (table.tableId == tableId) return table.typeGroup();
  return GetGameTypeGroup();
}

void BuildSchemas(int version, bool withUpdateFields) {
  FieldTable::Clear();
  BuildGameTypeGroup(version, kGameFormatVersion);
  for (const TGameTable& table : GameTables()) table.build(version, kGameFormatVersion);
  BuildClipboardTypeGroup(version, kGameFormatVersion);
  if (!withUpdateFields) return;
  for (const TUpdateField& field : kUpdateFields) {
    TTypeGroup& group = GroupOf(field.tableId);
    if (!group.Declares(field.spec.fieldId)) group.AddField(ToDescriptor(field.spec));
  }
}

}  // namespace

void BuildSchemasWithUpdateFields(int version) { BuildSchemas(version, true); }

TUpdateTestProject::TUpdateTestProject(int storedVersion) {
  // The first game of the process builds the plain schemas; ours must be
  // made after the build it keeps.
  { TKestrovaneGame first; }
  BuildSchemasWithUpdateFields(kGameFormatVersion);
  game_ = std::make_unique<TUpdateTestGame>();
  // A load empties the project, without a new game's defaults, before the
  // reader builds the schemas of the stored version.
  game_->Clear();
  BuildSchemasWithUpdateFields(storedVersion);
  game_->AllocateObsoleteBlocks();
}

TUpdateTestProject::~TUpdateTestProject() {
  game_.reset();
  BuildSchemas(kGameFormatVersion, false);
}

TObjectHandle TUpdateTestProject::Create(int tableId, const TObjectHandle& parent, int field) {
  TTable* table = nullptr;
  if (!game_->GetTable(tableId, &table) || !table) return TObjectHandle();
  return TObjectHandle(table->NewObject(parent.Get(), field, false));
}

TObjectHandle TUpdateTestProject::CreateActionPart(int command, int i, int a, int a2) {
  TObjectHandle action = CreateInGame(eActions, GameActions);
  TObjectHandle part = Create(eActionParts, action, ActionActionParts);
  part.SetInt(ActionPartCommand, command, kWriteOnChange);
  part.SetInt(ActionPartInt, i, kWriteOnChange);
  part.SetInt(ActionPartAltInt, a, kWriteOnChange);
  part.SetInt(ActionPartAltInt2, a2, kWriteOnChange);
  return part;
}
