// Loading of game projects and savegames, with the upgrade of older
// versions to the current format.
#include <system_error>

#include "baselib/logRepeatLimit.h"
#include "baselib/logText.h"
#include "baselib/outOfMemory.h"
#include "baselib/progressevent.h"
#include "datastruct/savegameLinkFixUps.h"
#include "datastruct/typegrp.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"

namespace {

void Progress(TProgressEventHandler* handler, const char* text) {
  if (handler) handler->ProcessEvent(LoadSaveProgressEvent(text, LoadSaveProgressEvent::kNoTable, true));
}

// The obsolete values are freed while the schemas still describe them;
// after the rebuild nothing knows their layout and they would leak.
void ReturnToCurrentSchemas(TKestrovaneGame& project, int storedVersion) {
  if (storedVersion == kGameFormatVersion) return;
  project.FreeObsoleteValues();
  project.BuildSchemas(kGameFormatVersion);
}

}  // namespace

bool TKestrovaneGame::LoadGame(const std::filesystem::path& file, const std::string& password, int mode,
                               bool checkFile, TSignalSlot* receiver, TProgressEventHandler* handler) {
  return RefuseLoadOutOfMemory(
      file, [&] { return LoadGameStream(file, password, mode, checkFile, receiver, handler); },
      // A project cut short is let go whole, with the schemas of its version.
      [this] {
        Clear();
        BuildSchemas(kGameFormatVersion);
      });
}

bool TKestrovaneGame::LoadGameStream(const std::filesystem::path& file, const std::string& password, int mode,
                               bool checkFile, TSignalSlot* receiver, TProgressEventHandler* handler) {
  if (checkFile) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return false;
    const std::filesystem::path directory = std::filesystem::absolute(file, error).parent_path();
    if (!error) std::filesystem::current_path(directory, error);
  }
  Progress(handler, "ProgressLoad");
  // Whatever the game file holds, its load says each kind of fault a few
  // times, then how often more (the readers hold their walks to limits of
  // their own, which nest inside).
  const std::string named = LoggableText(file.string());
  TLogRepeatLimit repeats(named);
  TLogRepeatScope repeatScope(repeats);
  int storedVersion = kGameFormatVersion;
  if (!Load(file, password, false, mode, &storedVersion, receiver, handler)) {
    // A reader that gave up after building the schemas of an older version
    // would leave them so for every project of the process.
    ReturnToCurrentSchemas(*this, storedVersion);
    return false;
  }
  // The readers write what the file holds; the game plays what it loads,
  // so its links in savegame state keep to the rules that the setters and
  // the savegame load keep, once the project is whole: one parent per
  // object, and its own parent links taken for the whole session.
  if (mode != 0) {
    KeepOneParentPerObject(*this, named);
    DropLinksOutsideSavegameRules(*this);
    NoteProjectParentLinks(*this);
  }
  if (!FinishGameLoad(storedVersion, mode == 2, handler)) return false;
  // What the game makes from now on is no game file's: no savegame names it.
  if (mode != 0) BeginPlay();
  return true;
}

bool TKestrovaneGame::FinishGameLoad(int storedVersion, bool skipChecks, TProgressEventHandler* handler) {
  // The readers give the game object its after-read defaults before its
  // element fields are read, and the full load after a pre-load reads the
  // settings again without them; applied here, they hold for the whole
  // game object whatever road the load took.
  if (TKestrovaneObject* game = GetGameObjectPtr()) GetGameTypeGroup()->RunCheckCallback(game);
  Progress(handler, "ProgressUpdateVersion");
  const bool updated = UpdateVersion(storedVersion, skipChecks);
  Progress(handler, "ProgressLoadFinalizing");
  ReturnToCurrentSchemas(*this, storedVersion);
  SetModified(false);
  return updated;
}

bool TKestrovaneGame::LoadSavegame(const std::filesystem::path& file, const std::string& password) {
  // The state's version steps (UpdateSavegameVersion) run inside the load,
  // which leaves the current schemas on every way out.
  return Load(file, password, true, 2, nullptr, nullptr, nullptr);
}

bool TKestrovaneGame::LoadSavegame(const TCheckedSavegameState& state) { return LoadSavegameState(state, nullptr); }
