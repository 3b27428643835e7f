// Savegame slots through real files: the container with the KBIN state and
// the WebP thumbnail, bookmarks, title and game file read back, a re-save
// showing its new thumbnail, deleting with the Steam cloud copy, and a save
// that fails or is killed half-way leaving the previous savegame readable.
#include "ksplayer/savegames/savegameManaged.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "baselib/composedfile.h"
#include "baselib/composedfileManager.h"
#include "baselib/containerPasswords.h"
#include "baselib/memfile.h"
#include "baselib/xmlStringWriter.h"
#include "fakesteam/fakeSteamSettings.h"
#include "ksplayer/interfaces/uiFixture.h"
#include "ksplayer/savegames/savegameDirectory.h"
#include "ksplayer/savegames/savegameState.h"
#include "mmedialib/steamSdk.h"
#include "testsupport/file_size_limit.h"
#include "testsupport/log_capture.h"

namespace {

using namespace xmlname;

class SavegameTest : public ::testing::Test {
 protected:
  SavegameTest() {
    InitSavegameDirectory(scratch.Path() / "user" / "Savegames");
    runtime.graphics.CaptureScreen(true);
    game.SetPath(GameComposedFile, "C:\\Games\\Garden\\demo.kes", kWriteOnChange);
  }
  ~SavegameTest() override {
    TComposedFileManager::CloseAll();
    InitSavegameDirectory(std::filesystem::path());
  }

  bool Save(TMSavegame& savegame, const std::string& title) {
    game.SetString(GameSaveGameName, title, kWriteOnChange);
    return WriteSavegame(runtime.project.game, savegame);
  }
  // The savegame's state loaded into a fresh project: its title.
  std::string StoredTitle(const std::filesystem::path& file) {
    TKestrovaneGame loaded;
    if (!ReadSavegameState(loaded, file)) return "<unreadable>";
    return loaded.GetGameObject().GetString(GameSaveGameName);
  }
  // The savegame's two entries written anew into a container without the
  // password.
  bool RewriteWithoutPassword(const TMSavegame& savegame) { return Rewrite(savegame, "", nullptr); }
  // The savegame written anew with these bytes as its thumbnail.
  bool ReplaceThumbnail(const TMSavegame& savegame, const std::vector<uint8_t>& picture) {
    return Rewrite(savegame, TContainerPasswords::Savegame(), &picture);
  }
  bool Rewrite(const TMSavegame& savegame, const std::string& password, const std::vector<uint8_t>* picture) {
    const std::string number = std::to_string(savegame.GetSlot());
    TComposedFile container;
    TMemoryFile state, thumbnail;
    if (!container.Open(savegame.GetFileName(), TContainerPasswords::Savegame(), -1) ||
        !container.GetMemoryFile(state, "kst_savedata" + number + ".xml", 0) ||
        !container.GetMemoryFile(thumbnail, "kst_savepic" + number + ".webp", 1))
      return false;
    const std::filesystem::path file = scratch.Path() / ("kst_savepic" + number + ".webp");
    std::ofstream out(file, std::ios::binary);
    if (picture)
      out.write(reinterpret_cast<const char*>(picture->data()), static_cast<std::streamsize>(picture->size()));
    else
      out.write(reinterpret_cast<const char*>(thumbnail.GetBuffer()),
                static_cast<std::streamsize>(thumbnail.GetLength()));
    out.close();
    TMemoryBuffer stateBytes;
    stateBytes.Append(state.GetBuffer(), static_cast<uint32_t>(state.GetLength()));
    TComposedFile rewritten;
    rewritten.Reset(-1, kKindSavegame, true);
    std::string name;
    std::map<std::string, std::string> added;
    rewritten.AddBuffer(stateBytes, "kst_savedata" + number + ".xml", name, 0);
    return rewritten.AddFile(file, name, added, 0) && rewritten.WriteToDisk(savegame.GetFileName(), password);
  }
  // A grey WebP picture of that size as the player writes thumbnails; one
  // whose header says a larger size keeps the pixels of the size encoded.
  std::vector<uint8_t> Thumbnail(int width, int height, int headerWidth, int headerHeight) {
    TPictureIO picture;
    picture.SetSize(width, height);
    if (!picture.InitMemory(false)) return {};
    std::fill_n(picture.GetPixels(), picture.GetDataSize(), uint8_t{0x80});
    const std::filesystem::path file = scratch.Path() / "thumbnail.webp";
    if (!picture.SaveToFile(file.string(), true)) return {};
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A lossy frame's 14-bit sides follow its start code.
    const uint8_t startCode[] = {0x9D, 0x01, 0x2A};
    const auto at = std::search(bytes.begin(), bytes.end(), std::begin(startCode), std::end(startCode));
    if (at == bytes.end() || bytes.end() - at < 7) return {};
    const size_t sides = static_cast<size_t>(at - bytes.begin()) + 3;
    bytes[sides] = static_cast<uint8_t>(headerWidth);
    bytes[sides + 1] = static_cast<uint8_t>(headerWidth >> 8);
    bytes[sides + 2] = static_cast<uint8_t>(headerHeight);
    bytes[sides + 3] = static_cast<uint8_t>(headerHeight >> 8);
    return bytes;
  }
  std::string DrawnPicture(TMSavegame& savegame) {
    runtime.graphics.Clear();
    savegame.Draw();
    const auto sprites = runtime.graphics.Sprites();
    return sprites.empty() ? std::string() : sprites.back().picture;
  }

  TUiFixture ui;
  TRuntimeFixture& runtime = ui.runtime;
  TUiControl& control = ui.control;
  TScratchDir scratch;
  TObjectHandle game = runtime.project.gameObject;
};

TEST_F(SavegameTest, AMenuSavegameHoldsTheStateAndADecodableThumbnail) {
  runtime.graphics.SetCaptureSucceeds(true, 0x2080E0);
  runtime.graphics.CaptureScreen(true);
  TMSavegame savegame(false, 5, 120, 90);
  ASSERT_TRUE(Save(savegame, "Harbour 3.4.2021, 9:05h"));
  const std::filesystem::path file = scratch.Path() / "user" / "Savegames" / "savegame05.dat";
  ASSERT_EQ(savegame.GetFileName(), file);
  EXPECT_TRUE(savegame.Exists());

  TComposedFile container;
  ASSERT_TRUE(container.Open(file, TContainerPasswords::Savegame(), -1));
  ASSERT_EQ(container.GetEntryCount(), 2);
  TMemoryFile state;
  ASSERT_TRUE(container.GetMemoryFile(state, "kst_savedata5.xml", 0));
  ASSERT_GE(state.GetLength(), 4);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(state.GetBuffer()), 4), "KBIN");

  ASSERT_TRUE(TComposedFileManager::OpenSavegameContainer(file, TContainerPasswords::Savegame()));
  TPictureIO thumbnail;
  ASSERT_TRUE(thumbnail.Load(MakeSavegameThumbnailEntry(5), TPictureIO::eLoadDecodeOnly));
  EXPECT_EQ(thumbnail.GetBufferWidth(), 120);
  EXPECT_EQ(thumbnail.GetBufferHeight(), 90);
  const uint32_t pixel = thumbnail.GetPixel(60, 45);
  EXPECT_NEAR(int(pixel & 0xFF), 0xE0, 6);
  EXPECT_NEAR(int((pixel >> 8) & 0xFF), 0x80, 6);
  EXPECT_NEAR(int((pixel >> 16) & 0xFF), 0x20, 6);

  TMSavegame again(false, 5, 120, 90);
  again.ReadInfo();
  EXPECT_EQ(again.GetTitle(), "Harbour 3.4.2021, 9:05h");
  EXPECT_EQ(again.GetGameFileName(), "demo.kes");
}

TEST_F(SavegameTest, BookmarksHoldOnlyTheStateAndNeedNoScreen) {
  runtime.graphics.ReleaseScreenPicture(true);
  TMSavegame bookmark(true, 3, 0, 0);
  ASSERT_TRUE(Save(bookmark, "Bookmark"));
  EXPECT_EQ(bookmark.GetFileName().filename(), "bookmark03.dat");
  TComposedFile container;
  ASSERT_TRUE(container.Open(bookmark.GetFileName(), TContainerPasswords::Savegame(), -1));
  EXPECT_EQ(container.GetEntryCount(), 1);
  EXPECT_EQ(StoredTitle(bookmark.GetFileName()), "Bookmark");

  // A menu savegame needs the captured screen: without one nothing is written.
  TMSavegame savegame(false, 4, 120, 90);
  TLogCapture log;
  EXPECT_FALSE(Save(savegame, "Menu"));
  EXPECT_TRUE(log.HasWarning("SaveGame: Saving snapshot failed"));
  EXPECT_FALSE(savegame.Exists());
}

TEST_F(SavegameTest, ASecondSaveShowsItsOwnThumbnail) {
  TMSavegame savegame(false, 1, 64, 48);
  runtime.graphics.SetCaptureSucceeds(true, 0x0000FF);
  runtime.graphics.CaptureScreen(true);
  ASSERT_TRUE(Save(savegame, "First"));
  savegame.SetActive(true);
  const std::string first = DrawnPicture(savegame);
  ASSERT_FALSE(first.empty());

  runtime.graphics.SetCaptureSucceeds(true, 0xFF0000);
  runtime.graphics.CaptureScreen(true);
  ASSERT_TRUE(Save(savegame, "Second"));
  const std::string second = DrawnPicture(savegame);
  EXPECT_FALSE(second.empty());
  EXPECT_NE(second, first);
  EXPECT_TRUE(savegame.IsActive());

  savegame.SetActive(false);
  EXPECT_EQ(savegame.GetThumbnail().GetSpriteTexture(), nullptr);
}

TEST_F(SavegameTest, SlotsWithoutFileOrPasswordShowWhatTheyCan) {
  // A new slot: no thumbnail, and after one failed try none again.
  TMSavegame fresh(false, 8, 64, 48);
  fresh.SetActive(true);
  EXPECT_TRUE(fresh.IsActive());
  EXPECT_EQ(DrawnPicture(fresh), "");
  ASSERT_TRUE(Save(fresh, "Later"));
  fresh.SetActive(false);
  TMSavegame other(false, 8, 64, 48);
  EXPECT_NE(DrawnPicture(other), "");

  // Written without the password: the thumbnail shows, the title stays empty.
  TMSavegame plain(false, 9, 64, 48);
  ASSERT_TRUE(Save(plain, "Plain"));
  ASSERT_TRUE(RewriteWithoutPassword(plain));

  TMSavegame shown(false, 9, 64, 48);
  TLogCapture log;
  shown.SetActive(true);
  EXPECT_EQ(shown.GetTitle(), "");
  EXPECT_NE(DrawnPicture(shown), "");
}

// Activation reads the title and loads the thumbnail, each from the slot's
// file: the thumbnail opens its container itself, whether or not the
// title's read could (a savegame written without the password has a
// thumbnail but no readable state).
TEST_F(SavegameTest, ActivationLoadsTheSlotsOwnThumbnail) {
  runtime.project.scene.AddLink(SceneSavegameFont, ui.BitmapFont("Titles", 20), false);
  ui.CreateFonts();
  TMSavegame first(false, 3, 64, 48);
  ASSERT_TRUE(Save(first, "First"));
  TMSavegame plain(false, 4, 64, 48);
  ASSERT_TRUE(Save(plain, "Plain"));
  ASSERT_TRUE(RewriteWithoutPassword(plain));

  struct TCase {
    int slot;
    const char* title;
  };
  const TCase cases[] = {{3, "First"}, {4, ""}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.slot);
    TLogCapture log;
    TMSavegame shown(false, c.slot, 64, 48);
    shown.SetActive(true);
    EXPECT_EQ(shown.GetTitle(), c.title);
    EXPECT_NE(shown.GetThumbnail().GetSpriteTexture(), nullptr);
  }
}

// Every thumbnail is written at its slot's size. One whose header says more
// on either side is refused before its picture is sized, in one line naming
// the savegame: a header of 16383 x 16383 made the decode ask for 1 GiB, and
// a picture a pixel wider than its slot was drawn over the next. One smaller
// than its slot (a slot the game made larger since) still shows.
TEST_F(SavegameTest, AThumbnailLargerThanItsSlotIsRefusedBeforeItIsSized) {
  struct TCase {
    const char* what;
    int width, height, headerWidth, headerHeight;
    bool shown;
  };
  const TCase cases[] = {
      {"a header of 16383 x 16383", 64, 48, 16383, 16383, false},
      {"a pixel wider", 65, 48, 65, 48, false},
      {"a pixel taller", 64, 49, 64, 49, false},
      {"smaller", 32, 24, 32, 24, true},
      {"the slot's size", 64, 48, 64, 48, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TMSavegame savegame(false, 6, 64, 48);
    ASSERT_TRUE(Save(savegame, "Sized"));
    ASSERT_TRUE(ReplaceThumbnail(savegame, Thumbnail(c.width, c.height, c.headerWidth, c.headerHeight)));
    TLogCapture log;
    TMSavegame shown(false, 6, 64, 48);
    shown.SetActive(true);
    EXPECT_EQ(shown.GetThumbnail().GetSpriteTexture() != nullptr, c.shown);
    const std::vector<TLogRecord> records = log.Records();
    if (c.shown) {
      EXPECT_TRUE(records.empty()) << records.front().text;
      continue;
    }
    EXPECT_EQ(records.size(), 1u);
    if (records.size() != 1) continue;
    EXPECT_EQ(records[0].level, LOG_WARNING);
    EXPECT_EQ(records[0].text, "The savegame '" + savegame.GetFileName().string() +
                                   "' is shown without its thumbnail: the picture says " +
                                   std::to_string(c.headerWidth) + " x " + std::to_string(c.headerHeight) +
                                   ", larger than the slot's 64 x 48.");
  }
}

TEST_F(SavegameTest, DeletingRemovesTheFileAndTheSteamCloudCopy) {
  const std::filesystem::path library = scratch.Path() / "steam";
  std::filesystem::create_directories(library);
  std::filesystem::copy_file(FAKE_STEAM_API, library / kSteamLibraryFileName);
  const std::filesystem::path calls = scratch.Path() / "calls.log";
  setenv(kFakeSteamLog, calls.c_str(), 1);
  control.steam = std::make_unique<TSteamSDK>(library.string());

  TMSavegame savegame(false, 5, 64, 48);
  ASSERT_TRUE(Save(savegame, "Gone"));
  EXPECT_TRUE(savegame.Delete());
  EXPECT_FALSE(savegame.Exists());
  EXPECT_FALSE(savegame.Delete());  // nothing left to remove
  control.steam.reset();
  unsetenv(kFakeSteamLog);

  std::ifstream in(calls);
  std::vector<std::string> deletes;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("FileDelete", 0) == 0) deletes.push_back(line);
  EXPECT_EQ(deletes, (std::vector<std::string>{"FileDelete savegame05.dat", "FileDelete savegame05.dat"}));

  // Without Steam the file goes all the same.
  TMSavegame bookmark(true, 5, 0, 0);
  ASSERT_TRUE(Save(bookmark, "Gone"));
  EXPECT_TRUE(bookmark.Delete());
  EXPECT_FALSE(bookmark.Exists());
}

// A save that cannot finish, because the file may not grow past half the
// savegame's size: once failing (the write answers an error) and once
// killed by the system in the middle of the write. The previous savegame is
// left whole and no half file is listed.
TEST_F(SavegameTest, ASaveFailingHalfWayLeavesThePreviousSavegame) {
  for (int i = 0; i < 300; ++i) runtime.project.Object(runtime.project.scene, "Object " + std::to_string(i), {i, i});
  TMSavegame savegame(false, 2, 120, 90);
  ASSERT_TRUE(Save(savegame, "Previous"));
  const auto size = std::filesystem::file_size(savegame.GetFileName());
  ASSERT_GT(size, 2000u);

  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "killed" : "failing");
    const pid_t child = fork();
    if (child == 0) {
      if (!killed) std::signal(SIGXFSZ, SIG_IGN);
      const rlim_t limit = size / 2;
      const rlimit rl{limit, limit};
      setrlimit(RLIMIT_FSIZE, &rl);
      TLogCapture log;
      const bool saved = Save(savegame, "Interrupted");
      _exit(!saved && log.HasWarning("SaveGame: Write to disk failed") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (killed) {
      EXPECT_TRUE(WIFSIGNALED(status));
      EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(std::filesystem::file_size(savegame.GetFileName()), size);
    EXPECT_EQ(StoredTitle(savegame.GetFileName()), "Previous");
    std::vector<int> numbers;
    ASSERT_TRUE(ListSavegameNumbers(numbers));
    EXPECT_EQ(numbers, std::vector<int>{2});
  }
}

// The bookmark a script saves, where the disk fills up: the cut lies in the
// state entry, in the last bytes written after it, or nowhere.
TEST_F(SavegameTest, ABookmarkSaveCutShortNeverReplacesThePreviousOne) {
  TMSavegame bookmark(true, 6, 0, 0);
  std::filesystem::create_directories(bookmark.GetFileName().parent_path());
  ExpectCutWritesKeepTheOldFile(bookmark.GetFileName(), TestBytes(400, 9), [&] { return Save(bookmark, "Cut"); });
  EXPECT_EQ(StoredTitle(bookmark.GetFileName()), "Cut");
}

TEST_F(SavegameTest, TheTitleIsCentredUnderTheThumbnailInTheScenesFont) {
  TObjectHandle font = ui.BitmapFont("Titles", 20);
  ui.CreateFonts();
  runtime.project.scene.AddLink(SceneSavegameFont, font, false);
  TMSavegame savegame(false, 6, 120, 90);
  ASSERT_TRUE(Save(savegame, "AB AB"));  // 41 pixels wide

  TMSavegame shown(false, 6, 120, 90);
  shown.SetActive(true);
  EXPECT_EQ(shown.GetTitle(), "AB AB");
  shown.SetArea({100, 50, 120, 90});
  EXPECT_EQ(shown.GetTitlePosition(), (TPoint{100 + 60 - 20, 50 + 90 - 1}));
  runtime.graphics.Clear();
  shown.DrawTitle();
  const auto letters = runtime.graphics.Sprites();
  ASSERT_EQ(letters.size(), 4u);
  EXPECT_EQ(letters.front().dest.x, 140.0f);
  EXPECT_EQ(letters.front().dest.y, 139.0f);
  EXPECT_NE(DrawnPicture(shown), "");
  EXPECT_EQ(runtime.graphics.Sprites().back().dest.x, 100.0f);  // the thumbnail at the area's corner
  EXPECT_EQ(runtime.graphics.Sprites().back().dest.y, 50.0f);

  // Without a title font the title is neither read nor drawn.
  runtime.project.scene.ClearLink(SceneSavegameFont, false);
  TMSavegame plain(false, 6, 120, 90);
  plain.SetActive(true);
  EXPECT_EQ(plain.GetTitle(), "");
  runtime.graphics.Clear();
  plain.DrawTitle();
  EXPECT_TRUE(runtime.graphics.Sprites().empty());
}

}  // namespace
