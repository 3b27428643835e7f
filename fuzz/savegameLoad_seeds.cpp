// Writes the seed corpus of the savegame fuzzer, inputs of the form
// savegameInput.h describes: a bookmark (the state only), a menu savegame
// with a WebP thumbnail, XML states of an older version, one plain and one
// in chunks, all stored the way the player stores them, and one nested too
// deeply; bookmarks of the states that the writers of older versions
// wrote (the fields those versions held), which reach the savegame version
// update through the check; and a bookmark saved while a chosen dialog
// line's action runs, whose load makes that action again.
//   build-fuzz/fuzz/savegameLoad_seeds [DIRECTORY]
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../tests/testsupport/older_savegame_state.h"
#include "baselib/membuf.h"
#include "baselib/xmlStringWriter.h"
#include "graphicslib/picture.h"
#include "savegameInput.h"
#include "savegameProject.h"

namespace {

// The oldest version the update takes, and versions between and past its
// steps (125, 133, 155).
constexpr int kOlderVersions[] = {99, 113, 150, 170};

bool WriteSeed(const std::filesystem::path& file, const TMemoryBuffer& state, const TMemoryBuffer& thumbnail,
               uint32_t flags = 0) {
  const TMemoryBuffer input = savegame_input::Make(flags, state, thumbnail);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(input.GetData()), static_cast<std::streamsize>(input.GetSize()));
  return static_cast<bool>(out);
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

  const std::filesystem::path picturePath = directory / "kst_savepic1.webp";
  TPictureIO picture;
  picture.SetSize(32, 24);
  if (!picture.InitMemory(false)) return 1;
  for (int y = 0; y < 24; ++y) {
    uint8_t* row = picture.GetRow(y);
    for (int x = 0; x < 32; ++x) row = picture.WritePixel(row, uint8_t(x * 8), uint8_t(y * 10), 128, 255);
  }
  if (!picture.SaveToFile(picturePath.string(), true)) return 1;
  TMemoryBuffer thumbnail;
  {
    std::ifstream in(picturePath, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    thumbnail.AppendString(bytes);
  }
  std::filesystem::remove(picturePath);

  TMemoryBuffer oldState;
  const std::string xml =
      "<SaveGame version=\"120\"><Game GameSaveGameName=\"Old\"/><ActiveTexts tableId=\"24\"><ActiveText id=\"1\"/>"
      "</ActiveTexts></SaveGame>";
  oldState.AppendString(xml);
  // Nested 2,000 deep under a root whose name ends in a quote: more than
  // the fuzzer's stack, unless the parse holds the nesting.
  TMemoryBuffer deepState;
  deepState.AppendString("<SaveGame\" version=\"171\">");
  for (int i = 0; i < 2000; ++i) deepState.AppendString("<Game>");
  const TMemoryBuffer none;
  bool written = WriteSeed(directory / "bookmark", writer.GetBuffer(), none) &&
                 WriteSeed(directory / "menu", writer.GetBuffer(), thumbnail) &&
                 WriteSeed(directory / "old-xml", oldState, none) &&
                 WriteSeed(directory / "old-xml-chunked", oldState, none, kEntryChunked) &&
                 WriteSeed(directory / "xml-deep-quoted-root", deepState, none, kEntryChunked);
  int seeds = 5;
  for (const int version : kOlderVersions) {
    TMemoryBuffer older;
    written = written && BuildOlderSavegameState(game, version, older) &&
              WriteSeed(directory / ("bookmark-" + std::to_string(version)), older, none);
    ++seeds;
  }
  // What choosing the dialog's line leaves in the running game
  // (dialogChoice.cpp): the copy of the line's action that the game made
  // under the game object, the line named for the load to make it again
  // from, and the copy running.
  {
    using namespace xmlname;
    game.BeginPlay();
    TObjectHandle root = game.GetGameObject();
    TObjectList lines;
    game.GetTableObjects(eDialogParts, &lines, false);
    const TObjectHandle line = lines.empty() ? TObjectHandle() : lines.front();
    const TObjectHandle copy = game.CopyObject(line.GetLink(DialogPartAction), root, GameDialogAction);
    written = written && !copy.IsNull() && root.AddLink(GameCurrentDialogAction, line, true) &&
              !game.CreateActiveObject(eActiveActions, copy).IsNull();
    TXMLStringWriter inTheLine;
    written = written && game.SaveToWriter(inTheLine) &&
              WriteSeed(directory / "dialog-line", inTheLine.GetBuffer(), none);
    ++seeds;
  }
  if (!written) return 1;
  std::printf("Wrote %d seeds to %s\n", seeds, directory.c_str());
  return 0;
}
