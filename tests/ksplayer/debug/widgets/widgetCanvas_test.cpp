// The widget kit with its standard canvas and a real debug font (Debian's
// DejaVu face): one laid-out rectangle per character of the script editor,
// line breaks included, tab buttons as wide as their label, and the font
// sized again from the file it was loaded from.
#include "ksplayer/debug/widgets/widgetCanvas.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "graphicslib/freetypeFont.h"
#include "ksplayer/debug/widgets/scriptEditor.h"
#include "ksplayer/debug/widgets/tabBar.h"

namespace {

using namespace debugkit;

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class WidgetCanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kDejaVu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    SetDebugFontFile(kDejaVu);
    ASSERT_TRUE(DebugFont().Load(kDejaVu, 16, 0xFFFFFF, false, 0, 0, false, {}));
  }
};

TEST_F(WidgetCanvasTest, EditorLaysOutEveryCharacterOfEveryLine) {
  ScriptEditor editor;
  editor.width = 400;
  editor.height = 300;
  editor.SetText("ab c\nxy\n");
  const std::vector<TRectF>& rects = editor.GetGlyphRects();
  ASSERT_EQ(rects.size(), 8u);
  const int lineHeight = DebugFont().GetLineHeight();
  for (size_t i = 1; i < 5; ++i) {
    EXPECT_GT(rects[i].x, rects[i - 1].x) << i;
    EXPECT_EQ(rects[i].y, rects[0].y) << i;
  }
  // The break is a blank's width after the last character.
  EXPECT_EQ(rects[4].x, rects[3].x + rects[3].width);
  EXPECT_EQ(rects[4].width, DebugFont().Advance(' '));
  EXPECT_EQ(rects[5].y, rects[0].y + lineHeight);
  EXPECT_EQ(rects[5].x, rects[0].x);
  // A point on "y" gives its position, one right of its line's end the break.
  EXPECT_EQ(editor.PositionAt(rects[6].x + 1, rects[6].y + 2), (ScriptEditor::TPosition{1, 1}));
  EXPECT_EQ(editor.PositionAt(rects[7].x + 30, rects[7].y + 2), (ScriptEditor::TPosition{1, 2}));
}

TEST_F(WidgetCanvasTest, TabButtonsMeasureTheirLabelInTheDebugFont) {
  TabButton button("Trace", 0x404040);
  EXPECT_EQ(button.minWidth, DebugFont().StringWidth("Trace") + 20);
}

TEST_F(WidgetCanvasTest, FontSizeChangesReloadTheDebugFontsOwnFile) {
  ScriptEditor editor;
  TWidgetEvent wheel(TWidgetEvent::kWheelUp);
  wheel.modifiers = ScriptEditor::kFontSizeModifier;
  editor.SendEvent(wheel);
  EXPECT_TRUE(DebugFont().IsLoaded());
  EXPECT_EQ(DebugFont().GetSize(), 17);
}

}  // namespace
