// TKestrovaneGame: the project registry of a game. It registers the game's
// XML names and its 36 tables, builds their schemas for a format version,
// creates a new game with its defaults, loads project files and savegames
// and brings them up to the current format version.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "datastruct/kestrovane.h"

class TCheckedSavegameState;
class TSignalSlot;
class TProgressEventHandler;

class TKestrovaneGame : public TKestrovane {
 public:
  TKestrovaneGame();
  ~TKestrovaneGame() override;

  bool BuildSchemas(int requestedVersion) override;
  bool ValidateBeforeSave(bool interactive) override;
  const TSavegameLinkRules& GetSavegameLinkRules() const override;
  std::unique_ptr<TKestrovane> CreateEmptyProject() const override;

  // Registers the XML names 1..779, once per process.
  static void InitXMLNames();

  // Replaces the content by an empty game with its defaults.
  bool CreateNewGame();
  // Loads a project file or game-file entry and upgrades it to the current
  // format. With checkFile, a missing file or a directory answers false
  // silently and the file's directory becomes the working directory. A load
  // that runs out of memory is refused (logged), its project let go.
  bool LoadGame(const std::filesystem::path& file, const std::string& password, int mode, bool checkFile,
                TSignalSlot* receiver, TProgressEventHandler* handler);
  // What follows the reading of a project in every load: the game object's
  // after-read defaults, the upgrade from the stored version, the schemas
  // of the current version and a clear modified flag. Tools that read a
  // project themselves call it too.
  bool FinishGameLoad(int storedVersion, bool skipChecks, TProgressEventHandler* handler);
  // Loads savegame state into this project and upgrades it: the state
  // read and checked, judged against this project, loaded.
  bool LoadSavegame(const std::filesystem::path& file, const std::string& password);
  // The same for a state read and checked before (checkedSavegameState.h).
  bool LoadSavegame(const TCheckedSavegameState& state);
  // Applies the savegame state steps for a state older than the current
  // format; always true.
  bool UpdateSavegameVersion(int storedVersion) override;
  // The project upgrade after a load of an older project.
  bool UpdateVersion(int storedVersion, bool skipChecks);

  // The objects of a table; for Texts in reading order (scenes, items,
  // comment sets, characters, game actions, buttons, interfaces).
  void CollectTexts(int tableId, TObjectList& out, bool sortByOrder) const;

  // Object trees through the desktop clipboard as clipboard project text:
  // a copy of the listed objects with their trees, and a paste of such
  // text under the parent's links field with fresh ids.
  bool CopyObjectsToClipboard(const TObjectList& objects);
  bool PasteObjectsFromClipboard(const TObjectHandle& parent, int fieldId, TObjectList& pasted);

 private:
  void BuildSchemasFor(int requestedVersion);
  // LoadGame's work, inside the border where a load that runs out of
  // memory is refused.
  bool LoadGameStream(const std::filesystem::path& file, const std::string& password, int mode, bool checkFile,
                      TSignalSlot* receiver, TProgressEventHandler* handler);
};
