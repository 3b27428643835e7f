// The file replaced while it waits at a temporary name of the rule for the
// backup's name (replacementBackup.h), or to be removed where no backup is
// wanted: the file itself, which an exchange of names put at the new file's
// temporary name, or the link or the copy that the backup made of it before
// the rename.
//
// Invariant: while it waits it is noted for an end (unfinishedFiles.h) and,
// where the caller may read it, locked against cleaners of abandoned
// temporaries; its name is removed or moved only while it holds the file
// that waits there: a file that no lock kept from cleaners may have left it,
// and another save's temporary taken the name, which stays its maker's.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <string>

#include "platform/descriptor.h"
#include "platform/replacing/temporaryNames.h"
#include "platform/unfinishedFiles.h"

namespace platform {

struct TOldFile;

class TReplacedFile {
 public:
  TReplacedFile() = default;
  TReplacedFile(const TReplacedFile&) = delete;
  TReplacedFile& operator=(const TReplacedFile&) = delete;
  ~TReplacedFile() { Drop(); }

  // The write's directory (borrowed, open until Drop or LetGo).
  void Begin(int directory);

  // Hold: keeps cleaners from `old` from now on with a shared lock of its
  // open for reading, before it is linked or exchanged: 0, or the errno of
  // a file left unheld: EWOULDBLOCK where another process's exclusive lock
  // keeps that lock out (it may let it go at any moment: nothing then keeps
  // cleaners from the file), EMFILE where no descriptor is left for the
  // lock, ENOMEM where the kernel has no room for it, ENOLCK or the like
  // where the file system keeps no locks (KeepsNoLocks), or why `old` has
  // no open for reading where a cleaner's open may succeed (no descriptor
  // was left for it, say). None for a file the caller may not read, which
  // a cleaner of the caller's cannot open to lock either, nor for one under
  // another process's lease while it holds it.
  int Hold(const TOldFile& old);
  // Makes the file that waits with `make` (which answers as
  // MakeAtANameOfTheRule's) at a free name of the rule for `finalName`,
  // noted for an end: `file` itself, held already, or a file of it.
  int Make(const std::string& finalName, const struct stat& file,
           const std::function<int(const std::string& candidate)>& make);
  // Creates an empty file of `mode` at a free name of the rule for
  // `finalName`, noted as `onceMade` says and locked
  // (CreateLockedTemporary, with what the save found of the file system's
  // `locks`): its descriptor, open for reading and writing until Drop or
  // LetGo, or -1 with errno.
  int CreateLocked(const std::string& finalName, mode_t mode, TLocksThere locks,
                   TOnceMade onceMade = TOnceMade::kNoted);
  // Each takes the other's file, with its name, lock and note, in whatever
  // state they are.
  void Swap(TReplacedFile& other);

  // Adopt: the exchange took place, and `temporaryName`, whose note `note`
  // is being freed (TUnfinishedFile::Freeing), holds the file replaced,
  // `file` (held already). Both are taken over.
  void Adopt(std::string& temporaryName, TUnfinishedFile& note, const struct stat& file);

  bool Waits() const { return !name_.empty(); }
  const std::string& Name() const { return name_; }
  // The file that waits, as it was when it began to wait.
  const struct stat& File() const { return file_; }
  // 0 while its name holds the file that waits, ENOENT where it holds none
  // or another, else the errno.
  int HoldsIt() const;

  // Right before the new file begins to take the target's name: an end
  // waits from now until LetGo or Drop.
  void HoldTheEnd() { note_.Freeing(); }
  // What its name holds is not this save's: neither it nor an end touches
  // that name again.
  void LetTheNameGo();
  // It stays where it is (placed, or left at its temporary name), neither
  // noted nor locked any more; answers the name where it still waited
  // there.
  std::string LetGo();
  // Drop: removes it from its name, only while the name holds it, and lets
  // its lock go. A removal that fails leaves it, as a crash does, to the
  // next replacement's cleanup.
  void Drop();

 private:
  // The end's wait across the exchange rests on this: `note` names the
  // temporary's name and is being freed, so an end that comes waits on it.
  // It goes on, still being freed and with the signals that it holds, as
  // the note of the file replaced that the exchange put at that name, and
  // the end waits on until the file is placed or dropped.
  void TakeOverTheNoteBeingFreed(TUnfinishedFile& note) { note_.Swap(note); }

  int directory_ = -1;
  std::string name_;
  struct stat file_ {};
  // Keeps cleaners of abandoned temporaries from it until it is placed.
  TDescriptor lock_;
  TUnfinishedFile note_;
};

}  // namespace platform
