// Where the savegame writer's links come from: the running game fills
// these fields with the objects named here (a current scene is a scene, a
// text's owner the character or object that says it, the object under the
// cursor a character, an object or a command button). Only two fields hold
// what their holder owns: the dialog action the game makes under the game
// object, and the entries of a script's table value, made under the table.
// Fields that only older versions stored keep what those versions put in.
#include "kstables/savegameLinkRules.h"

#include "datastruct/savegameLinks.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"

namespace {

using namespace xmlname;

static_assert(kGameTableCount < 63, "every table fits a set of link tables");

// What the game's interaction works on: characters, objects (items among
// them) and command buttons.
constexpr TLinkTables kManagedObjects{eCharacters, eObjects, eButtons};
// Who says a text: a character, or an object.
constexpr TLinkTables kTextOwners{eCharacters, eObjects};

constexpr TParentLinks kOwned = TParentLinks::kAlways;

const TSavegameLinkRule kRules[] = {
    {GameStandardLanguage, {eLanguages}},
    {GameCurrentCharacter, {eCharacters}},
    {GameCurrentScene, {eScenes}},
    {GameDialog, {eDialogs}},
    {GameCurrentText, {eActiveTexts}},
    {GameDialogAction, {eActions}, kOwned},
    {GameCurrentDialogAction, {eActions}},
    {GameDestinationCommand, {eButtons}},
    {GameDestinationItem, {eObjects}},
    {GameSavedObject, kManagedObjects},
    {GameScrollCharacter, {eCharacters}},
    {GameHiddenDialog, {eDialogs}},
    {GameActiveCommand, {eButtons}},
    {GameActionTextFont, {eFonts}},
    {GameCutsceneAction, {eActiveActions}},
    {GameUsedItem, {eObjects}},
    {GameCurrentObject, kManagedObjects},
    {GameVideoSubtitleFont, {eFonts}},
    {GameSpeechLanguage, {eLanguages}},
    {CharacterCurrentOutfit, {eOutfits}},
    {CharacterCurrentCommentSet, {eCommentSets}},
    {CharacterScene, {eScenes}},
    {CharacterFollowCharacter, {eCharacters}},
    {CharacterActionCharacter, {eCharacters}},
    {CharacterFollowAction, {eActions}},
    {CharacterDestinationObject, kManagedObjects},
    {CharacterActiveCommand, {eButtons}},
    {CharacterInterfaceWithItems, {eInterfaces}},
    {CharacterItems, {eObjects}},
    {InterfaceStandardCommand, {eButtons}},
    {InterfaceItems, {eObjects}},
    {InterfaceActiveCommand, {eButtons}},
    {SceneCurrentWaySystem, {eWaySystems}},
    {TextSavedObject, {eTexts}},
    {TextFont, {eFonts}},
    {TextSpeaker, kTextOwners},
    {TextOwner, kTextOwners},
    {ActionSavedObject, {eActions}},
    {AnimationSavedObject, {eAnimations}},
    {ScriptVariableItems, {eScriptVariables}, kOwned},
};

}  // namespace

const TSavegameLinkRules& GameSavegameLinkRules() {
  static const TSavegameLinkRules rules(kRules);
  return rules;
}

const TSavegameLinkRules& TKestrovaneGame::GetSavegameLinkRules() const { return GameSavegameLinkRules(); }
