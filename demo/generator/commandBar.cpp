// The command bar at the bottom of the screen: five commands on the left,
// three inventory slots on the right.
#include "demoGame.h"
#include "demoProject.h"
#include "kstables/gameXmlNames.h"
#include "kstables/tableIds.h"

using namespace xmlname;

namespace {

// The strip below the scene: 360 - 300 = 60 pixels high, the height of the panel and of every slot
// and button placed on it.
constexpr int kBarHeight = kGameHeight - kSceneHeight;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 24;
constexpr int kSlotSize = 52;

// Values written to ButtonType: the item slots use kButtonPlaceholder, the arrows scroll up and
// down, the five commands use kButtonCommand, and Save and Load use kButtonActionArea.
enum TButtonType : int {
  kButtonPlaceholder = 0,
  kButtonScrollUp = 1,
  kButtonScrollDown = 2,
  kButtonCommand = 3,
  kButtonActionArea = 4,
};
constexpr int kArrowWidth = 16;
// What a command may be used on: 0 objects and characters, 1 characters, 2 objects.
enum TButtonUse : int { kUseAnything = 0, kUseCharacters = 1, kUseObjects = 2 };

// slot is a pointer to a TDemoContext member; the build loop stores each new command button
// through it, so later features can find Walk, Look and the others in the context.
struct TCommandSpec {
  const char* name;
  const char* label;
  int use;
  // 1: clicking an item with this command makes it the used item.
  int commandType;
  TObjectHandle TDemoContext::*slot;
};

// The order sets the layout, three per row: Walk, Look and Take on the first row, Use and Talk on
// the second. Walk must stay in this table, because the bar's standard and active command are read
// from context.walkCommand after the loop.
const TCommandSpec kCommands[] = {
    {"Walk", "Walk to", kUseAnything, 0, &TDemoContext::walkCommand},
    {"Look", "Look at", kUseAnything, 0, &TDemoContext::lookCommand},
    {"Take", "Take", kUseObjects, 0, &TDemoContext::takeCommand},
    {"Use", "Use", kUseAnything, 1, &TDemoContext::useCommand},
    {"Talk", "Talk to", kUseCharacters, 0, &TDemoContext::talkCommand},
};

// Draws a vertical gradient, then a 2-pixel light line along the top, then a 1-pixel dark seam
// every 64 pixels below it: ten seams at x = 0, 64, ..., 576 for a width of 640.
TCanvas Panel() {
  TCanvas bar(kGameWidth, kBarHeight);
  bar.VerticalGradient(0, 0, kGameWidth, kBarHeight, {92, 60, 36}, {52, 32, 20});
  bar.FillRect(0, 0, kGameWidth, 2, {150, 110, 70});
  for (int x = 0; x < kGameWidth; x += 64) bar.FillRect(x, 2, 1, kBarHeight - 2, {70, 44, 26});
  return bar;
}

// The canvas starts fully transparent; the plate is half-see-through and brighter when active. The
// label is centred: a label 40 pixels wide starts at x = (80 - 40) / 2 = 20, and one wider than 80
// gets a negative x.
TCanvas ButtonPicture(const TLettering& lettering, const char* label, bool active) {
  TCanvas button(kButtonWidth, kButtonHeight, {0, 0, 0, 0});
  button.FillRect(0, 0, kButtonWidth, kButtonHeight, active ? TColour{120, 90, 40, 230} : TColour{40, 26, 16, 200});
  button.FrameRect(0, 0, kButtonWidth, kButtonHeight, 1, active ? TColour{250, 220, 120} : TColour{110, 80, 50});
  const TColour ink = active ? TColour{255, 230, 130} : TColour{200, 190, 170};
  lettering.Draw(button, (kButtonWidth - lettering.Measure(label)) / 2, (kButtonHeight - lettering.LineHeight()) / 2,
                 label, ink);
  return button;
}

// Four corners from the top left, clockwise on screen, used as the button's click area.
TVPoint RectanglePolygon(int x, int y, int width, int height) {
  return {{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}};
}

// A triangle pointing up or down on a small plate.
TCanvas ArrowPicture(bool up, bool active) {
  TCanvas arrow(kArrowWidth, kButtonHeight, {0, 0, 0, 0});
  arrow.FillRect(0, 0, kArrowWidth, kButtonHeight, active ? TColour{120, 90, 40, 230} : TColour{40, 26, 16, 200});
  const TColour ink = active ? TColour{255, 230, 130} : TColour{160, 140, 110};
  // Row r is r + 2 pixels wide and starts at x = 8 - r / 2 - 1; row 0 covers x 7 to 8, and row 6
  // covers x 4 to 11. When up, the rows run from y 8 to 15 with the widest at the bottom, so the
  // triangle points up; when down, the order reverses.
  for (int row = 0; row < 8; ++row) {
    const int y = up ? 8 + row : 15 - row;
    arrow.FillRect(kArrowWidth / 2 - row / 2 - 1, y, row + 2, 1, ink);
  }
  return arrow;
}

// A button of the bar with its two pictures and its polygon.
TObjectHandle BarButton(TDemoProject& demo, const TObjectHandle& bar, const std::string& name, int type, int x, int y,
                        const TCanvas& idle, const TCanvas& lit) {
  // The idle picture is saved as "button_<name>" and the lit one as "button_<name>_lit", both at
  // (x, y). The polygon takes the idle picture's size, so both pictures should be the same size.
  TObjectHandle button = demo.Create(eButtons, bar, InterfaceButtons, name);
  button.SetInt(ButtonType, type, kWriteOnChange);
  const std::string stem = "button_" + name;
  demo.SpriteObject(button, ButtonInactiveSprite, TDemoProject::Picture(demo.AddPicture(stem, idle), x, y, idle));
  demo.SpriteObject(button, ButtonActiveSprite, TDemoProject::Picture(demo.AddPicture(stem + "_lit", lit), x, y, lit));
  button.SetVPoint(ButtonPolygon, RectanglePolygon(x, y, idle.Width(), idle.Height()), kWriteOnChange);
  return button;
}

}  // namespace

// Reads context.arrowCursor and context.trueTypeFontFile, so the cursor and font must already be
// built. Fills context with the five command buttons and the bar.
void BuildCommandBar(TDemoProject& demo, TDemoContext& context) {
  TObjectHandle bar = demo.Create(eInterfaces, demo.Game(), GameInterfaces, "Command bar");
  const TCanvas panel = Panel();
  bar.SetSprite(InterfaceSprite, TDemoProject::Picture(demo.AddPicture("command_bar", panel), 0, 0, panel), kWriteOnChange);
  bar.SetInt(InterfaceDisplacement, 1, kWriteOnChange);  // docked at the bottom
  bar.SetInt(InterfaceSize, 0, kWriteOnChange);
  // (0, 300) puts the bar directly under the 300-pixel scene.
  bar.SetPoint(InterfaceOffset, TPoint{0, kSceneHeight}, kWriteOnChange);
  bar.SetBool(InterfaceVisible, true, kWriteOnChange);
  bar.SetInt(InterfaceVisibility, 100, kWriteOnChange);
  bar.SetInt(InterfaceDestVisibility, 100, kWriteOnChange);
  bar.SetInt(InterfaceScrollStepSize, 1, kWriteOnChange);
  bar.SetBool(InterfaceDrawActionText, false, kWriteOnChange);
  TObjectList classes;
  // Takes the first interface class of the game, if there is one; with none the bar gets no class
  // link.
  demo.Game().GetLinks(GameInterfaceClasses, 0, classes);
  if (!classes.empty()) bar.AddLink(InterfaceInterfaceClass, classes.front(), false);  // "MainInterface"

  auto lettering = TLettering::Open(context.trueTypeFontFile, 13);
  int index = 0;
  for (const TCommandSpec& spec : kCommands) {
    // With a step of 86 across and 27 down, Use (index 3) sits at (8, 32) and Talk (index 4) at
    // (94, 32).
    const int x = 8 + (index % 3) * (kButtonWidth + 6);
    const int y = 5 + (index / 3) * (kButtonHeight + 3);
    TObjectHandle button = demo.Create(eButtons, bar, InterfaceButtons, spec.name);
    button.SetInt(ButtonType, kButtonCommand, kWriteOnChange);
    button.SetInt(ButtonUse, spec.use, kWriteOnChange);
    button.SetInt(ButtonCommandType, spec.commandType, kWriteOnChange);
    demo.Text(button, ButtonName, spec.label);
    // Only the command of type 1, Use, gets the word "with" between the used item and its target.
    if (spec.commandType == 1) demo.Text(button, ButtonConjunction, "with");
    const TCanvas idle = ButtonPicture(*lettering, spec.label, false);
    const TCanvas lit = ButtonPicture(*lettering, spec.label, true);
    const std::string stem = std::string("button_") + spec.name;
    demo.SpriteObject(button, ButtonInactiveSprite, TDemoProject::Picture(demo.AddPicture(stem, idle), x, y, idle));
    demo.SpriteObject(button, ButtonActiveSprite, TDemoProject::Picture(demo.AddPicture(stem + "_lit", lit), x, y, lit));
    button.SetVPoint(ButtonPolygon, RectanglePolygon(x, y, kButtonWidth, kButtonHeight), kWriteOnChange);
    button.AddLink(ButtonCursor, context.arrowCursor, false);
    context.*(spec.slot) = button;
    ++index;
  }
  // Both links read context.walkCommand, which the loop has just filled, so they must come after
  // it.
  bar.AddLink(InterfaceStandardCommand, context.walkCommand, false);
  bar.AddLink(InterfaceActiveCommand, context.walkCommand, false);

  TCanvas slot(kSlotSize, kSlotSize);
  slot.FillRect(0, 0, kSlotSize, kSlotSize, {30, 20, 12, 220});
  slot.FrameRect(0, 0, kSlotSize, kSlotSize, 2, {130, 100, 60});
  // One picture is stored once and shared by all three slots, for both their idle and active
  // sprites.
  const std::string slotEntry = demo.AddPicture("item_slot", slot);
  for (int i = 0; i < 3; ++i) {
    // x = 640 - 174 - 4 + i * 58 gives the slots x = 462, 520 and 578; the last one ends at 630. y
    // = (60 - 52) / 2 = 4.
    const int x = kGameWidth - 3 * (kSlotSize + 6) - 4 + i * (kSlotSize + 6);
    const int y = (kBarHeight - kSlotSize) / 2;
    TObjectHandle button = demo.Create(eButtons, bar, InterfaceButtons, "Slot " + std::to_string(i + 1));
    button.SetInt(ButtonType, kButtonPlaceholder, kWriteOnChange);
    button.SetInt(ButtonUse, kUseAnything, kWriteOnChange);
    demo.SpriteObject(button, ButtonInactiveSprite, TDemoProject::Picture(slotEntry, x, y, slot));
    demo.SpriteObject(button, ButtonActiveSprite, TDemoProject::Picture(slotEntry, x, y, slot));
    button.SetVPoint(ButtonPolygon, RectanglePolygon(x, y, kSlotSize, kSlotSize), kWriteOnChange);
  }
  // Arrows beside the slots, one item a click.
  const int arrowX = kGameWidth - 3 * (kSlotSize + 6) - 4 - kArrowWidth - 6;
  // arrowX = 462 - 16 - 6 = 440. The arrows span y 5 to 29 and 32 to 56, one beside each half of
  // the slots.
  BarButton(demo, bar, "ItemsBack", kButtonScrollUp, arrowX, 5, ArrowPicture(true, false), ArrowPicture(true, true));
  BarButton(demo, bar, "ItemsOn", kButtonScrollDown, arrowX, 32, ArrowPicture(false, false),
            ArrowPicture(false, true));

  // Save and Load keep one bookmark; they act on any click.
  const int fileX = 8 + 3 * (kButtonWidth + 6) + 10;
  TObjectHandle save = BarButton(demo, bar, "Save", kButtonActionArea, fileX, 5,
                                 ButtonPicture(*lettering, "Save", false), ButtonPicture(*lettering, "Save", true));
  // Both file buttons use the same part command with kDemoBookmark as AltInt. Int is 1 on Save and
  // 0 on Load. Only Save adds a spoken line.
  TObjectHandle saving = demo.Action(save, ButtonActions, kOnClickAtOnce, {}, {}, "Save the game");
  demo.Part(saving, kPartLoadSaveAutosave, {}, {}, 1, kDemoBookmark);
  demo.Say(saving, "Saved. I can go on from here later.");
  TObjectHandle load = BarButton(demo, bar, "Load", kButtonActionArea, fileX, 32,
                                 ButtonPicture(*lettering, "Load", false), ButtonPicture(*lettering, "Load", true));
  TObjectHandle loading = demo.Action(load, ButtonActions, kOnClickAtOnce, {}, {}, "Load the game");
  demo.Part(loading, kPartLoadSaveAutosave, {}, {}, 0, kDemoBookmark);
  context.commandBar = bar;
}
