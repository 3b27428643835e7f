// Registration of the game's tables.
//
// How a table joins the game project: each table has one unit (scene.cpp,
// font.cpp, ...) that defines exactly two entry points, declared in
// schemas.h:
//   TTypeGroup& Get<Singular>TypeGroup();   // the process-wide type group,
//       // constructed on first use with the object element's XML id, the
//       // table id, the group's storage and its version ranges
//   void Build<Singular>TypeGroup(int requestedVersion, int currentVersion);
//       // one schema build: BuildTypeGroup(group, versions, fields,
//       // callbacks) with a constexpr TFieldSpec list in declaration order
//       // (Field / LinkField / StateField rows) and the new-object,
//       // after-read and display-name callbacks
// The row below is the only place a table is known to the project: the
// constructor registers the rows in this order and BuildSchemas runs the
// builders in the same order (after the game object's). The table's typed
// accessor and its algorithms live in the unit's header beside it. The order
// of the rows is the order tables are kept, visited and written in, so it
// never changes.
#include "kstables/gameTables.h"

#include <iterator>

#include "baselib/xmlNames.h"
#include "datastruct/kestrovane.h"

#include "kstables/gameXmlNames.h"
#include "kstables/schemas.h"
#include "kstables/tableIds.h"

namespace {

constexpr TGameTable kGameTables[] = {
    {eLoadings, xmlname::Loadings, -1, 1, GetLoadingTypeGroup, BuildLoadingTypeGroup},
    {eCharacters, xmlname::Characters, -1, 0, GetCharacterTypeGroup, BuildCharacterTypeGroup},
    {eInterfaces, xmlname::Interfaces, -1, 0, GetInterfaceTypeGroup, BuildInterfaceTypeGroup},
    {eButtons, xmlname::Buttons, -1, 0, GetButtonTypeGroup, BuildButtonTypeGroup},
    {eFonts, xmlname::Fonts, -1, 0, GetFontTypeGroup, BuildFontTypeGroup},
    {eScenes, xmlname::Scenes, -1, 0, GetSceneTypeGroup, BuildSceneTypeGroup},
    {ePoints, xmlname::Points, -1, 0, GetPointTypeGroup, BuildPointTypeGroup},
    {eObjects, xmlname::Objects, -1, 0, GetObjectTypeGroup, BuildObjectTypeGroup},
    {eActions, xmlname::Actions, -1, 0, GetActionTypeGroup, BuildActionTypeGroup},
    {eActionParts, xmlname::ActionParts, -1, 0, GetActionPartTypeGroup, BuildActionPartTypeGroup},
    {eAnimations, xmlname::Animations, -1, 0, GetAnimationTypeGroup, BuildAnimationTypeGroup},
    {eConditions, xmlname::Conditions, -1, 0, GetConditionTypeGroup, BuildConditionTypeGroup},
    {eDialogs, xmlname::Dialogs, -1, 0, GetDialogTypeGroup, BuildDialogTypeGroup},
    {eDialogParts, xmlname::DialogParts, -1, 0, GetDialogPartTypeGroup, BuildDialogPartTypeGroup},
    {eSprites, xmlname::Sprites, -1, 0, GetSpriteTypeGroup, BuildSpriteTypeGroup},
    {eTexts, xmlname::Texts, -1, 0, GetTextTypeGroup, BuildTextTypeGroup},
    {eCursors, xmlname::Cursors, -1, 0, GetCursorTypeGroup, BuildCursorTypeGroup},
    {eCommentSets, xmlname::CommentSets, -1, 0, GetCommentSetTypeGroup, BuildCommentSetTypeGroup},
    {eOutfits, xmlname::Outfits, -1, 0, GetOutfitTypeGroup, BuildOutfitTypeGroup},
    {eLanguages, xmlname::Languages, -1, 1, GetLanguageTypeGroup, BuildLanguageTypeGroup},
    {eTextLanguages, xmlname::TextLanguages, -1, 0, GetTextLanguageTypeGroup, BuildTextLanguageTypeGroup},
    {eValues, xmlname::Values, -1, 0, GetValueTypeGroup, BuildValueTypeGroup},
    {eParticles, xmlname::Particles, -1, 0, GetParticleTypeGroup, BuildParticleTypeGroup},
    {eParticleContainers, xmlname::ParticleContainers, -1, 0, GetParticleContainerTypeGroup, BuildParticleContainerTypeGroup},
    {eActiveTexts, xmlname::ActiveTexts, xmlname::TextSavedObject, 0, GetActiveTextTypeGroup, BuildActiveTextTypeGroup},
    {eActiveActions, xmlname::ActiveActions, xmlname::ActionSavedObject, 0, GetActiveActionTypeGroup, BuildActiveActionTypeGroup},
    {eActiveAnimations, xmlname::ActiveAnimations, xmlname::AnimationSavedObject, 0, GetActiveAnimationTypeGroup, BuildActiveAnimationTypeGroup},
    {eCommentSetEntries, xmlname::CommentSetEntries, -1, 0, GetCommentSetEntryTypeGroup, BuildCommentSetEntryTypeGroup},
    {eAnimationFrames, xmlname::AnimationFrames, -1, 0, GetAnimationFrameTypeGroup, BuildAnimationFrameTypeGroup},
    {eWaySystems, xmlname::WaySystems, -1, 0, GetWaySystemTypeGroup, BuildWaySystemTypeGroup},
    {eScripts, xmlname::Scripts, -1, 0, GetScriptTypeGroup, BuildScriptTypeGroup},
    {eInterfaceClasses, xmlname::InterfaceClasses, -1, 0, GetInterfaceClassTypeGroup, BuildInterfaceClassTypeGroup},
    {eActionAreas, xmlname::ActionAreas, -1, 0, GetActionAreaTypeGroup, BuildActionAreaTypeGroup},
    {eAreaActions, xmlname::AreaActions, -1, 0, GetAreaActionTypeGroup, BuildAreaActionTypeGroup},
    {eScriptVariables, xmlname::ScriptVariables, -1, 0, GetScriptVariableTypeGroup, BuildScriptVariableTypeGroup},
    {eModels, xmlname::Models, -1, 0, GetModelTypeGroup, BuildModelTypeGroup},
};
static_assert(std::size(kGameTables) == kGameTableCount);

}  // namespace

std::span<const TGameTable> GameTables() { return kGameTables; }

void AddGameTables(TKestrovane& project) {
  project.ReserveTables(kGameTableCount);
  for (const TGameTable& table : GameTables()) {
    TTypeGroup& group = table.typeGroup();
    const std::string& plural = TXMLNames::GetXMLName(table.pluralXmlId);
    project.AddTable(table.pluralXmlId, table.tableId, "e" + plural, TXMLNames::GetXMLName(group.GetElementId()),
                     plural, &group, table.activeField);
  }
}
