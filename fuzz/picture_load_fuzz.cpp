// The whole road of a picture from a game container into picture memory:
// arbitrary bytes become an entry (in one of the entry encodings) of a
// container on disk, which a picture then loads through the container
// manager and decodes with the codec its extension names.
// Input: byte 0 chooses the extension (low 3 bits) and the transparency kind
// (bits 3-4), byte 1 the entry encoding, byte 2 the colour key; the rest is
// the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "baselib/composedentry.h"
#include "baselib/composedfile.h"
#include "baselib/composedfileManager.h"
#include "baselib/membuf.h"
#include "graphicslib/picture.h"
#include "../tests/testsupport/scratch_dir.h"
#include "picture_fuzz_support.h"

namespace {
constexpr const char* kExtensions[] = {"png", "webp", "jpg", "gif", "pcx", "PNG", "Gif", "txt"};
constexpr uint32_t kEncodings[] = {0, kEntryPictureHeader, kEntryZlib, kEntryScrambled, kEntryChunked,
                                   kEntryHeadScrambled, kEntryScrambled | kEntryPictureHeader};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TScratchDir scratch;  // the container's private directory, removed at exit
  FuzzDecodeBlock();  // also quiets the log before the first record
  if (size < 3) return 0;
  const std::string extension = kExtensions[data[0] & 7];
  const int kind = ((data[0] >> 3) & 3) - 1;
  const uint32_t encoding = kEncodings[data[1] % (sizeof kEncodings / sizeof kEncodings[0])];
  const int colorKey = data[2] * 0x010101;

  TMemoryBuffer bytes;
  bytes.Append(data + 3, static_cast<uint32_t>(size - 3));
  TComposedFile writer;
  writer.Reset(-1, kKindMain, true);
  std::string entryName;
  if (!writer.AddBuffer(bytes, "picture." + extension, entryName, encoding)) return 0;
  const std::filesystem::path container = scratch.Path() / "game.kes";
  if (!writer.WriteToDisk(container, "FuzzPassword") ||
      !TComposedFileManager::OpenMainContainer(container, "FuzzPassword"))
    return 0;

  TSprite sprite;
  sprite.SetPath(TUtf8String(entryName));
  sprite.SetTransparency(kind, colorKey);
  TPictureIO header(sprite, false);
  header.EnsureSize();
  TPictureIO picture(sprite, true);
  picture.SetMemoryBlock(&FuzzDecodeBlock());
  if (picture.Load(entryName, TPictureIO::eLoadDecodeOnly)) picture.BuildHitMask(colorKey, picture.GetTransparency());
  TComposedFileManager::CloseAll();
  return 0;
}
