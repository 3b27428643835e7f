// The savegame directory: file names of slots, the listing of menu
// savegames (digits only) and the test for any savegame.
#include "ksplayer/savegames/savegameDirectory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "testsupport/scratch_dir.h"

namespace {

// The fixture points the savegame directory at a "Savegames" folder inside a scratch directory,
// without creating it, and resets it to an empty path when the test ends.
class SavegameDirectoryTest : public ::testing::Test {
 protected:
  SavegameDirectoryTest() { InitSavegameDirectory(dir.Path() / "Savegames"); }
  ~SavegameDirectoryTest() override { InitSavegameDirectory(std::filesystem::path()); }

  // The directory is created first, so Touch({}) leaves an existing but empty directory; each
  // named file holds one byte.
  void Touch(const std::vector<std::string>& names) {
    std::filesystem::create_directories(GetSavegameDirectory());
    for (const std::string& name : names) std::ofstream(GetSavegameDirectory() / name) << "x";
  }

  TScratchDir dir;
};

TEST_F(SavegameDirectoryTest, SlotFileNames) {
  struct TCase {
    bool bookmark;
    int slot;
    const char* name;
  };
  // Slot numbers are padded to two digits, so 5 gives "savegame05.dat", while 100 keeps all three.
  const TCase cases[] = {{false, 5, "savegame05.dat"}, {true, 5, "bookmark05.dat"}, {false, 100, "savegame100.dat"},
                         {false, 0, "savegame00.dat"}, {true, 12, "bookmark12.dat"}};
  for (const TCase& c : cases)
    EXPECT_EQ(MakeSavegameFilePath(c.bookmark, c.slot), dir.Path() / "Savegames" / c.name) << c.name;
}

TEST_F(SavegameDirectoryTest, ListingTakesMenuSavegamesWithDigitsOnly) {
  std::vector<int> numbers = {99};
  EXPECT_FALSE(ListSavegameNumbers(numbers));  // no directory yet
  EXPECT_TRUE(numbers.empty());
  EXPECT_FALSE(HasAnySavegame());
  // An existing directory with no menu savegame in it also makes the listing fail.
  Touch({});
  EXPECT_FALSE(ListSavegameNumbers(numbers));

  // Only 02, 10 and 7 count, because "X" has no digits and bookmarks are skipped; the result comes
  // back sorted as 2, 7, 10.
  Touch({"savegame02.dat", "savegame10.dat", "savegame7.dat", "savegameX.dat", "bookmark03.dat"});
  ASSERT_TRUE(ListSavegameNumbers(numbers));
  EXPECT_EQ(numbers, (std::vector<int>{2, 7, 10}));

  // No sign, no blank, nothing past int, and a slot named twice once.
  Touch({"savegame-3.dat", "savegame+4.dat", "savegame 5.dat", "savegame99999999999.dat", "savegame.dat",
         "savegame12", "savegame2.dat", "savegame2147483647.dat"});
  // The earlier files remain. Of the new ones, only 2147483647 fits an int, "savegame12" lacks the
  // dot, and the repeated slot 2 appears once.
  ASSERT_TRUE(ListSavegameNumbers(numbers));
  EXPECT_EQ(numbers, (std::vector<int>{2, 7, 10, 2147483647}));
}

TEST_F(SavegameDirectoryTest, AnySavegameIgnoresBookmarks) {
  Touch({"bookmark01.dat", "config.ini"});
  EXPECT_FALSE(HasAnySavegame());
  Touch({"savegameX.dat"});  // any name of the pattern counts, number or not
  EXPECT_TRUE(HasAnySavegame());
}

TEST(SavegameNumber, ParsesDigitsBetweenPrefixAndDot) {
  // Digits end at the first dot, so "savegame12.dat.bak" gives 12. A capitalised prefix, a missing
  // dot or a value past the int maximum each give -1.
  const std::pair<const char*, int> cases[] = {
      {"savegame05.dat", 5}, {"savegame0.x", 0},   {"savegame12.dat.bak", 12}, {"savegame.dat", -1},
      {"savegame1a.dat", -1}, {"Savegame01.dat", -1}, {"savegame01", -1},       {"savegame2147483648.dat", -1},
  };
  for (const auto& [name, number] : cases) EXPECT_EQ(ParseSavegameNumber(name), number) << name;
}

}  // namespace
