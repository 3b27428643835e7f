// Writes the seed corpus of the savegame fuzzer: a bookmark (the state
// only), a menu savegame with a WebP thumbnail, and one with an XML state of
// an older version, all written the way the player writes them; and
// bookmarks of the states that the writers of older versions wrote (the
// fields those versions held), which reach the savegame version update
// through the check.
//   build-fuzz/fuzz/savegameLoad_seeds [DIRECTORY]
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "../tests/testsupport/older_savegame_state.h"
#include "baselib/composedfile.h"
#include "baselib/containerPasswords.h"
#include "baselib/membuf.h"
#include "baselib/xmlStringWriter.h"
#include "graphicslib/picture.h"
#include "ksplayer/savegames/savegameState.h"
#include "savegameProject.h"

namespace {

// The oldest version the update takes, and versions between and past its
// steps (125, 133, 155).
constexpr int kOlderVersions[] = {99, 113, 150, 170};

bool WriteSeed(const std::filesystem::path& file, const TMemoryBuffer& state, const std::filesystem::path& thumbnail) {
  TComposedFile container;
  container.Reset(-1, kKindSavegame, true);
  std::string name;
  std::map<std::string, std::string> added;
  container.AddBuffer(state, MakeSavegameStateName(1), name, 0);
  if (!thumbnail.empty() && !container.AddFile(thumbnail, name, added, 0)) return false;
  return container.WriteToDisk(file, TContainerPasswords::Savegame());
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path directory =
      argc > 1 ? std::filesystem::path(argv[1])
               : std::filesystem::path(KS_SOURCE_DIR) / "fuzz" / "corpus" / "savegameLoad_fuzz";
  std::filesystem::create_directories(directory);
  TKestrovaneGame game;
  BuildSavegameProject(game);
  TXMLStringWriter writer;
  if (!game.SaveToWriter(writer)) return 1;

  const std::filesystem::path thumbnail = directory / "kst_savepic1.webp";
  TPictureIO picture;
  picture.SetSize(32, 24);
  if (!picture.InitMemory(false)) return 1;
  for (int y = 0; y < 24; ++y) {
    uint8_t* row = picture.GetRow(y);
    for (int x = 0; x < 32; ++x) row = picture.WritePixel(row, uint8_t(x * 8), uint8_t(y * 10), 128, 255);
  }
  if (!picture.SaveToFile(thumbnail.string(), true)) return 1;

  TMemoryBuffer oldState;
  const std::string xml =
      "<SaveGame version=\"120\"><Game GameSaveGameName=\"Old\"/><ActiveTexts tableId=\"24\"><ActiveText id=\"1\"/>"
      "</ActiveTexts></SaveGame>";
  oldState.Append(xml.data(), static_cast<uint32_t>(xml.size()));
  bool written = WriteSeed(directory / "bookmark", writer.GetBuffer(), {}) &&
                 WriteSeed(directory / "menu", writer.GetBuffer(), thumbnail) &&
                 WriteSeed(directory / "old-xml", oldState, {});
  std::filesystem::remove(thumbnail);
  int seeds = 3;
  for (const int version : kOlderVersions) {
    TMemoryBuffer older;
    written = written && BuildOlderSavegameState(game, version, older) &&
              WriteSeed(directory / ("bookmark-" + std::to_string(version)), older, {});
    ++seeds;
  }
  if (!written) return 1;
  std::printf("Wrote %d seeds to %s\n", seeds, directory.c_str());
  return 0;
}
