// A run-time character speaking a displayed text: he stops and plays his
// talk animation while his line stands above his drawn rectangle, keeps
// walking under a background line, and stands again when the line ends.
#include <gtest/gtest.h>

#include <memory>

#include "kscommon/fontManager.h"
#include "ksplayer/characters/characterFixture.h"
#include "ksplayer/texts/textEvth.h"
#include "kstables/character.h"

namespace {

using namespace xmlname;

class TextSpeakerTest : public CharacterFixture {
 protected:
  void SetUp() override {
    fonts.CreateFonts({font});
    control.fonts = &fonts;
    runtime.project.gameObject.AddLink(GameCurrentScene, runtime.project.scene, false);
    // A background line may stand anywhere in the scene's scroll area.
    control.shownScene.ResetScrollBounds(640, 480);
    WaySystem({{0, 300}, {640, 300}, {640, 479}, {0, 479}});
    hero = AddCharacter("Hero", {300, 400});
    TObjectHandle(hero->GetHandle()).AddLink(CharacterFont, font, false);
  }
  std::unique_ptr<THText> Say(const std::string& line, bool background) {
    const TObjectHandle text = runtime.project.Text(line);
    const TObjectHandle active = runtime.project.game.CreateActiveObject(eActiveTexts, text);
    return std::make_unique<THText>(active, text, hero, TObjectHandle(), 0, TObjectHandle(), TPoint(), background,
                                    true);
  }
  std::string AnimationName() const { return hero->GetCurrentAnimationObject().GetName().CStr(); }

  TObjectHandle font = runtime.project.BitmapFont("Speech", "Hiy", 8, 10);
  TFontManager fonts;
  THCharacter* hero = nullptr;
};

TEST_F(TextSpeakerTest, HeStopsTalksUnderHisLineAndStandsAfterIt) {
  Write(hero->GetHandle(), CharacterDestination, {500, 400});
  Frame(100);
  ASSERT_TRUE(hero->IsMoving());

  std::unique_ptr<THText> line = Say("Hi", false);
  EXPECT_FALSE(hero->IsMoving());
  EXPECT_EQ(hero->GetHandle().GetInt(CharacterAnimState), eTalkAnim);
  EXPECT_EQ(AnimationName().rfind("talk", 0), 0u) << AnimationName();

  // Above his drawn rectangle, centred on it: the scene draws him first.
  hero->Draw();
  line->Draw(1.0f);
  const TRect drawn = hero->GetDrawRect();
  ASSERT_GT(drawn.height, 0);
  const TPoint at = line->GetHandle().GetPoint(TextPosition);
  EXPECT_EQ(at.x, drawn.x + drawn.width / 2);
  EXPECT_EQ(at.y, drawn.y - 10);

  // "Hi" at the default speed: 260 ms.
  Frame(300);
  line->CheckTextTime();
  EXPECT_FALSE(line->IsActive());
  EXPECT_EQ(hero->GetHandle().GetInt(CharacterAnimState), eStandingAnim);
  EXPECT_EQ(AnimationName().rfind("stand", 0), 0u) << AnimationName();
}

TEST_F(TextSpeakerTest, ABackgroundLineLetsHimWalkOn) {
  Write(hero->GetHandle(), CharacterDestination, {600, 400});
  Frame(100);
  std::unique_ptr<THText> line = Say("Hi", true);
  EXPECT_TRUE(hero->IsMoving());
  EXPECT_EQ(AnimationName().rfind("walk", 0), 0u) << AnimationName();
  // The line follows him while he walks.
  hero->Draw();
  line->Draw(1.0f);
  const int before = line->GetHandle().GetPoint(TextPosition).x;
  EXPECT_EQ(before, hero->GetDrawRect().x + hero->GetDrawRect().width / 2);
  Frame(100);
  hero->Draw();
  line->Draw(1.0f);
  EXPECT_GT(line->GetHandle().GetPoint(TextPosition).x, before);
}

}  // namespace
