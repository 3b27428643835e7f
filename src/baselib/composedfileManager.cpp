// Process-wide containers and name resolution.
#include "baselib/composedfileManager.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <system_error>
#include <vector>

#include "baselib/composedfile.h"
#include "baselib/file.h"
#include "baselib/log.h"
#include "baselib/memfile.h"
#include "baselib/scramblekey.h"
#include "baselib/standardpaths.h"
#include "platform/exclusivefile.h"

namespace {

using TContainerArray = std::vector<std::unique_ptr<TComposedFile>>;

// All process-wide container state lives here. The main, further and savegame containers are held
// by value, and the scene, character and interface containers are owned through unique_ptr arrays
// indexed by container number.
struct TManagerState {
  TComposedFile main;
  // Set from the game file's magic by OpenMainContainer. While it is false, OpenSideContainers
  // opens nothing.
  bool packed = false;
  TComposedFile further;
  TComposedFile savegame;
  TContainerArray scenes, characters, interfaces;
  // Path of the movie base, with its extension replaced per movie number by GetMovieContainerPath;
  // empty until OpenSideContainers sees a positive movie count.
  std::filesystem::path movieBase;
  // Every path made by MakeTempFilePath, so that DeleteTempFiles can remove them;
  // ToggleMovieScrambleTmp drops a movie copy's path from here when it removes that copy.
  std::vector<std::string> temporaryFiles;
  // Private movie copies by the original movie file.
  std::map<std::string, std::filesystem::path> movieCopies;
};

// The state is a function-local static, built on first use, so every static method shares the one
// instance.
TManagerState& State() {
  static TManagerState state;
  return state;
}

// Only the three numbered kinds have arrays; any other kind gives nullptr, which
// GetSideContainerCount turns into 0.
TContainerArray* ArrayOfKind(int kind) {
  switch (kind) {
    case kKindScene: return &State().scenes;
    case kKindCharacter: return &State().characters;
    case kKindInterface: return &State().interfaces;
    default: return nullptr;
  }
}

// Entry names and plain paths both use forward slashes from here on, e.g. "data\\bg.png" becomes
// "data/bg.png".
std::string Normalised(const std::string& name) {
  std::string result = name;
  std::replace(result.begin(), result.end(), '\\', '/');
  return result;
}

// An empty or absolute path is returned unchanged. A relative one is joined to the main
// container's directory, e.g. "scenes.dat" beside "/games/a/game.kes" becomes
// "/games/a/scenes.dat"; before any main container has a path, it stays relative.
std::filesystem::path BesideGameFile(const std::filesystem::path& path) {
  if (path.empty() || path.is_absolute()) return path;
  const auto& main = State().main.GetPath();
  return main.empty() ? path : main.parent_path() / path;
}

// Entry names carry the container number in three digits, so numbers above
// 999 can never be asked for; a larger count from the game file opens no more.
constexpr int kContainerNumberLimit = 1000;

// A layout of 2 or more means numbered containers 000 up to the count the
// game gives, and no further: a stray file beside the game never takes the
// place of an entry the game does not have.
void OpenNumbered(TContainerArray& array, int kind, int count, const std::filesystem::path& base,
                  const std::string& password) {
  // Containers from an earlier opening are dropped before the new layout is opened, so a count of
  // 0 or less leaves the array empty.
  array.clear();
  if (count <= 0) return;
  const std::filesystem::path path = BesideGameFile(base);
  // A count of 1 gives one unnumbered container, opened with number -1; FindContainer serves it
  // for entry names without a number.
  if (count == 1) {
    array.push_back(std::make_unique<TComposedFile>());
    array.back()->Reset(-1, kind, true);
    array.back()->Open(path, password, -1);
    return;
  }
  // Numbers run from 0 to count - 1 and stop at 999. A count of 3 opens 000, 001 and 002; a count
  // of 1500 opens only 000 to 999.
  for (int number = 0; number < std::min(count, kContainerNumberLimit); ++number) {
    array.push_back(std::make_unique<TComposedFile>());
    array.back()->Open(path, password, number);
  }
}

// Loads a file from disk whole into memory. False, with the reason logged, when it cannot be
// opened, is too long, or reads short.
bool ReadPlainFile(TMemoryFile& memory, const std::string& path) {
  TFile file;
  if (!file.OpenRead(path)) {
    LOG_ERR("Could not open file '%s'", path.c_str());
    return false;
  }
  const int64_t length = file.GetLength();
  // Reserve takes an int32_t, so a file over INT32_MAX bytes is refused before the cast could
  // wrap.
  if (length > INT32_MAX || !memory.Reserve(static_cast<int32_t>(length))) {
    LOG_ERR("Memory for memory file '%s' with length %d could not be reserved", path.c_str(),
            static_cast<int>(std::min<int64_t>(length, INT32_MAX)));
    return false;
  }
  const int64_t total = file.Read(memory.Data(), length);
  // A short read frees the buffer, so the caller never sees a partly filled file.
  if (total < length) {
    LOG_ERR("Could not read file '%s': %lld of %lld bytes arrived", path.c_str(), static_cast<long long>(total),
            static_cast<long long>(length));
    memory.Free();
    return false;
  }
  return true;
}

}  // namespace

bool TComposedFileManager::OpenMainContainer(const std::filesystem::path& path, const std::string& password) {
  // The magic is checked before the container is opened; the packed flag stands even if Open then
  // fails.
  State().packed = IsComposedFile(path);
  State().main.Reset(-1, kKindMain, true);
  return State().main.Open(path, password, -1);
}

bool TComposedFileManager::IsComposedFile(const std::filesystem::path& path) {
  TFile file;
  // Only the first 4 bytes are read, so a file shorter than the magic is not a composed file.
  if (!file.OpenReadSection(path, std::string(), 0, 4)) return false;
  uint8_t magic[4];
  return file.Read(magic, 4) == 4 && std::equal(magic, magic + 4, TComposedFile::kMagic);
}

bool IsPackedGameFile() { return State().packed; }

TComposedFile& TComposedFileManager::GetMainContainer() { return State().main; }

// The extension is lowered before comparing, so "GAME.KES" and "game.Exe" both count.
bool TComposedFileManager::IsContainerGameFile(const std::filesystem::path& gameFile) {
  std::string extension = FileExtension(gameFile.string());
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == "kes" || extension == "exe";
}

std::string TComposedFileManager::MakeProjectEntryName(const std::filesystem::path& gameFile, int entryCount) {
  const std::string name = gameFile.string();
  // The project stream is the last entry, so its index is entryCount - 1, e.g. 4 for 5 entries; a
  // count of 0 or less gives index 0.
  return ReplaceExtension(name, MakeEntryExtension(FileExtension(name), kKindMain, -1, std::max(entryCount - 1, 0)));
}

void TComposedFileManager::OpenSideContainers(const std::string& password, int furtherCount,
                                              const std::filesystem::path& furtherPath, int sceneCount,
                                              const std::filesystem::path& scenePath, int characterCount,
                                              const std::filesystem::path& characterPath, int interfaceCount,
                                              const std::filesystem::path& interfacePath, int movieCount,
                                              const std::filesystem::path& moviePath) {
  auto& state = State();
  // Side containers exist only for a packed game file; for a folder layout, names resolve to plain
  // files.
  if (!state.packed) return;
  if (furtherCount > 0) {
    state.further.Reset(-1, kKindFurther, true);
    state.further.Open(BesideGameFile(furtherPath), password, -1);
  }
  OpenNumbered(state.scenes, kKindScene, sceneCount, scenePath, password);
  OpenNumbered(state.characters, kKindCharacter, characterCount, characterPath, password);
  OpenNumbered(state.interfaces, kKindInterface, interfaceCount, interfacePath, password);
  // A movie count of 0 or less leaves any earlier movie base in place.
  if (movieCount > 0) state.movieBase = BesideGameFile(moviePath);
}

void TComposedFileManager::CloseSideContainers() {
  State().scenes.clear();
  State().characters.clear();
  State().interfaces.clear();
}

int TComposedFileManager::GetSideContainerCount(int kind) {
  const TContainerArray* array = ArrayOfKind(kind);
  return array ? static_cast<int>(array->size()) : 0;
}

bool TComposedFileManager::OpenSavegameContainer(const std::filesystem::path& path, const std::string& password) {
  State().savegame.Reset(-1, kKindSavegame, true);
  return State().savegame.Open(path, password, -1);
}

// Normalises first, so names with backslashes parse the same as with slashes.
bool TComposedFileManager::ParseEntryName(const std::string& name, TParsedEntryName& parsed) {
  return ::ParseEntryName(Normalised(name), parsed);
}

// Maps a parsed name to the container that holds it. Main, savegame and further always resolve,
// even when not opened.
const TComposedFile* TComposedFileManager::FindContainer(const TParsedEntryName& parsed) {
  auto& state = State();
  switch (parsed.kind) {
    case kKindMain: return &state.main;
    case kKindSavegame: return &state.savegame;
    case kKindFurther: return &state.further;
    case kKindScene:
    case kKindCharacter:
    case kKindInterface: {
      const TContainerArray& array = *ArrayOfKind(parsed.kind);
      const int count = static_cast<int>(array.size());
      // A numbered name resolves only within the opened range: with 3 scene containers, number 2
      // finds the third and number 3 gives nullptr.
      if (parsed.number >= 0 && parsed.number < count) return array[parsed.number].get();
      // An unnumbered name (-1) matches only the single-container layout; with 2 or more
      // containers it finds nothing.
      if (parsed.number == -1 && count == 1) return array[0].get();
      return nullptr;
    }
    default: return nullptr;  // movies are files of their own
  }
}

bool TComposedFileManager::GetMemoryFile(TMemoryFile& memory, const std::string& name) {
  // The target is emptied first, so on any failure the caller is left without stale bytes.
  memory.Free();
  const std::string normalised = Normalised(name);
  TParsedEntryName parsed;
  // A name that does not parse as an entry name is read from disk as a plain path.
  if (!::ParseEntryName(normalised, parsed)) return ReadPlainFile(memory, normalised);
  const TComposedFile* container = FindContainer(parsed);
  if (!container) {
    LOG_ERR("Could not find container for file '%s'", normalised.c_str());
    return false;
  }
  return container->GetMemoryFile(memory, normalised, parsed.index);
}

bool TComposedFileManager::OpenFileOrEntry(TFile& file, const std::string& name) {
  const std::string normalised = Normalised(name);
  TParsedEntryName parsed;
  if (::ParseEntryName(normalised, parsed)) {
    const TComposedFile* container = FindContainer(parsed);
    // An entry name whose container is not open fails without falling back to the disk.
    return container && container->OpenEntry(file, normalised, parsed.index);
  }
  // A plain file has no encoding: nothing of an entry window opened earlier
  // with the same file may make a reader undo one.
  file.SetFlags(0);
  file.SetEntryExtra(0);
  file.SetPassword(std::string());
  file.SetEntryName(normalised);
  return file.OpenRead(normalised);
}

bool TComposedFileManager::ExtractEntryToTempFile(const std::string& entryName, const std::string& temporaryName,
                                                  std::filesystem::path& outPath) {
  TParsedEntryName parsed;
  // Goes through the class's ParseEntryName, so the name is normalised here too.
  if (!ParseEntryName(entryName, parsed)) return false;
  const TComposedFile* container = FindContainer(parsed);
  return container &&
         container->ExtractEntry(parsed.index, outPath, FileStem(temporaryName), FileExtension(temporaryName));
}

bool TComposedFileManager::GetMovieContainerPath(const std::string& entryName, std::filesystem::path& outPath) {
  TParsedEntryName parsed;
  // Only movie entry names with a number of 0 or more have a movie file.
  if (!ParseEntryName(entryName, parsed) || parsed.kind != kKindMovie || parsed.number < 0) return false;
  // Empty when side containers were not opened for a packed game file or listed no movies.
  if (State().movieBase.empty()) return false;
  outPath = ReplaceExtension(State().movieBase.string(), KindExtension(kKindMovie, parsed.number));
  return true;
}

bool TComposedFileManager::ToggleMovieScramble(const std::string& entryName, std::filesystem::path& outPath,
                                               const std::string& password) {
  std::filesystem::path original;
  if (!GetMovieContainerPath(entryName, original)) return false;
  auto& copies = State().movieCopies;
  // Copies are keyed by the original movie path, so each movie is copied once and later calls
  // toggle that same copy.
  auto known = copies.find(original.string());
  if (known == copies.end()) {
    std::filesystem::path copy;
    const std::string name = original.filename().string();
    // Makes an empty private temp file named after the movie, which copy_file then overwrites.
    if (!MakeTempFilePath(copy, FileStem(name), FileExtension(name))) return false;
    std::error_code error;
    std::filesystem::copy_file(original, copy, std::filesystem::copy_options::overwrite_existing, error);
    if (error) {
      LOG_ERR("Could not copy movie file '%s': %s", original.c_str(), error.message().c_str());
      // The empty temp file is removed again after a failed copy; the copy is not recorded in the
      // map.
      std::filesystem::remove(copy, error);
      return false;
    }
    known = copies.emplace(original.string(), copy).first;
  }
  // Each call toggles the copy's head scramble, so two calls in a row give back the bytes the copy
  // started with.
  if (!ScrambleFileHead(known->second, password)) return false;
  outPath = known->second;
  return true;
}

bool TComposedFileManager::ToggleMovieScrambleTmp(const std::string& entryName, const std::string& password) {
  std::filesystem::path original;
  if (!GetMovieContainerPath(entryName, original)) return false;
  auto& copies = State().movieCopies;
  auto known = copies.find(original.string());
  // False when no copy was made for this movie.
  if (known == copies.end()) return false;
  std::error_code error;
  std::filesystem::remove(known->second, error);
  auto& temporary = State().temporaryFiles;
  // The copy's path leaves the temp list too, so DeleteTempFiles will not try to remove it again.
  temporary.erase(std::remove(temporary.begin(), temporary.end(), known->second.string()), temporary.end());
  copies.erase(known);
  return true;
}

void TComposedFileManager::CloseAll() {
  auto& state = State();
  CloseSideContainers();
  // Assigning fresh objects drops the open containers. Temp files and movie copies are left for
  // DeleteTempFiles.
  state.main = TComposedFile();
  state.further = TComposedFile();
  state.savegame = TComposedFile();
  state.packed = false;
  state.movieBase.clear();
}

// Reads up to kHeadScrambleLength bytes, applies the key, and writes the same count back at offset
// 0. An empty file gives false and is not written.
bool ScrambleFileHead(const std::filesystem::path& path, const std::string& password) {
  std::FILE* stream = std::fopen(path.c_str(), "r+b");
  if (!stream) return false;
  uint8_t head[kHeadScrambleLength];
  const size_t got = std::fread(head, 1, sizeof head, stream);
  // Only the bytes actually read are scrambled and written, so a file shorter than the head is
  // toggled in full without growing.
  bool ok = got > 0 && !std::ferror(stream);
  if (ok) {
    TScrambleKey(password).Apply(head, got);
    ok = std::fseek(stream, 0, SEEK_SET) == 0 && std::fwrite(head, 1, got, stream) == got &&
         std::fflush(stream) == 0;
  }
  std::fclose(stream);
  return ok;
}

// The file is created exclusively with mode 0600 in the private temp directory, so an existing
// file of the same name is never reused.
bool MakeTempFilePath(std::filesystem::path& out, const std::string& name, const std::string& extension) {
  std::filesystem::path created;
  const std::string directory = TStandardPaths().GetTempDir();
  if (directory.empty()) {
    LOG_ERR("Could not create a temporary file for '%s': no private temporary directory", name.c_str());
    return false;
  }
  // Names come from game data: each becomes one plain file-name part.
  std::string stem = MakeSafePathComponent(name);
  // A name that makes no usable path part still gets the stem "temp".
  if (stem.empty()) stem = "temp";
  const std::string safeExtension = MakeSafePathComponent(extension);
  // The dot is added only for a non-empty extension, so an extensionless name gets no trailing
  // dot.
  std::FILE* stream = platform::CreateExclusiveFile(directory, stem, safeExtension.empty() ? "" : "." + safeExtension,
                                                    0600, created);
  if (!stream) {
    LOG_ERR("Could not create a temporary file for '%s'", name.c_str());
    return false;
  }
  // Only the path is needed; the empty file stays on disk and is recorded for cleanup.
  std::fclose(stream);
  State().temporaryFiles.push_back(created.string());
  out = created;
  return true;
}

// Removal errors are ignored, and the lists are cleared either way, so a file that could not be
// removed is no longer tracked.
void DeleteTempFiles() {
  auto& state = State();
  std::error_code error;
  for (const auto& path : state.temporaryFiles) std::filesystem::remove(path, error);
  state.temporaryFiles.clear();
  state.movieCopies.clear();
}
