// What a new object of each table holds: the values its new-object callback
// writes, the child objects it creates, and the empty values (int -1) of the
// fields it leaves alone.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "datastruct/data.h"
#include "datastruct/valuelists.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/animation.h"
#include "kstables/button.h"
#include "kstables/character.h"
#include "kstables/condition.h"
#include "kstables/dialogPart.h"
#include "kstables/interface.h"
#include "kstables/sprite.h"
#include "kstables/tableAccessors.h"
#include "kstables/tableIds.h"
#include "kstables/value.h"
#include "testsupport/log_capture.h"

namespace {

using namespace xmlname;

// Accessors are passed by value: each holds exactly one handle.
template <class... Accessors>
constexpr bool EachHoldsOneHandle() {
  // A fold over the pack: true only when every accessor type is the size of one TObjectHandle; an
  // empty pack gives true.
  return ((sizeof(Accessors) == sizeof(TObjectHandle)) && ...);
}
// Checked at compile time, so an accessor larger than one handle stops the build here.
static_assert(EachHoldsOneHandle<TTCondition, TTInterface, TTButton, TTCharacter, TTValue, TSAnimation, TTAnimation,
                                 TTSprite, TTDialogPart, TTInterfaceClass, TTFont, TTCursor, TTAnimationFrame, TTOutfit,
                                 TTModel, TTParticleContainer, TTParticle, TTCommentSet, TTCommentSetEntry,
                                 TTWaySystem, TTActionArea, TTAreaAction, TTScript, TTScriptVariable, TTLoading>());

// Children created under a link or links field of the new object.
struct TOwned {
  int field;
  // Table that every child must belong to.
  int table;
  // How many children the field must hold; 0 checks that a links field starts empty, 1 that a link
  // field points at a child.
  size_t count;
};

// One table's expectations: the text forms of chosen fields, compared as FieldText prints them,
// and the children the new object must own.
struct TDefaultsRow {
  int table;
  std::vector<std::pair<int, std::string>> values;  // field, text form
  std::vector<TOwned> owned;
};

// Reads the field through its raw slot and prints it by its kind, so numbers, bools and lists all
// compare as strings, e.g. FontSize as "12.000000"; a null slot gives "<no field>", which matches
// no expected text.
std::string FieldText(const TObjectHandle& object, int field) {
  const int kind = object.GetFieldKind(field);
  void* slot = object.Get()->GetValuePtr(field, kind);
  return slot ? ValueToText(kind, slot, object.GetOwner()) : "<no field>";
}

// Brings a links field and a single link field to one form: the links list as GetLinks fills it,
// or a list of zero or one handle, empty when the link is null.
TObjectList LinkedObjects(const TObjectHandle& object, int field) {
  TObjectList list;
  if (object.GetFieldKind(field) == eKindLinks) {
    object.GetLinks(field, 1, list);
  } else {
    TObjectHandle target = object.GetLink(field);
    if (!target.IsNull()) list.push_back(target);
  }
  return list;
}

// Each row creates one object of its table and checks only the fields it names; empty values show
// as int -1 in text, e.g. InterfaceVisibility "-1", and unset texts as "", e.g. LoadingMusic.
TEST(TableDefaults, NewObjectsOfEachTable) {
  // Text forms of bool values as FieldText prints them.
  const std::string no = "false", yes = "true";
  const TDefaultsRow rows[] = {
      {eLoadings, {{LoadingMusic, ""}, {LoadingStatusCover, no}}, {}},
      {eCharacters,
       {{CharacterScale, yes}, {CharacterScaleFactor, "100"}, {CharacterDialogVerticalSpace, "10"},
        {CharacterActionDestPosition, "-1,-1"}, {CharacterActive, no}, {CharacterItems, ""}},
       {{CharacterName, eTexts, 1}, {CharacterOutfits, eOutfits, 1}, {CharacterDialogs, eDialogs, 0}}},
      {eInterfaces,
       {{InterfaceDisplacement, "1"}, {InterfaceScrollStepSize, "1"}, {InterfaceVisible, yes},
        {InterfaceVisibility, "-1"}, {InterfaceItemsScrollPosition, "-1"}},
       {}},
      {eButtons,
       {{ButtonType, "3"}, {ButtonCommandType, "0"}, {ButtonUse, "2"}, {ButtonDraggable, no},
        {ButtonConditionNegate, no}, {ButtonCondition, "[empty]"}},
       {{ButtonName, eTexts, 1}, {ButtonConjunction, eTexts, 1}, {ButtonActiveSprite, eSprites, 1},
        {ButtonInactiveSprite, eSprites, 1}}},
      {eFonts,
       {{FontTrueTypeFont, no}, {FontSize, "12.000000"}, {FontColor, "16777215"}, {FontBorder, yes},
        {FontBorderColor, "0"}, {FontBorderSize, "2.000000"}, {FontShadow, yes}, {FontShadowOffset, "1,1"},
        {FontAlphabet, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"},
        {FontLetterSpacing, "-4"}, {VerticalLetterSpacing, "3"}, {FontSpaceWidth, "10"}, {FontAutoLineBreak, no},
        {FontLineWidth, "100"}, {FontKerning, ""}},
       {}},
      {eAnimations,
       {{AnimationPosition, "0,0"}, {AnimationPause, "20"}, {AnimationNumberOfLoops, "1"}, {AnimationReplay, "0"},
        {AnimationDirection, "-1"}, {AnimationSprites, ""}},
       {}},
      {eConditions,
       {{ConditionIsVariable, yes}, {ConditionValue, no}, {ConditionOperator, "0"}, {ConditionReturnNegate, no},
        {ConditionCondition1, "[empty]"}},
       {}},
      {eDialogParts,
       {{DialogPartReturn, "0"}, {DialogPartAvailable, no}, {DialogPartRemove, no}, {DialogPartUseAltText, no}},
       {{DialogPartText, eTexts, 1}, {DialogPartAnswerText, eTexts, 1}, {DialogPartAltText, eTexts, 1}}},
      {eSprites, {{SpriteSprite, TSprite().ToString()}}, {}},
      {eCursors, {}, {{CursorActiveAnimation, eAnimations, 1}, {CursorInactiveAnimation, eAnimations, 1}}},
      {eCommentSets, {}, {{CommentSetEntries, eCommentSetEntries, 0}}},
      {eOutfits,
       {{OutfitCharacterSpeed, "350"}, {OutfitSlideWalkAnimation, yes}, {OutfitCameraHeight, "0"},
        {OutfitCameraAngle, "0"}, {OutfitLightPosX, "1.000000"}, {OutfitLightPosY, "1.000000"},
        {OutfitLightPosZ, "1.000000"}, {OutfitLightColor, "9345433"}, {OutfitModelScaleFactor, "100"},
        {OutfitModelShadowVisibility, "50"}, {OutfitModelShadow, "2"}, {OutfitModelUseToonShading, no},
        {OutfitModelToonNuances, "3"}, {OutfitModelShowOutline, no}, {OutfitModelOutlineColor, "0"},
        {OutfitModelOutlineWidth, "5"}, {OutfitAmbientLightColor, "6717311"}, {OutfitModelAmbientOcclusion, "50"},
        {OutfitRandomMinTime, "10000"}, {OutfitRandomMaxTime, "30000"}, {OutfitUseLight, no}, {OutfitModel, ""}},
       {{OutfitWalkAnimations, eAnimations, 4}, {OutfitStandingAnimations, eAnimations, 4},
        {OutfitTalkAnimations, eAnimations, 0}, {OutfitRandomAnimations, eAnimations, 0},
        {OutfitCharacterAnimations, eAnimations, 0}}},
      {eValues, {{ValueInt, "-1"}, {ValueRandom, no}, {ValueString, ""}}, {}},
      {eParticles,
       {{ParticleTexture, ""}, {ParticleMaterialMode, "2"}, {ParticleTilesX, "1"}, {ParticleTilesY, "1"},
        {ParticleType, "1"}, {ParticlePosX, "200"}, {ParticlePosY, "200"}, {ParticleEmitterType, "1"},
        {ParticleEmitterSizeX, "200"}, {ParticleEmitterSizeY, "200"}, {ParticleEmitterSizeZ, "0"},
        {ParticleMaxParticles, "250"}, {ParticlePerTime, "1.000000"}, {ParticlePhiX, "22"}, {ParticlePhiY, "22"},
        {ParticleMinSize, "0.030000"}, {ParticleMaxSize, "0.300000"}, {ParticleMinVelocity, "0.010000"},
        {ParticleMaxVelocity, "0.020000"}, {ParticleMinLife, "60"}, {ParticleMaxLife, "60"},
        {ParticleMinColor, "8355711"}, {ParticleMaxColor, "16777215"}, {ParticleActiveStages, "1"},
        {ParticleBlendColor3, "0"}, {ParticleForceType, "0"}, {ParticleForceStrength, "0.000000"},
        {ParticleForceBlend, "0.999000"}, {ParticleBlendMaxTile, "-1"}},
       {}},
      {eParticleContainers,
       {{ParticleContainerLeadTime, "0"}, {ParticleContainerCameraZPosition, "-3.000000"},
        {ParticleContainerCameraZoom, "0.666667"}},
       {{ParticleContainerParticles, eParticles, 0}}},
      {eActiveAnimations,
       {{PlayOppositeDirection, no}, {AnimationCurrentSpriteIndex, "-1"}, {AnimationPreloaded, no},
        {AnimationActive, no}, {FrameCount, "0"}, {AnimationSize, "-1.000000"}, {AnimationWaitingTime, "0"},
        {AnimationStartedByUser, no}},
       {}},
      {eCommentSetEntries, {{CommentSetEntryCommand, "[empty]"}}, {{CommentSetEntryText, eTexts, 1}}},
      {eAnimationFrames,
       {{AnimationFrameSoundVolume, "100"}, {AnimationFrameSoundBalance, "0"}, {AnimationFrameIndex, "-1"}}, {}},
      {eWaySystems, {{WaySystemBorder, ""}}, {{WaySystemPoints, ePoints, 0}}},
      {eScripts, {{ScriptType, "1"}, {ScriptScript, ""}}, {}},
      {eInterfaceClasses, {{InterfaceClassName, ""}}, {}},
      {eActionAreas, {{ActionAreaPolygon, ""}}, {{ActionAreaActions, eAreaActions, 0}}},
      {eAreaActions, {{AreaActionCharacter, "[any]"}, {AreaActionExecuteAlways, no}},
       {{AreaActionAction, eActions, 1}}},
      {eScriptVariables, {{ScriptVariableValueType, "-1"}, {ScriptVariableValue, ""}}, {}},
      {eModels, {{ModelModel, ""}}, {}},
  };
  // One game serves all rows, so each table's new object is created among the objects of the rows
  // before it; the captured log covers every creation and is checked once at the end.
  TKestrovaneGame game;
  TLogCapture log;
  for (const TDefaultsRow& row : rows) {
    // The trace names the table, since a failing field is reported only by its number.
    SCOPED_TRACE(game.GetTableNamePlural(row.table, false));
    // Created with a null parent handle and field -1; the children it makes still name it as their
    // parent, which the loop below checks.
    TObjectHandle object = game.CreateObject(row.table, TObjectHandle(), -1);
    ASSERT_FALSE(object.IsNull());
    for (const auto& [field, text] : row.values) EXPECT_EQ(FieldText(object, field), text) << "field " << field;
    for (const TOwned& owned : row.owned) {
      SCOPED_TRACE(owned.field);
      const TObjectList children = LinkedObjects(object, owned.field);
      // ASSERT_EQ ends the whole test at the first wrong count, so the later rows go unchecked
      // then.
      ASSERT_EQ(children.size(), owned.count);
      for (const TObjectHandle& child : children) {
        EXPECT_EQ(child.GetObjectId().GetTableId(), owned.table);
        // Each child must have the new object as parent and the field it was found in as parent
        // field, e.g. the four walk animations of an outfit all under OutfitWalkAnimations.
        EXPECT_EQ(child.GetParent().GetObjectId(), object.GetObjectId());
        EXPECT_EQ(child.GetParentField(), owned.field);
      }
    }
  }
  // Any error or warning from any creation fails this, even when every value matched.
  EXPECT_EQ(log.Count(LOG_ERROR) + log.Count(LOG_WARNING), 0u);
}

// Each list's four animations go by name and direction in that order, each with the pause of 20
// that a new animation gets as well.
TEST(TableDefaults, OutfitAnimationsFaceTheFourSides) {
  TKestrovaneGame game;
  TObjectHandle outfit = game.CreateObject(eOutfits, TObjectHandle(), -1);
  const std::vector<std::pair<std::string, int>> expected = {{"front", 270}, {"back", 90}, {"left", 180}, {"right", 0}};
  for (int field : {OutfitWalkAnimations, OutfitStandingAnimations}) {
    const TObjectList animations = LinkedObjects(outfit, field);
    ASSERT_EQ(animations.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(animations[i].GetName().ToWx(), expected[i].first);
      EXPECT_EQ(animations[i].GetInt(AnimationDirection), expected[i].second);
      EXPECT_EQ(animations[i].GetInt(AnimationPause), 20);
    }
  }
  // The first walk and the first standing animation differ, so each list owns animations of its
  // own rather than sharing them.
  EXPECT_NE(LinkedObjects(outfit, OutfitWalkAnimations)[0].GetObjectId(),
            LinkedObjects(outfit, OutfitStandingAnimations)[0].GetObjectId());
}

// Each curve holds 100 samples of one value, 1.0 for the size curve and 0.0 for the others; each
// control-point list holds 100 ints, 1 at both ends and 0 between.
TEST(TableDefaults, ParticleCurvesHoldOneHundredSamples) {
  TKestrovaneGame game;
  TObjectHandle particle = game.CreateObject(eParticles, TObjectHandle(), -1);
  const std::pair<int, float> curves[] = {{ParticleBlendColorCurve0, 0.0f}, {ParticleBlendColorCurve1, 0.0f},
                                          {ParticleBlendColorCurve2, 0.0f}, {ParticleBlendColorCurve3, 0.0f},
                                          {ParticleBlendSizeCurve, 1.0f},   {ParticleBlendTilesCurve, 0.0f}};
  for (const auto& [field, value] : curves) {
    TVFloat curve;
    particle.GetVFloat(field, curve);
    EXPECT_EQ(curve, TVFloat(100, value)) << field;
  }
  TVInt endPoints(100, 0);
  // Both assignments go to the same vector, setting its first and last element, indices 0 and 99.
  endPoints.front() = endPoints.back() = 1;
  for (int field : {ParticleColorControlPoints0, ParticleColorControlPoints1, ParticleColorControlPoints2,
                    ParticleColorControlPoints3, ParticleSizeControlPoints, ParticleBlendTilesControlPoints}) {
    TVInt points;
    particle.GetVInt(field, points);
    EXPECT_EQ(points, endPoints) << field;
  }
  // Compared as floats, values the rows above print with six decimals: ParticleMinSize "0.030000"
  // is exactly 0.03f, and the container zoom "0.666667" is 2/3 as computed in float.
  EXPECT_EQ(particle.GetFloat(ParticleMinSize), 0.03f);
  TObjectHandle container = game.CreateObject(eParticleContainers, TObjectHandle(), -1);
  EXPECT_EQ(container.GetFloat(ParticleContainerCameraZoom), 2.0f / 3.0f);
}

TEST(TableDefaults, OwnedObjectsGetTheirRoles) {
  TKestrovaneGame game;
  TObjectHandle areaAction = game.CreateObject(eAreaActions, TObjectHandle(), -1);
  // The area action's own action gets execution type 29, and its character field holds the
  // any-marker that the row above prints as "[any]".
  EXPECT_EQ(areaAction.GetLink(AreaActionAction).GetInt(ActionExecutionType), 29);
  EXPECT_TRUE(areaAction.GetLink(AreaActionCharacter).IsAny());

  TObjectHandle character = game.CreateObject(eCharacters, TObjectHandle(), -1);
  const TObjectList outfits = LinkedObjects(character, CharacterOutfits);
  ASSERT_EQ(outfits.size(), 1u);
  // A new character's current outfit is the single outfit it owns.
  EXPECT_EQ(character.GetLink(CharacterCurrentOutfit).GetObjectId(), outfits[0].GetObjectId());

  TObjectList classes;
  // A new game already holds interface classes; the new interface takes the first of them, the one
  // named "MainInterface".
  game.GetGameObject().GetLinks(GameInterfaceClasses, 1, classes);
  ASSERT_FALSE(classes.empty());
  TObjectHandle interface = game.CreateObject(eInterfaces, TObjectHandle(), -1);
  EXPECT_EQ(interface.GetLink(InterfaceInterfaceClass).GetObjectId(), classes.front().GetObjectId());
  EXPECT_EQ(interface.GetLink(InterfaceInterfaceClass).GetString(InterfaceClassName), "MainInterface");
}

// With every class of the game deleted there is none to take: the class link stays null, while
// InterfaceVisible keeps its default of true.
TEST(TableDefaults, AnInterfaceInAGameWithoutClassesHasNone) {
  TKestrovaneGame game;
  TObjectList classes;
  game.GetGameObject().GetLinks(GameInterfaceClasses, 1, classes);
  for (TObjectHandle& interfaceClass : classes) game.DeleteObject(interfaceClass);
  TObjectHandle interface = game.CreateObject(eInterfaces, TObjectHandle(), -1);
  EXPECT_TRUE(interface.GetLink(InterfaceInterfaceClass).IsNull());
  EXPECT_TRUE(interface.GetBool(InterfaceVisible));
}

}  // namespace
