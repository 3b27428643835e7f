// The hero, Robin, and the gardener: outfits with walk, stand and talk
// animations in four directions, comments, and the gardener's dialog.
#include "demoGame.h"
#include "demoProject.h"
#include "figure.h"
#include "kstables/gameXmlNames.h"
#include "kstables/tableIds.h"

using namespace xmlname;

namespace {

// Directions in degrees; each one gets a walk, a stand and a talk animation.
constexpr int kDirections[] = {0, 90, 180, 270};
constexpr int kWalkFrames = 6;
// Pauses in milliseconds between frames: walking and standing use 90 and talking uses 160.
constexpr int kWalkPauseMs = 90;
constexpr int kTalkPauseMs = 160;

// The frame pictures of one animation, registered with the game file.
std::vector<TSprite> Frames(TDemoProject& demo, const std::string& stem, const std::vector<TCanvas>& pictures) {
  // Each picture is registered as "<stem>_<index>" and placed at (0, 0) within its animation.
  std::vector<TSprite> frames;
  for (size_t i = 0; i < pictures.size(); ++i)
    frames.push_back(TDemoProject::Picture(demo.AddPicture(stem + "_" + std::to_string(i), pictures[i]), 0, 0,
                                           pictures[i]));
  return frames;
}

// The outfit's animation of that kind and direction: a new outfit comes with
// walk and stand animations for the four directions, which are filled in.
void OutfitAnimation(TDemoProject& demo, const TObjectHandle& outfit, int field, int direction,
                     const std::vector<TSprite>& frames, int pauseMs, const std::string& name) {
  // Reuses the outfit's existing animation of this direction in this field, if there is one, and
  // fills it in; otherwise it adds a new one. This keeps the walk and stand animations a new
  // outfit already has from being duplicated.
  TObjectList existing;
  outfit.GetLinks(field, 0, existing);
  // Every animation is anchored at the figure's foot point.
  const TPoint foot{kFigureFootX, kFigureFootY};
  for (const TObjectHandle& animation : existing)
    if (animation.GetInt(AnimationDirection) == direction) {
      TDemoProject::FillAnimation(animation, frames, pauseMs, direction, foot, 0, name);
      return;
    }
  demo.Animation(outfit, field, frames, pauseMs, direction, foot, 0, name);
}

// An outfit with walk, stand and talk animations for every direction.
TObjectHandle BuildOutfit(TDemoProject& demo, TObjectHandle character, const std::string& stem,
                          const TFigureStyle& style, int speed) {
  // A new character comes with an outfit of its own: the current one.
  TObjectHandle outfit = demo.Create(eOutfits, character, CharacterCurrentOutfit, "Everyday");
  // Walking speed per outfit: 150 for the hero and 100 for the gardener.
  outfit.SetInt(OutfitCharacterSpeed, speed, kWriteOnChange);
  for (int direction : kDirections) {
    const std::string name = stem + "_" + std::to_string(direction);
    std::vector<TCanvas> walk;
    // Walk frames get phases i / 6 (0, 1/6 … 5/6); the stand and talk frames pass -1 instead of a
    // phase.
    for (int i = 0; i < kWalkFrames; ++i) walk.push_back(DrawFigure(style, direction, static_cast<double>(i) / kWalkFrames, false));
    OutfitAnimation(demo, outfit, OutfitWalkAnimations, direction, Frames(demo, name + "_walk", walk), kWalkPauseMs,
                    "Walk " + std::to_string(direction));
    OutfitAnimation(demo, outfit, OutfitStandingAnimations, direction,
                    Frames(demo, name + "_stand", {DrawFigure(style, direction, -1, false)}), kWalkPauseMs,
                    "Stand " + std::to_string(direction));
    // Talking alternates two frames: the figure drawn with the talk flag set, then without it.
    OutfitAnimation(demo, outfit, OutfitTalkAnimations, direction,
                    Frames(demo, name + "_talk", {DrawFigure(style, direction, -1, true), DrawFigure(style, direction, -1, false)}),
                    kTalkPauseMs, "Talk " + std::to_string(direction));
  }
  return outfit;
}

// What the character says when a command finds nothing to do.
void BuildComments(TDemoProject& demo, TDemoContext& context, TObjectHandle character) {
  // One entry per command, pairing the command with the character's line; the set is then linked
  // as the character's current comment set.
  TObjectHandle comments = demo.Create(eCommentSets, character, CharacterCommentSets, "Remarks");
  const std::pair<TObjectHandle, const char*> lines[] = {
      {context.lookCommand, "Nothing special."},
      {context.takeCommand, "I don't need that."},
      {context.useCommand, "That doesn't work."},
      {context.talkCommand, "It doesn't answer."},
  };
  for (const auto& [command, line] : lines) {
    TObjectHandle entry = demo.Create(eCommentSetEntries, comments, CommentSetEntries);
    demo.Text(entry, CommentSetEntryText, line);
    entry.AddLink(CommentSetEntryCommand, command, false);
  }
  character.AddLink(CharacterCurrentCommentSet, comments, false);
}

// A dialog line with an optional answer (null skips it), its return value, whether it is removed
// after use, and made available. The part is returned so the caller can attach an action to it.
TObjectHandle DialogLine(TDemoProject& demo, const TObjectHandle& dialog, const char* line, const char* answer,
                         int afterwards, bool once) {
  TObjectHandle part = demo.Create(eDialogParts, dialog, DialogDialogParts);
  demo.Text(part, DialogPartText, line);
  if (answer) demo.Text(part, DialogPartAnswerText, answer);
  part.SetInt(DialogPartReturn, afterwards, kWriteOnChange);
  part.SetBool(DialogPartRemove, once, kWriteOnChange);
  part.SetBool(DialogPartAvailable, true, kWriteOnChange);
  return part;
}

// The panel behind the dialog's lines, over the command bar, and the two
// arrows that scroll them, at its right edge.
void BuildDialogPictures(TDemoProject& demo, TObjectHandle hero) {
  // The panel fills the strip below the scene, from kSceneHeight to the bottom of the game, with a
  // 2-pixel light edge along its top.
  const int height = kGameHeight - kSceneHeight;
  TCanvas panel(kGameWidth, height);
  panel.VerticalGradient(0, 0, kGameWidth, height, {40, 30, 24}, {20, 14, 10});
  panel.FillRect(0, 0, kGameWidth, 2, {150, 110, 70});
  hero.SetSprite(CharacterDialogSprite, TDemoProject::Picture(demo.AddPicture("dialog_panel", panel), 0, kSceneHeight, panel),
                 kWriteOnChange);
  const struct {
    int field;
    const char* name;
    bool up;
    bool lit;
  } arrows[] = {{CharacterDialogInactiveScrollUp, "dialog_up", true, false},
                {CharacterDialogActiveScrollUp, "dialog_up_lit", true, true},
                {CharacterDialogInactiveScrollDown, "dialog_down", false, false},
                {CharacterDialogActiveScrollDown, "dialog_down_lit", false, true}};
  for (const auto& arrow : arrows) {
    TCanvas picture(16, 20, {0, 0, 0, 0});
    const TColour ink = arrow.lit ? TColour{255, 230, 130} : TColour{170, 150, 120};
    // Row r is r + 2 pixels wide starting at x = 7 - r/2: row 0 covers x 7..8 and row 7 covers
    // 4..12. An up arrow's tip is at y 6, widening downward; a down arrow's tip is at y 13.
    for (int row = 0; row < 8; ++row)
      picture.FillRect(8 - row / 2 - 1, arrow.up ? 6 + row : 13 - row, row + 2, 1, ink);
    // Up arrows sit 6 pixels below the scene's bottom edge and down arrows 26 above the game's
    // bottom, both 22 pixels in from the right edge.
    const int y = arrow.up ? kSceneHeight + 6 : kGameHeight - 26;
    hero.SetSprite(arrow.field, TDemoProject::Picture(demo.AddPicture(arrow.name, picture), kGameWidth - 22, y, picture),
                   kWriteOnChange);
  }
}

}  // namespace

// Needs the context's fonts, command bar, study start object and walk command set beforehand; the
// hero is stored back in the context.
void BuildHero(TDemoProject& demo, TDemoContext& context) {
  TObjectHandle hero = demo.Create(eCharacters, demo.Game(), GameCharacterLinks, "Robin");
  demo.Text(hero, CharacterName, "Robin");
  hero.AddLink(CharacterFont, context.speechFont, false);
  hero.AddLink(CharacterActiveDialogFont, context.speechFont, false);
  hero.AddLink(CharacterInactiveDialogFont, context.barFont, false);
  // The dialog lines' area is inset 12 pixels left and right and 4 pixels top and bottom within
  // the panel.
  hero.SetRect(CharacterDialogArea, TRect{12, kSceneHeight + 4, kGameWidth - 24, kGameHeight - kSceneHeight - 8},
               kWriteOnChange);
  hero.SetInt(CharacterDialogVerticalSpace, 2, kWriteOnChange);
  BuildDialogPictures(demo, hero);
  hero.AddLink(CharacterInterfaces, context.commandBar, false);
  hero.AddLink(CharacterStartObject, context.studyStart, false);
  hero.AddLink(CharacterActiveCommand, context.walkCommand, false);
  hero.SetBool(CharacterScale, true, kWriteOnChange);
  BuildOutfit(demo, hero, "robin", TFigureStyle{}, 150);
  BuildComments(demo, context, hero);
  demo.Game().AddLink(GameFirstCharacter, hero, false);
  context.hero = hero;
}

void BuildGardener(TDemoProject& demo, TDemoContext& context) {
  // The gardener's start object: a point in the garden at (770, 252), facing 180°.
  TObjectHandle place = demo.Create(eObjects, context.garden, SceneObjects, "Gardener's place");
  place.SetPoint(ObjectPosition, TPoint{770, 252}, kWriteOnChange);
  place.SetInt(ObjectDirection, 180, kWriteOnChange);

  TObjectHandle gardener = demo.Create(eCharacters, demo.Game(), GameCharacterLinks, "Gardener");
  demo.Text(gardener, CharacterName, "gardener");
  gardener.AddLink(CharacterFont, context.speechFont, false);
  gardener.AddLink(CharacterStartObject, place, false);
  gardener.SetBool(CharacterScale, true, kWriteOnChange);
  TFigureStyle style;
  style.shirt = {70, 120, 50};
  style.trousers = {110, 80, 50};
  style.hair = {200, 200, 200};
  style.skin = {210, 160, 120};
  style.hat = true;
  BuildOutfit(demo, gardener, "gardener", style, 100);

  TObjectHandle dialog = demo.Create(eDialogs, gardener, CharacterDialogs, "Chat with the gardener");
  // Only the first line is removed once used; the farewell returns 2 rather than 0.
  DialogLine(demo, dialog, "Lovely roses!", "Thank you. They took me twenty years.", 0, true);
  DialogLine(demo, dialog, "Have you seen a brass key?", "Keys? I only keep seeds, young one.", 0, false);
  TObjectHandle goodbye = DialogLine(demo, dialog, "Goodbye.", "Mind the tulips on your way out.", 2, false);
  // The end of the story: after the farewell the hero has the last word and
  // the game ends.
  TObjectHandle ending = demo.Action(goodbye, DialogPartAction, kOnOtherAction, {}, {}, "The end");
  demo.Say(ending, "The key found, the garden open. What a fine day after all.");
  demo.Part(ending, kPartQuitGame);

  // The talk command starts the dialog, and the look command makes the character say a line.
  TObjectHandle talk = demo.Action(gardener, CharacterActions, kOnCommand, context.talkCommand, {}, "Talk to the gardener");
  demo.Part(talk, kPartStartDialog, dialog);
  demo.Say(demo.Action(gardener, CharacterActions, kOnCommand, context.lookCommand),
           "The gardener. He looks busy but friendly.");
  // Stored so the builders that run later can reach the gardener.
  context.gardener = gardener;
}
