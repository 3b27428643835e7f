/*
 * Tests the composed-file manager in four areas: the parsing and formatting of entry names of the
 * form "<source>#<kind letter>#<number>#<index>#", the path helpers, lookups through main, side,
 * savegame and movie containers, and the scrambling and extraction of their files. WriteContainer
 * builds each container in a scratch directory. The manager's containers are opened and closed
 * through static calls, so they outlive a test unless the fixture closes them. Read reduces every
 * lookup to one string, so table-driven cases compare a single value each. The default passwords
 * are checked only for their form.
 */
#include "baselib/composedfileManager.h"

#include <gtest/gtest.h>

#include "baselib/composedfile.h"
#include "baselib/containerPasswords.h"
#include "baselib/file.h"
#include "baselib/memfile.h"
#include "baselib/membuf.h"
#include "testsupport/log_capture.h"
#include "testsupport/scratch_dir.h"

namespace {

const std::string kPassword = "SidePassword9";

std::vector<uint8_t> Image(const TMemoryFile& file) {
  // An empty file may have no data pointer, so an empty vector is returned rather than a range
  // built from null.
  return file.Data() ? std::vector<uint8_t>(file.Data(), file.Data() + file.GetLength()) : std::vector<uint8_t>();
}

// Writes a container whose entry i holds the text "<tag>:<i>".
void WriteContainer(const std::filesystem::path& path, int kind, const std::string& tag, int entries,
                    const std::string& password = kPassword, uint32_t flags = 0, int number = -1) {
  TComposedFile writer;
  writer.Reset(number, kind, true);
  // The buffers are held through unique_ptr, so each keeps its address as the vector grows, and
  // all of them live until WriteToDisk.
  std::vector<std::unique_ptr<TMemoryBuffer>> buffers;
  for (int i = 0; i < entries; ++i) {
    buffers.push_back(std::make_unique<TMemoryBuffer>());
    buffers.back()->AppendString(tag + ":" + std::to_string(i));
    std::string name;
    writer.AddBuffer(*buffers.back(), "e.txt", name, flags);
  }
  // Savegame containers keep the given name; others get their kind's extension.
  ASSERT_TRUE(writer.WriteToDisk(path, password));
}

class ManagerTest : public ::testing::Test {
 protected:
  // Containers left open by an earlier test would answer this test's names, so every test starts
  // and ends with none open.
  void SetUp() override { TComposedFileManager::CloseAll(); }
  void TearDown() override {
    TComposedFileManager::CloseAll();
    DeleteTempFiles();
  }
  std::string Read(const std::string& name) {
    TMemoryFile file;
    // "<fail>" cannot match any written content, which always has the form "<tag>:<i>".
    if (!TComposedFileManager::GetMemoryFile(file, name)) return "<fail>";
    auto bytes = Image(file);
    return std::string(bytes.begin(), bytes.end());
  }
  TScratchDir dir;
};

TEST(EntryName, ParsingTable) {
  struct Case {
    std::string name;
    bool valid;
    int kind, number, index;
  };
  // The suffix after the file part's last dot must be 13 characters: '#', kind letter, '#', a
  // three-character number ("-01" is -1), '#', a five-digit index, '#'. Kind letters map as k 0, s
  // 1, c 2, m 3, g 4, i 5, o 6.
  const std::vector<Case> cases = {
      {"bg.png#k#-01#00012#", true, 0, -1, 12},
      {"dir/sub/bg.png#s#003#00007#", true, 1, 3, 7},
      {"dir\\sub\\bg.png#c#000#99999#", true, 2, 0, 99999},
      {"movie.avi#m#002#00000#", true, 3, 2, 0},
      {"kst_savedata.xml#g#-01#00000#", true, 4, -1, 0},
      {"kst_savedata5.xml#g#-01#00000#", true, 4, -1, 0},  // same entry: only the suffix counts
      {"x.ttf#i#001#00003#", true, 5, 1, 3},
      {"x.ogg#o#-01#00004#", true, 6, -1, 4},
      {"readme.#k#-01#00000#", true, 0, -1, 0},  // empty source extension: exactly 13 characters
      {"readme.k#-01#00000#", false, 0, 0, 0},   // 12 characters
      {"bg.png", false, 0, 0, 0},
      {"bg", false, 0, 0, 0},
      {"dir.d/bg#k#-01#00012#", false, 0, 0, 0},  // the dot belongs to a directory
      {"bg.png#x#-01#00012#", false, 0, 0, 0},    // unknown kind letter
      {"bg.png#k#-01#00012", false, 0, 0, 0},     // last separator missing
      {"bg.png_k#-01#00012#", false, 0, 0, 0},    // first separator wrong
      {"bg.png#k#-01_00012#", false, 0, 0, 0},    // inner separators are checked too
      {"bg.png#k_-01#00012#", false, 0, 0, 0},
      {"bg.png#k#-01#0001a#", false, 0, 0, 0},    // index not decimal
      {"bg.png#k#x01#00012#", false, 0, 0, 0},    // number not decimal
      {"bg.png#k#--1#00012#", false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    TParsedEntryName parsed;
    // ASSERT stops at the first wrong verdict, since the field checks that follow would be
    // meaningless for it.
    ASSERT_EQ(TComposedFileManager::ParseEntryName(c.name, parsed), c.valid) << c.name;
    if (!c.valid) continue;
    EXPECT_EQ(parsed.kind, c.kind) << c.name;
    EXPECT_EQ(parsed.number, c.number) << c.name;
    EXPECT_EQ(parsed.index, c.index) << c.name;
  }
}

TEST(EntryName, KindsFormatLettersAndExtensions) {
  struct Case {
    int kind, number;
    std::string extension, entrySuffix;
  };
  // The kind extension carries a three-digit number only for some kinds: 1, 2, 3 and 5 add it when
  // the number is not -1, while 0 and 6 never do. Kinds 4 and 9 have none, and kind 9 is written
  // with the letter k.
  const std::vector<Case> cases = {
      {0, -1, "kes", "png#k#-01#00012#"}, {0, 2, "kes", "png#k#002#00012#"}, {1, -1, "ks", "png#s#-01#00012#"},
      {1, 4, "ks004", "png#s#004#00012#"}, {2, 0, "kc000", "png#c#000#00012#"}, {3, 12, "kk012", "png#m#012#00012#"},
      {4, -1, "", "png#g#-01#00012#"},     {5, 7, "ki007", "png#i#007#00012#"}, {6, 1, "ko", "png#o#001#00012#"},
      {9, -1, "", "png#k#-01#00012#"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KindExtension(c.kind, c.number), c.extension) << c.kind;
    EXPECT_EQ(MakeEntryExtension("png", c.kind, c.number, 12), c.entrySuffix) << c.kind;
  }
}

TEST(EntryName, PathHelpersWorkOnTheFileNameOnly) {
  struct Case {
    std::string path, extension, stem, replaced, numbered;
  };
  // Both '/' and '\\' end the directory part, so dots inside it do not count, and a leading dot
  // (".hidden") is no extension. NumberedContainerPath appends three digits to the whole path,
  // extension included.
  const std::vector<Case> cases = {
      {"dir/scenes.ks", "ks", "scenes", "dir/scenes.png", "dir/scenes.ks007"},
      {"dir.d/scenes", "", "scenes", "dir.d/scenes.png", "dir.d/scenes.007"},
      {"dir/.hidden", "", ".hidden", "dir/.hidden.png", "dir/.hidden.007"},
      {"a\\b.c\\x.y.z", "z", "x.y", "a\\b.c\\x.y.png", "a\\b.c\\x.y.z007"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FileExtension(c.path), c.extension) << c.path;
    EXPECT_EQ(FileStem(c.path), c.stem) << c.path;
    EXPECT_EQ(ReplaceExtension(c.path, "png"), c.replaced) << c.path;
    EXPECT_EQ(NumberedContainerPath(c.path, 7), c.numbered) << c.path;
  }
}

TEST_F(ManagerTest, SideContainerLookupTable) {
  WriteContainer(dir / "game.kes", kKindMain, "main", 2);
  for (int i = 0; i < 4; ++i)
    WriteContainer(dir / "scenes.ks", kKindScene, "scene" + std::to_string(i), 8, kPassword, 0, i);
  WriteContainer(dir / "chars.kc", kKindCharacter, "char", 3);
  WriteContainer(dir / "more.ko", kKindFurther, "more", 5);
  // Side containers are opened only after a packed main container: see
  // UnpackedGameFileOpensNoSideContainers.
  ASSERT_TRUE(TComposedFileManager::OpenMainContainer(dir / "game.kes", kPassword));
  EXPECT_TRUE(IsPackedGameFile());
  // Relative base paths lie beside the game file.
  TComposedFileManager::OpenSideContainers(kPassword, 1, "more.ko", 3, "scenes.ks", 1, "chars.kc", 0, "", 2,
                                           "movies.kk");
  // Layout 3 opens 000..002 only, though a fourth file lies beside them.
  EXPECT_EQ(TComposedFileManager::GetSideContainerCount(kKindScene), 3);
  // The count arguments, paired with their names in order, are for further, scene, character,
  // interface and movie containers. A count of 1 opens the name itself; a larger count opens the
  // name plus 000 up to count - 1.
  struct Case {
    std::string name;
    std::string content;
  };
  const std::vector<Case> cases = {
      {"game.png#k#-01#00001#", "main:1"},
      {"x.png#s#000#00007#", "scene0:7"},
      {"x.png#s#002#00007#", "scene2:7"},
      {"x.png#s#003#00007#", "<fail>"},   // number 3 needs a fourth container
      {"x.png#s#004#00000#", "<fail>"},   // no such scene container
      {"x.png#s#-01#00000#", "<fail>"},   // -1 reaches only a lone container
      {"x.png#c#-01#00002#", "char:2"},   // the lone character container
      {"x.png#c#000#00002#", "char:2"},
      {"x.png#c#001#00002#", "<fail>"},
      {"x.png#c#-01#00003#", "<fail>"},   // index beyond the entries
      {"x.png#i#000#00000#", "<fail>"},   // no interface containers
      {"x.png#o#-01#00004#", "more:4"},
      {"x.avi#m#000#00000#", "<fail>"},   // movies are never entries
      {"x.sav#g#-01#00000#", "<fail>"},   // no savegame open
  };
  // Number -1 reaches only a container opened as a lone one, while a lone one also answers 0.
  // Index 3 fails for "chars.kc" because it holds entries 0 to 2.
  for (const auto& c : cases) EXPECT_EQ(Read(c.name), c.content) << c.name;

  TLogCapture log;
  EXPECT_EQ(Read("x.png#i#000#00000#"), "<fail>");
  // A name whose kind has no open container logs an error, unlike OpenFileOrEntry further down.
  EXPECT_TRUE(log.HasError("Could not find container for file 'x.png#i#000#00000#'"));

  TComposedFileManager::CloseSideContainers();
  EXPECT_EQ(Read("x.png#s#000#00007#"), "<fail>");
  // CloseSideContainers leaves the main container open.
  EXPECT_EQ(Read("game.png#k#-01#00000#"), "main:0");
}

TEST_F(ManagerTest, LoneSceneContainerAnswersOnlyNumbersMinusOneAndZero) {
  WriteContainer(dir / "game.kes", kKindMain, "main", 1);
  WriteContainer(dir / "scenes.ks", kKindScene, "scene", 2);
  ASSERT_TRUE(TComposedFileManager::OpenMainContainer(dir / "game.kes", kPassword));
  TComposedFileManager::OpenSideContainers(kPassword, 0, "", 1, dir / "scenes.ks", 0, "", 0, "", 0, "");
  EXPECT_EQ(Read("a.png#s#-01#00001#"), "scene:1");
  EXPECT_EQ(Read("a.png#s#000#00001#"), "scene:1");
  EXPECT_EQ(Read("a.png#s#001#00001#"), "<fail>");
}

TEST_F(ManagerTest, HugeLayoutCountOpensOnlyNumbersAnEntryNameCanCarry) {
  WriteContainer(dir / "game.kes", kKindMain, "main", 1);
  WriteContainer(dir / "scenes.ks", kKindScene, "scene0", 1, kPassword, 0, 0);
  ASSERT_TRUE(TComposedFileManager::OpenMainContainer(dir / "game.kes", kPassword));
  TLogCapture log;  // every missing numbered container reports itself
  // Only three digits fit in an entry name, so 2000000000 is cut to 1000 numbers (000 to 999).
  // Only scenes.ks000 exists, which leaves 999 missing files and 999 logged errors.
  TComposedFileManager::OpenSideContainers(kPassword, 0, "", 2000000000, "scenes.ks", 0, "", 0, "", 0, "");
  EXPECT_EQ(TComposedFileManager::GetSideContainerCount(kKindScene), 1000);  // numbers 000 to 999
  EXPECT_EQ(log.Count(LOG_ERROR), 999u);
  EXPECT_EQ(Read("x.png#s#000#00000#"), "scene0:0");
}

TEST_F(ManagerTest, UnpackedGameFileOpensNoSideContainers) {
  WriteBytes(dir / "game.kpf", {'<', 'x', '/', '>'});
  WriteContainer(dir / "scenes.ks", kKindScene, "scene", 1);
  TLogCapture log;
  // A game file that is not a container fails to open as main, and later side-container openings
  // find no packed game to go with.
  EXPECT_FALSE(TComposedFileManager::OpenMainContainer(dir / "game.kpf", kPassword));
  EXPECT_FALSE(IsPackedGameFile());
  TComposedFileManager::OpenSideContainers(kPassword, 0, "", 1, dir / "scenes.ks", 0, "", 0, "", 0, "");
  EXPECT_EQ(TComposedFileManager::GetSideContainerCount(kKindScene), 0);
}

TEST_F(ManagerTest, GameFileNamesItsProjectEntry) {
  struct Case {
    std::string file;
    bool container;
  };
  // The extension is matched without regard to case, and ".exe" counts as a container. A trailing
  // ".bak" or a bare "kes" without a dot does not.
  for (const auto& c : std::vector<Case>{{"g.kes", true}, {"G.KES", true}, {"g.Exe", true}, {"g.kpf", false},
                                         {"g.kes.bak", false}, {"kes", false}}) {
    EXPECT_EQ(TComposedFileManager::IsContainerGameFile(c.file), c.container) << c.file;
  }
  // The index is the entry count minus one, clamped at 0: 57 gives 00056, and 0 gives 00000, not
  // -1.
  EXPECT_EQ(TComposedFileManager::MakeProjectEntryName("/games/My Game.kes", 57), "/games/My Game.kes#k#-01#00056#");
  EXPECT_EQ(TComposedFileManager::MakeProjectEntryName("/games/g.kes", 0), "/games/g.kes#k#-01#00000#");

  // The project stream read through its entry name with the default password.
  WriteContainer(dir / "g.kes", kKindMain, "entry", 3, TContainerPasswords::GameData(), 0x12);
  ASSERT_TRUE(TComposedFileManager::OpenMainContainer(dir / "g.kes", TContainerPasswords::GameData()));
  const int count = TComposedFileManager::GetMainContainer().GetEntryCount();
  // The project entry is the main container's last entry, here index 2 of 3.
  EXPECT_EQ(Read(TComposedFileManager::MakeProjectEntryName(dir / "g.kes", count)), "entry:2");
}

TEST_F(ManagerTest, PlainFilesAndWindowsThroughTheSameNames) {
  WriteBytes(dir / "plain.txt", {'h', 'i'});
  // A name without the entry form is read as a plain path, and an empty file reads as "" rather
  // than "<fail>".
  EXPECT_EQ(Read((dir / "plain.txt").string()), "hi");
  WriteBytes(dir / "empty.txt", {});
  EXPECT_EQ(Read((dir / "empty.txt").string()), "");
  {
    TLogCapture log;
    EXPECT_EQ(Read((dir / "absent.txt").string()), "<fail>");
    EXPECT_TRUE(log.HasError("Could not open file '" + (dir / "absent.txt").string() + "'"));
  }
  TFile file;
  ASSERT_TRUE(TComposedFileManager::OpenFileOrEntry(file, (dir / "plain.txt").string()));
  EXPECT_EQ(file.GetLength(), 2);
  EXPECT_EQ(file.GetEntryName(), (dir / "plain.txt").string());

  WriteContainer(dir / "g.kes", kKindMain, "m", 2, kPassword, 0x02);
  ASSERT_TRUE(TComposedFileManager::OpenMainContainer(dir / "g.kes", kPassword));
  // Backslashes in the entry name come back as '/' in GetEntryName.
  ASSERT_TRUE(TComposedFileManager::OpenFileOrEntry(file, "a\\b.txt#k#-01#00001#"));
  EXPECT_TRUE(file.IsScrambled());
  EXPECT_EQ(file.GetEntryName(), "a/b.txt#k#-01#00001#");
  TMemoryBuffer stored;
  // The raw read gives the stored bytes. Scrambling them again with the file's password gives the
  // text back, so the scramble is its own inverse.
  EXPECT_EQ(file.ReadToBuffer(stored, 0), 3);
  stored.Scramble(file.GetPassword());
  EXPECT_EQ(std::string(stored.GetData(), stored.GetData() + 3), "m:1");
  // The same file object on a plain path again: no encoding left from the entry.
  ASSERT_TRUE(TComposedFileManager::OpenFileOrEntry(file, (dir / "plain.txt").string()));
  // Reusing a TFile for a plain path clears the flags and password left from the entry.
  EXPECT_EQ(file.GetFlags(), 0u);
  EXPECT_EQ(file.GetPassword(), "");
  EXPECT_EQ(file.ReadToBuffer(stored, 0), 2);
  EXPECT_EQ(std::string(stored.GetData(), stored.GetData() + 2), "hi");
  TLogCapture log;
  EXPECT_FALSE(TComposedFileManager::OpenFileOrEntry(file, "a.txt#s#000#00000#"));
  // An entry whose container is not open fails here without an error in the log.
  EXPECT_EQ(log.Count(LOG_ERROR), 0u);
}

TEST_F(ManagerTest, SecondSavegameReplacesTheFirst) {
  WriteContainer(dir / "savegame01.dat", kKindSavegame, "first", 2, TContainerPasswords::Savegame());
  WriteContainer(dir / "savegame02.dat", kKindSavegame, "second", 2, TContainerPasswords::Savegame());
  EXPECT_TRUE(std::filesystem::exists(dir / "savegame01.dat"));  // savegames keep their name
  ASSERT_TRUE(TComposedFileManager::OpenSavegameContainer(dir / "savegame01.dat", TContainerPasswords::Savegame()));
  EXPECT_EQ(Read("kst_savedata.xml#g#-01#00000#"), "first:0");
  // Opening a second savegame replaces the first. Both entry names read index 0 the same, since
  // only their suffix counts.
  ASSERT_TRUE(TComposedFileManager::OpenSavegameContainer(dir / "savegame02.dat", TContainerPasswords::Savegame()));
  EXPECT_EQ(Read("kst_savedata.xml#g#-01#00000#"), "second:0");
  EXPECT_EQ(Read("kst_savedata5.xml#g#-01#00001#"), "second:1");
  TLogCapture log;
  EXPECT_FALSE(TComposedFileManager::OpenSavegameContainer(dir / "savegame01.dat", "wrong"));
  // A failed open leaves no savegame at all, not the earlier one.
  EXPECT_EQ(Read("kst_savedata.xml#g#-01#00000#"), "<fail>");
}

TEST_F(ManagerTest, FileHeadScrambleTogglesInPlace) {
  for (size_t size : {size_t(100), size_t(1000)}) {
    const auto bytes = TestBytes(size);
    WriteBytes(dir / "head.bin", bytes);
    ASSERT_TRUE(ScrambleFileHead(dir / "head.bin", "MOVIEPASS1"));
    auto scrambled = ReadBytes(dir / "head.bin");
    TMemoryBuffer expected;
    // Only the head is scrambled: all of a 100-byte file, but just the first 300 bytes of a
    // 1000-byte one, with the rest left byte for byte.
    expected.Append(bytes.data(), static_cast<uint32_t>(std::min<size_t>(size, 300)));
    expected.Scramble("MOVIEPASS1");
    EXPECT_TRUE(std::equal(expected.GetData(), expected.GetData() + expected.GetSize(), scrambled.begin()));
    EXPECT_TRUE(std::equal(bytes.begin() + expected.GetSize(), bytes.end(), scrambled.begin() + expected.GetSize()));
    // A second pass with the same password restores the original bytes.
    ASSERT_TRUE(ScrambleFileHead(dir / "head.bin", "MOVIEPASS1"));
    EXPECT_EQ(ReadBytes(dir / "head.bin"), bytes);
  }
  WriteBytes(dir / "empty.bin", {});
  // Both an empty file and a missing one fail.
  EXPECT_FALSE(ScrambleFileHead(dir / "empty.bin", "MOVIEPASS1"));
  EXPECT_FALSE(ScrambleFileHead(dir / "absent.bin", "MOVIEPASS1"));
}

TEST_F(ManagerTest, MoviesResolveToFilesAndAreUnscrambledOnAPrivateCopy) {
  WriteContainer(dir / "g.kes", kKindMain, "m", 1);
  ASSERT_TRUE(TComposedFileManager::OpenMainContainer(dir / "g.kes", kPassword));
  TComposedFileManager::OpenSideContainers(kPassword, 0, "", 0, "", 0, "", 0, "", 2, dir / "movies.kk");
  const auto movie = TestBytes(5000);
  WriteBytes(dir / "movies.kk001", movie);
  ScrambleFileHead(dir / "movies.kk001", TContainerPasswords::Movie());
  const auto scrambledOnDisk = ReadBytes(dir / "movies.kk001");

  std::filesystem::path path;
  // A movie path needs kind m and a number within the movie layout, which here has count 2. Number
  // -1 and kind s fail, and 001 maps to movies.kk001.
  EXPECT_FALSE(TComposedFileManager::GetMovieContainerPath("intro.avi#m#-01#00000#", path));
  EXPECT_FALSE(TComposedFileManager::GetMovieContainerPath("intro.avi#s#001#00000#", path));
  ASSERT_TRUE(TComposedFileManager::GetMovieContainerPath("intro.avi#m#001#00000#", path));
  EXPECT_EQ(path, dir / "movies.kk001");
  // Movies are separate files, never read as entries.
  EXPECT_EQ(Read("intro.avi#m#001#00000#"), "<fail>");

  // Toggling works on a private copy and leaves the game's file unchanged. The first toggle turns
  // the scrambled head into the original bytes.
  ASSERT_TRUE(TComposedFileManager::ToggleMovieScramble("intro.avi#m#001#00000#", path, TContainerPasswords::Movie()));
  EXPECT_NE(path, dir / "movies.kk001");
  EXPECT_EQ(ReadBytes(path), movie);
  EXPECT_EQ(ReadBytes(dir / "movies.kk001"), scrambledOnDisk);  // the game's file is untouched
  // Toggling again flips the copy, for a player that tries both states.
  std::filesystem::path again;
  ASSERT_TRUE(TComposedFileManager::ToggleMovieScramble("intro.avi#m#001#00000#", again, TContainerPasswords::Movie()));
  EXPECT_EQ(again, path);
  EXPECT_EQ(ReadBytes(again), scrambledOnDisk);
  // ToggleMovieScrambleTmp removes the copy, and the game's file stays as it was.
  EXPECT_TRUE(TComposedFileManager::ToggleMovieScrambleTmp("intro.avi#m#001#00000#", TContainerPasswords::Movie()));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(ReadBytes(dir / "movies.kk001"), scrambledOnDisk);
  // Number 005 is beyond the layout, so no copy is made.
  EXPECT_FALSE(TComposedFileManager::ToggleMovieScramble("intro.avi#m#005#00000#", path, TContainerPasswords::Movie()));
}

TEST_F(ManagerTest, EntriesExtractToPrivateTemporaryFilesThatAreDeletedTogether) {
  WriteContainer(dir / "g.kes", kKindMain, "m", 3);
  ASSERT_TRUE(TComposedFileManager::OpenMainContainer(dir / "g.kes", kPassword));
  std::filesystem::path first, second;
  // Each extraction creates a new file, keeps the template's ".avi" extension, and holds the
  // entry's decoded bytes.
  ASSERT_TRUE(TComposedFileManager::ExtractEntryToTempFile("v.avi#k#-01#00002#", "tmpmovie.avi", first));
  ASSERT_TRUE(TComposedFileManager::ExtractEntryToTempFile("v.avi#k#-01#00001#", "tmpmovie.avi", second));
  EXPECT_NE(first, second);  // never reuses an existing file
  EXPECT_EQ(ReadBytes(first), (std::vector<uint8_t>{'m', ':', '2'}));
  EXPECT_EQ(first.extension(), ".avi");
  // Others are given no read permission on the extracted file.
  EXPECT_EQ(std::filesystem::status(first).permissions() & std::filesystem::perms::others_read,
            std::filesystem::perms::none);
  EXPECT_FALSE(TComposedFileManager::ExtractEntryToTempFile("plain.avi", "tmpmovie.avi", first));
  // A plain name, or an entry in a container that is not open, cannot be extracted.
  EXPECT_FALSE(TComposedFileManager::ExtractEntryToTempFile("v.avi#s#000#00000#", "tmpmovie.avi", first));
  DeleteTempFiles();
  EXPECT_FALSE(std::filesystem::exists(second));
}

TEST(ContainerPasswords, DefaultsHaveTheirFormsAndCanBeSet) {
  TContainerPasswords::ResetToDefaults();
  // Each byte is cast to unsigned char before the <cctype> test, since a negative char is not a
  // valid argument to it.
  auto count = [](const std::string& text, int (*test)(int)) {
    return std::count_if(text.begin(), text.end(), [&](char c) { return test(static_cast<unsigned char>(c)) != 0; });
  };
  // Only the form of each default is checked: its length and its counts of digits and capitals.
  EXPECT_EQ(TContainerPasswords::GameData().size(), 14u);
  EXPECT_EQ(count(TContainerPasswords::GameData(), isdigit), 1);
  EXPECT_EQ(TContainerPasswords::Savegame().size(), 13u);
  EXPECT_EQ(count(TContainerPasswords::Savegame(), isdigit), 2);
  EXPECT_EQ(count(TContainerPasswords::Savegame(), isupper), 11);
  EXPECT_EQ(TContainerPasswords::Movie().size(), 10u);
  EXPECT_EQ(count(TContainerPasswords::Movie(), isupper), 9);
  TContainerPasswords::SetSavegame("OTHER");
  EXPECT_EQ(TContainerPasswords::Savegame(), "OTHER");
  // ResetToDefaults undoes SetSavegame, bringing back the 13-character form.
  TContainerPasswords::ResetToDefaults();
  EXPECT_EQ(TContainerPasswords::Savegame().size(), 13u);
}

}  // namespace
