// The process-wide set of open containers and the one place where a file
// name becomes bytes: entry names ("bg.png#k#-01#00012#") are served from the
// container that holds them, plain paths from the disk. It also opens the
// game file and its side containers, keeps the current savegame container,
// hands out private temporary files and resolves movie files.
#pragma once

#include <filesystem>
#include <string>

#include "baselib/composedentry.h"

class TComposedFile;
class TFile;
class TMemoryFile;

class TComposedFileManager {
 public:
  TComposedFileManager() = delete;

  // The game file and its project entry.
  static bool OpenMainContainer(const std::filesystem::path& path, const std::string& password);
  static bool IsComposedFile(const std::filesystem::path& path);
  static TComposedFile& GetMainContainer();
  // A game file is a container when its extension is "kes" or "exe" (any case).
  static bool IsContainerGameFile(const std::filesystem::path& gameFile);
  // The project stream is the main container's last entry: the game file's
  // name with the extension "%s#k#-01#%05d#".
  static std::string MakeProjectEntryName(const std::filesystem::path& gameFile, int entryCount);

  // Side containers, by the game object's layout counts and base paths.
  // Relative base paths are taken beside the game file.
  static void OpenSideContainers(const std::string& password, int furtherCount,
                                 const std::filesystem::path& furtherPath, int sceneCount,
                                 const std::filesystem::path& scenePath, int characterCount,
                                 const std::filesystem::path& characterPath, int interfaceCount,
                                 const std::filesystem::path& interfacePath, int movieCount,
                                 const std::filesystem::path& moviePath);
  static void CloseSideContainers();
  static int GetSideContainerCount(int kind);
  static bool OpenSavegameContainer(const std::filesystem::path& path, const std::string& password);

  static bool ParseEntryName(const std::string& name, TParsedEntryName& parsed);
  static const TComposedFile* FindContainer(const TParsedEntryName& parsed);

  // The whole file: an entry's original bytes or a plain file's contents.
  static bool GetMemoryFile(TMemoryFile& file, const std::string& name);
  // A read window over an entry (flags and password set), or the plain file.
  static bool OpenFileOrEntry(TFile& file, const std::string& name);
  static bool ExtractEntryToTempFile(const std::string& entryName, const std::string& temporaryName,
                                     std::filesystem::path& outPath);

  // Movies are files of their own: the numbered movie container of an entry
  // name of kind 3.
  static bool GetMovieContainerPath(const std::string& entryName, std::filesystem::path& outPath);
  // Gives a private copy of the movie file with its head scramble toggled;
  // the game's own file is never written. Toggling again toggles the copy.
  static bool ToggleMovieScramble(const std::string& entryName, std::filesystem::path& outPath,
                                  const std::string& password);
  // Ends the use of the private copy (the original never changed).
  static bool ToggleMovieScrambleTmp(const std::string& entryName, const std::string& password);

  // Drops every container and forgets the movie base path (shutdown, tests).
  static void CloseAll();
};

bool IsPackedGameFile();
// Scrambles the first bytes of a file in place; applying it twice restores it.
bool ScrambleFileHead(const std::filesystem::path& path, const std::string& password);
// Creates a new, empty private temporary file named after name and extension
// and lists it for DeleteTempFiles; false when none can be created.
bool MakeTempFilePath(std::filesystem::path& out, const std::string& name, const std::string& extension);
void DeleteTempFiles();
