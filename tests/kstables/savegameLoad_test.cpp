// Savegame states of older versions loaded over a running game get the
// savegame version steps.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "datastruct/kestrovane.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"
#include "testsupport/scratch_dir.h"

namespace {

using namespace xmlname;

struct TSavegameCase {
  int version;
  bool ownerFromSpeaker;
  int alignment;
  bool startedByUser;
};

TEST(SavegameLoad, OlderStatesGetTheStepsAboveTheirVersion) {
  const TSavegameCase cases[] = {{120, true, 0, true},
                                 {130, false, 0, true},
                                 {140, false, 0, false},
                                 {155, false, 2, false},
                                 {171, false, 2, false}};
  TScratchDir dir;
  for (const TSavegameCase& c : cases) {
    SCOPED_TRACE("savegame version " + std::to_string(c.version));
    TKestrovaneGame game;
    TObjectHandle hero = game.CreateObject(eCharacters, game.GetGameObject(), GameCharacterLinks);
    ASSERT_EQ(hero.GetObjectId().GetObjectId(), 1);
    const std::string speaker =
        c.version < 125 ? "<TextSpeaker parentLink=\"F\" id=\"1\" tableId=\"0\" LinkAny=\"F\"/>" : "";
    const std::string alignment = c.version >= 155 ? " TextAlignment=\"2\"" : "";
    const std::string started = c.version >= 133 ? " AnimationStartedByUser=\"F\"" : "";
    const std::filesystem::path file = dir / ("save" + std::to_string(c.version) + ".xml");
    std::ofstream(file) << "<SaveGame version=\"" << c.version << "\"><Game/>"
                        << "<ActiveTexts tableId=\"24\"><ActiveText id=\"1\"" << alignment << ">" << speaker
                        << "</ActiveText></ActiveTexts><ActiveAnimations tableId=\"26\"><ActiveAnimation id=\"1\""
                        << started << "/></ActiveAnimations></SaveGame>";
    ASSERT_TRUE(game.LoadSavegame(file, ""));
    TObjectHandle text, animation;
    ASSERT_TRUE(game.GetObject(TObjectId(1, eActiveTexts), &text, false));
    ASSERT_TRUE(game.GetObject(TObjectId(1, eActiveAnimations), &animation, false));
    EXPECT_EQ(text.GetLink(TextOwner) == hero, c.ownerFromSpeaker);
    EXPECT_EQ(text.GetInt(TextAlignment), c.alignment);
    EXPECT_EQ(animation.GetBool(AnimationStartedByUser), c.startedByUser);
    game.FreeObsoleteValues();
    game.BuildSchemas(kGameFormatVersion);
  }
}

}  // namespace
