// The game's rules for the link fields of savegame state, one per field.
// Each names the paths that fill its field and what they put there: the
// game's own code, the action parts, a project's own data (fields stored in
// both kinds of file), and scripts, whose setValue may write any field and
// is held to the same rule. What a path names that the rule does not take
// is refused where it is set (logged), so a damaged project or a script
// cannot make a savegame that its own player refuses. Only two fields hold
// what their holder owns; a parent link in any other field passes only
// as the project's own, held there by its game file (its game object owning
// its font in GameActionTextFont, a scene its way system in
// SceneCurrentWaySystem), which a setter never deletes: replaced, the
// object stays in the project.
// Fields that only older versions stored keep what their writers put
// there. A field whose older writers put there what nothing says drops a
// state's value outside its rule at the load, with a warning: the rule
// setters keep never takes "every table, either kind".
#include "kstables/savegameLinkRules.h"

#include "datastruct/savegameLinkJudge.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"

namespace {

using namespace xmlname;

static_assert(kGameTableCount < 63, "every table fits a set of link tables");

// What the game's interaction works on, the data objects of the drawn
// objects under the cursor: characters, objects (items among them) and
// command buttons.
constexpr TLinkTables kManagedObjects{eCharacters, eObjects, eButtons};
// Who owns a shown text: the speaker (a character), or the object a text
// is shown over. DISPLAY_OBJECT_TEXT names any of the game's visible
// things: a drawn object is looked for in the shown scene, among the
// characters and in the interfaces (characters, objects, items, command
// buttons), and the scene or an interface may own a text too.
constexpr TLinkTables kTextOwners{eCharacters, eObjects, eButtons, eScenes, eInterfaces};

constexpr TParentLinks kOwned = TParentLinks::kAlways;
constexpr bool kOlderValuesDropped = true;

const TSavegameLinkRule kRules[] = {
    // The game object.
    // A new game's language; CHANGE_LANGUAGE's language; a project's own.
    {GameStandardLanguage, {eLanguages}},
    // The character whose run-time character is made current (start-up,
    // a change of character, CHANGE_CHARACTER and its siblings).
    {GameCurrentCharacter, {eCharacters}},
    // The scene shown or entered (start-up, scene changes, the scene
    // behind a menu at a save).
    {GameCurrentScene, {eScenes}},
    // The dialog started (START_DIALOG) or running at a save.
    {GameDialog, {eDialogs}},
    // The active copy of the current text.
    {GameCurrentText, {eActiveTexts}},
    // The dialog choice's copy of its part's action, or a new empty action,
    // made under the game object in this field; nothing else, so a game
    // file's own action here is dropped at the game's load (and a choice
    // never empties one). Savegames hold no actions: the load makes the
    // copy again from the line GameCurrentDialogAction names, and the
    // state's id names that copy alone.
    {GameDialogAction, {eActions}, TParentLinks::kMadeAgain},
    // The dialog choice names here the line (a DialogParts object, an
    // ordinary link) that GameDialogAction was made for, so that a load
    // makes that action again; no other path sets it. Kept by savegames
    // since version 99, and nothing says what older writers put there (an
    // action perhaps, owned like the dialog's or not): a state's other
    // value is dropped at the load with a warning.
    {GameCurrentDialogAction, {eDialogParts}, TParentLinks::kNever, kOlderValuesDropped},
    // The active command when the character was sent to walk.
    {GameDestinationCommand, {eButtons}},
    // The used item then.
    {GameDestinationItem, {eObjects}},
    // SAVE_OBJECT: the data object of the drawn object under the cursor.
    {GameSavedObject, kManagedObjects},
    // The current character (start-up, a change of character), or
    // SET_SCROLL_CHARACTER's character (or the current one).
    {GameScrollCharacter, {eCharacters}},
    // The running dialog, hidden while a menu is shown.
    {GameHiddenDialog, {eDialogs}},
    // SET_COMMAND's command; a character's or an interface's active command
    // button.
    {GameActiveCommand, {eButtons}},
    // A project's own (upgrades of older projects take the first
    // interface's).
    {GameActionTextFont, {eFonts}},
    // The active copy of the action that began a cutscene.
    {GameCutsceneAction, {eActiveActions}},
    // The item picked or chosen for a command.
    {GameUsedItem, {eObjects}},
    // The data object of the drawn object under the cursor.
    {GameCurrentObject, kManagedObjects},
    // A project's own; kept by savegames of version 150.
    {GameVideoSubtitleFont, {eFonts}},
    // The speech language; only scripts set it.
    {GameSpeechLanguage, {eLanguages}},
    // Characters.
    // A new character's outfit; CHANGE_OUTFIT's outfit; a project's own.
    {CharacterCurrentOutfit, {eOutfits}},
    // CHANGE_COMMENT_SET's comment set; a project's own.
    {CharacterCurrentCommentSet, {eCommentSets}},
    // The scene the character is placed into or walks into.
    {CharacterScene, {eScenes}},
    // FOLLOW_CHARACTER's followed character.
    {CharacterFollowCharacter, {eCharacters}},
    // The character walked to for an interaction.
    {CharacterActionCharacter, {eCharacters}},
    // FOLLOW_CHARACTER's action, run when the follower is near.
    {CharacterFollowAction, {eActions}},
    // The scene object the character walks to, to act on it when he is
    // there (a character walked to goes to CharacterActionCharacter; the
    // objects of interfaces have no walks).
    {CharacterDestinationObject, {eObjects}},
    // The command button the character uses.
    {CharacterActiveCommand, {eButtons}},
    // Savegames of versions 100 to 113: the one of the character's
    // interfaces that showed his items.
    {CharacterInterfaceWithItems, {eInterfaces}},
    // The items carried: ADD_REMOVE_ITEM's item, GIVE_ALL_ITEMS's, items
    // picked up.
    {CharacterItems, {eObjects}},
    // Interfaces.
    // A project's own.
    {InterfaceStandardCommand, {eButtons}},
    // Savegames of versions 100 to 113: the items an interface showed, the
    // game's own.
    {InterfaceItems, {eObjects}},
    // A command button of the interface clicked, chosen by SET_COMMAND or
    // made the active command; its standard command.
    {InterfaceActiveCommand, {eButtons}},
    // Scenes.
    // SET_WAY_SYSTEM's way system; a project's own.
    {SceneCurrentWaySystem, {eWaySystems}},
    // The active copies of texts, actions and animations: what they copy.
    {TextSavedObject, {eTexts}},
    // The speaker's font, a free text's font (a Fonts object given as the
    // font of DISPLAY_TEXT), or the game's object font (DISPLAY_OBJECT_TEXT).
    {TextFont, {eFonts}},
    // Savegames before version 125: the owner, as TextOwner since (their
    // load copies it there).
    {TextSpeaker, kTextOwners},
    // The speaker's character, or the owner DISPLAY_OBJECT_TEXT names.
    {TextOwner, kTextOwners},
    {ActionSavedObject, {eActions}},
    {AnimationSavedObject, {eAnimations}},
    // The entries of a script's table value, made under the table's object.
    {ScriptVariableItems, {eScriptVariables}, kOwned},
};

}  // namespace

const TSavegameLinkRules& GameSavegameLinkRules() {
  static const TSavegameLinkRules rules(kRules);
  return rules;
}

const TSavegameLinkRules& TKestrovaneGame::GetSavegameLinkRules() const { return GameSavegameLinkRules(); }
