// The widget kit's layout: a band of components side by side, where those
// narrower than their share keep their maximum, inside a stack where those
// lower than their share take their minimum.
#include "ksplayer/debug/widgets/alignSizer.h"

#include <gtest/gtest.h>

#include "ksplayer/debug/widgets/bars.h"
#include "ksplayer/debug/widgets/component.h"
#include "recordingCanvas.h"

namespace {

using namespace debugkit;

std::vector<float> Row(const std::vector<Component*>& components, float Component::*field) {
  std::vector<float> values;
  for (const Component* c : components) values.push_back(c->*field);
  return values;
}

TEST(AlignSizer, BandSharesTheWidthAfterTheNarrowEntries) {
  Container owner;
  AlignSizer sizer;
  owner.SetSizer(&sizer);
  owner.SetSize(300, 100);
  Component first, second, third;
  first.maxWidth = 50;
  for (Component* c : {&first, &second, &third}) owner.AddChildAndLayout(c);
  const std::vector<Component*> band = {&first, &second, &third};
  // Share 100: the first keeps its 50, the two others split the rest.
  EXPECT_EQ(Row(band, &Component::x), (std::vector<float>{0, 50, 175}));
  EXPECT_EQ(Row(band, &Component::width), (std::vector<float>{50, 125, 125}));
  EXPECT_EQ(Row(band, &Component::height), (std::vector<float>{100, 100, 100}));
  EXPECT_EQ(owner.GetChildren(), band);
  EXPECT_EQ(first.GetParent(), &owner);

  // A maximum at or above the share is no limit.
  first.maxWidth = 100;
  owner.SetSize(300, 100);
  EXPECT_EQ(Row(band, &Component::width), (std::vector<float>{100, 100, 100}));
}

TEST(AlignSizer, StackEntriesBelowTheirShareTakeTheirMinimum) {
  Container owner;
  AlignSizer sizer(&owner);
  owner.SetSizer(&sizer);
  MenuBar menu;  // 20 high
  StatusBar status;  // 19 high, below the band
  Component low, left, right;
  low.minHeight = 10;
  low.maxHeight = 40;
  owner.AddChild(&menu);
  owner.AddChild(&low);
  owner.AddChildAndLayout(&left);
  owner.AddChildAndLayout(&right);
  sizer.Add({&status, 9, Sizer::kBorder, Sizer::kStackBelow});
  owner.SetSize(400, 300);
  // Share 75 of four rows: the menu, the low one (at its minimum, not its
  // maximum) and the status bar are fixed, the band takes the rest.
  EXPECT_EQ(menu.y, 0);
  EXPECT_EQ(menu.height, 20);
  EXPECT_EQ(menu.width, 400);
  EXPECT_EQ(low.y, 20);
  EXPECT_EQ(low.height, 10);
  EXPECT_EQ(left.y, 30);
  EXPECT_EQ(left.height, 251);
  EXPECT_EQ(right.x, 200);
  EXPECT_EQ(right.height, 251);
  EXPECT_EQ(status.y, 281);
  EXPECT_EQ(status.height, 19);
}

TEST(AlignSizer, BandContainersLayOutTheirChildrenWithTheirHeight) {
  TRecordingCanvas canvas;
  Container owner;
  AlignSizer sizer(&owner);
  owner.SetSizer(&sizer);
  Bar bar;  // 25 wide, its own stack inside
  Component tool, rest;
  bar.AddChild(&tool);
  owner.AddChildAndLayout(&bar);
  owner.AddChildAndLayout(&rest);
  owner.SetSize(200, 120);
  EXPECT_EQ(bar.width, 25);
  EXPECT_EQ(rest.x, 25);
  EXPECT_EQ(rest.width, 175);
  EXPECT_EQ(tool.height, 120);
  EXPECT_EQ(tool.width, 25);
}

}  // namespace
