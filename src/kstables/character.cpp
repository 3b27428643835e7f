// Schema of the Characters table. The field list is declared here because the
// game project's text collection walks it; the table's callbacks and
// accessor join it with the rest of the table's schema.
#include "kstables/schemas.h"

TTypeGroup& GetCharacterTypeGroup() {
  static TTypeGroup group(xmlname::Character, eCharacters, eBoth, -1, -1, -1, -1);
  return group;
}

namespace {

constexpr TFieldSpec kCharacterFields[] = {
    Field(xmlname::CharacterName, eKindLink, 23, -1),
    StateField(xmlname::CharacterWalkingSound, eKindPath, eBoth, 23, -1, -1, -1),
    LinkField(xmlname::CharacterInterfaces, eKindLinks, eInterfaces, 2, -1),
    Field(xmlname::CharacterFont, eKindLink, 23, -1),
    StateField(xmlname::CharacterCurrentOutfit, eKindLink, eBoth, 23, -1, -1, -1),
    StateField(xmlname::CharacterCurrentCommentSet, eKindLink, eBoth, 23, -1, -1, -1),
    Field(xmlname::CharacterDialogCursor, eKindLink, 23, -1),
    LinkField(xmlname::CharacterDialogs, eKindLinks, eDialogs, 23, -1),
    LinkField(xmlname::CharacterTexts, eKindLinks, eTexts, 23, 32),
    LinkField(xmlname::CharacterActions, eKindLinks, eActions, 23, -1),
    LinkField(xmlname::CharacterOutfits, eKindLinks, eOutfits, 23, -1),
    LinkField(xmlname::CharacterCommentSets, eKindLinks, eCommentSets, 23, -1),
    Field(xmlname::CharacterStartObject, eKindLink, 23, -1),
    LinkField(xmlname::CharacterValues, eKindLinks, eValues, 24, -1),
    LinkField(xmlname::CharacterConditions, eKindLinks, eConditions, 24, -1),
    Field(xmlname::CharacterScale, eKindBool, 41, -1),
    Field(xmlname::CharacterActiveDialogFont, eKindLink, 41, -1),
    Field(xmlname::CharacterInactiveDialogFont, eKindLink, 57, -1),
    Field(xmlname::CharacterDialogArea, eKindRect, 41, -1),
    Field(xmlname::CharacterDialogActiveScrollUp, eKindSprite, 41, -1),
    Field(xmlname::CharacterDialogInactiveScrollUp, eKindSprite, 41, -1),
    Field(xmlname::CharacterDialogActiveScrollDown, eKindSprite, 41, -1),
    Field(xmlname::CharacterDialogInactiveScrollDown, eKindSprite, 41, -1),
    Field(xmlname::CharacterDialogSprite, eKindSprite, 41, -1),
    Field(xmlname::CharacterDialogVerticalSpace, eKindInt, 41, -1),
    StateField(xmlname::CharacterActive, eKindBool, eSavegame, 1, -1, -1, -1),
    StateField(xmlname::CharacterScene, eKindLink, eSavegame, 1, -1, -1, -1),
    StateField(xmlname::CharacterFollowCharacter, eKindLink, eSavegame, 1, -1, -1, -1),
    StateField(xmlname::CharacterActionCharacter, eKindLink, eSavegame, 1, -1, -1, -1),
    StateField(xmlname::CharacterFollowAction, eKindLink, eSavegame, 1, -1, -1, -1),
    StateField(xmlname::CharacterFollowReachDistance, eKindInt, eSavegame, 1, -1, -1, -1),
    StateField(xmlname::CharacterAnimState, eKindInt, eSavegame, 1, -1, -1, -1),
    StateField(xmlname::CharacterDirection, eKindInt, eSavegame, 1, -1, -1, -1),
    StateField(xmlname::CharacterState, eKindInt, eSavegame, 1, -1, -1, -1),
    StateField(xmlname::CharacterPosition, eKindPoint, eSavegame, 1, -1, -1, -1),
    StateField(xmlname::CharacterDestination, eKindPoint, eSavegame, 1, -1, -1, -1),
    StateField(xmlname::CharacterDestinationObject, eKindLink, eSavegame, 1, -1, -1, -1),
    StateField(xmlname::CharacterActiveCommand, eKindLink, eSavegame, 1, -1, -1, -1),
    StateField(xmlname::CharacterInterfaceWithItems, eKindLink, eSavegame, -1, -1, 100, 114),
    StateField(xmlname::CharacterAlpha, eKindInt, eSavegame, -1, -1, 47, 100),
    StateField(xmlname::CharacterDestAlpha, eKindInt, eSavegame, -1, -1, 47, 100),
    StateField(xmlname::CharacterTimeToDestAlpha, eKindInt, eSavegame, -1, -1, 47, 100),
    StateField(xmlname::CharacterAnimIndex, eKindInt, eSavegame, -1, -1, 51, -1),
    StateField(xmlname::CharacterScaleFactor, eKindInt, eBoth, 52, -1, 52, -1),
    StateField(xmlname::CharacterVisibility, eKindInt, eSavegame, -1, -1, 100, -1),
    StateField(xmlname::CharacterDestVisibility, eKindInt, eSavegame, -1, -1, 100, -1),
    StateField(xmlname::CharacterTimeToDestVisibility, eKindInt, eSavegame, -1, -1, 100, -1),
    StateField(xmlname::CharacterItems, eKindLinks, eSavegame, -1, -1, 114, -1),
    StateField(xmlname::CharacterTint, eKindInt, eSavegame, -1, -1, 115, -1),
    StateField(xmlname::CharacterActionDestPosition, eKindPoint, eBoth, 149, -1, 148, -1),
    StateField(xmlname::CharacterSize, eKindFloat, eSavegame, -1, -1, 158, -1),
};

}  // namespace

void BuildCharacterTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetCharacterTypeGroup(), requestedVersion, currentVersion, kCharacterFields);
}
