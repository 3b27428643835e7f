// One entry of a container and the vocabulary around it: entry flags, the
// container kinds with their letters and extensions, and entry names, the
// "%s#%c#%03d#%05d#" extension by which every subsystem names a resource
// inside a container.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

class TMemoryBuffer;

// Entry flags as stored in the directory.
enum TEntryFlag : uint32_t {
  kEntryZlib = 0x01,            // whole source as one zlib stream
  kEntryScrambled = 0x02,       // stored bytes scrambled with the container password
  kEntryHeadScrambled = 0x04,   // first kHeadScrambleLength bytes scrambled (plain storage only)
  kEntryPictureHeader = 0x08,   // bytes 16..23 scrambled with the entry's base name
  kEntryChunked = 0x10,         // chunked zlib stream
};

// Bytes covered by the head scramble of plain entries and movie files.
constexpr uint32_t kHeadScrambleLength = 300;
// The picture-header scramble covers a PNG's width and height.
constexpr uint32_t kPictureHeaderOffset = 16;
constexpr uint32_t kPictureHeaderLength = 8;
// Raw pieces of a chunked entry, and the largest stored chunk a reader takes:
// what zlib may make of a full piece that does not compress (compressBound).
constexpr uint32_t kChunkPiece = 0x200000;
constexpr uint32_t kMaxStoredChunk = kChunkPiece + (kChunkPiece >> 12) + (kChunkPiece >> 14) + (kChunkPiece >> 25) + 13;
constexpr uint32_t kChunkEndMarker = 0xFFEEFFEE;
constexpr uint32_t kChunkHeaderLength = 8;
// Entry indices have five digits.
constexpr uint32_t kMaxEntries = 99999;

struct TComposedEntry {
  std::filesystem::path name;               // source file of an entry being written
  const TMemoryBuffer* buffer = nullptr;    // source bytes of an entry added from memory
  uint64_t offset = 0;                      // data-area offset while writing, file offset after reading
  uint32_t storedLength = 0;
  uint32_t sourceLength = 0;
  uint32_t flags = 0;
  // Read from a directory record that runs past the end of the file: the
  // entry keeps its index but cannot be read.
  bool outsideFile = false;
};

// Container kinds.
enum TContainerKind : int {
  kKindMain = 0,
  kKindScene = 1,
  kKindCharacter = 2,
  kKindMovie = 3,
  kKindSavegame = 4,
  kKindInterface = 5,
  kKindFurther = 6,
};

// The letter that marks entry names of a kind ('k' for unknown kinds).
char KindLetter(int kind);
// The kind of a letter, or -1.
int KindOfLetter(char letter);
// The file extension of a kind; the numbered form ("ks%03d") when number is
// 0 or more. Empty for savegames and unknown kinds.
std::string KindExtension(int kind, int number);

// "%s#%c#%03d#%05d#": old extension, kind letter, container number, index.
std::string MakeEntryExtension(const std::string& extension, int kind, int number, int index);

struct TParsedEntryName {
  int index = -1;
  int number = -1;
  int kind = -1;
};

// Splits the extension of an entry name; false for plain paths.
bool ParseEntryName(const std::string& name, TParsedEntryName& parsed);

// Path helpers in the sense of the entry names: the extension is what follows
// the last '.' of the file name; replacing it keeps directory and base name.
std::string FileExtension(const std::string& path);
std::string FileStem(const std::string& path);
std::string ReplaceExtension(const std::string& path, const std::string& extension);
// The file of container `number` of a numbered set: the base path's
// extension followed by the number in three digits ("scenes.ks" -> "scenes.ks007").
std::string NumberedContainerPath(const std::string& basePath, int number);
