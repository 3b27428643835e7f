// Files this process is writing that an end at once must not leave behind.
// A process that ends with _exit while a thread writes a replacing file (the
// third request to end the run, the end-of-run guard) leaves that thread's
// temporary where it is; the next replacement of the same target would
// remove it, but that may never come. So a writer notes its temporary from
// just before it creates it for as long as it writes it, and the end
// removes what is noted.
//
// Invariant: the end removes only files that this process created and that
// still hold their name; a name is noted only while no one else can take
// it, so the file of another writer who took a freed name is never removed;
// and while its name is being freed the end waits, so that a file whose
// rename fails is still removed. (A removal by its writer that fails as it
// gives the file up leaves it, as a crash does, to the next replacement's
// cleanup: the note cannot outlive the directory's descriptor.)
// A child of a fork, however it was forked, copies the table and the
// handler that runs the end: its end leaves the files that its parent noted,
// since the parent may have freed their names since.
// Once the end has taken a file, its writer never touches the name again:
// it holds until the end's _exit, as a writer that would note a file once
// the end has begun does.
#pragma once

#include <string>
#include <utility>

namespace platform {

// One noted file, forgotten again when this goes away. A file of a name
// longer than a name may be, or one noted while many others are, is not
// noted: the next replacement of its target removes it instead. Its name
// being freed still makes an end wait.
class TUnfinishedFile {
 public:
  TUnfinishedFile() = default;
  ~TUnfinishedFile() { Forget(); }
  TUnfinishedFile(const TUnfinishedFile&) = delete;
  TUnfinishedFile& operator=(const TUnfinishedFile&) = delete;

  // Call right before creating the file `name` in the open directory
  // `directory` (which stays open until Forget: the removal reaches the file
  // through it), then Created or Forget at once. In between, an end waits
  // for this thread, and no signal handler runs on it. When the process is
  // already ending, this waits for the end.
  void Reserve(int directory, const std::string& name);
  // The file was created, and its name cannot go free without this
  // process (it holds the lock that a cleaner needs): an end removes it
  // from now on.
  void Created();
  // The file was not created, or its name went free. When the end has
  // taken the file already, this never returns: the name may be another
  // writer's by now.
  void Forget();
  // Call right before the rename or the removal that frees a noted file's
  // name, then Forget once it went free or Created where it still holds
  // the file: in between, an end waits for this thread, as it waits for a
  // creation, so that it neither misses the file nor removes a name that
  // another writer took once it went free.
  void Freeing();
  // The file changed hands between two writers on this thread: each note
  // goes on with the other's file, in whatever state it is.
  void Swap(TUnfinishedFile& other) {
    std::swap(slot_, other.slot_);
    std::swap(signalsHeld_, other.signalsHeld_);
    std::swap(freeingWithoutASlot_, other.freeingWithoutASlot_);
  }

 private:
  void HoldSignals();
  void RestoreSignals();
  void StopFreeingWithoutASlot();

  int slot_ = -1;
  bool signalsHeld_ = false;
  // Counted among the notes without a slot whose names are being freed.
  bool freeingWithoutASlot_ = false;
};

// Removes every file that this process noted and has not forgotten, once
// per process: the last step before _exit. It waits, up to a bound, while
// the name of a note is being freed, with a slot or without, and whenever it
// finds a slot being freed, however late its writer began. A second caller
// waits for the first, up to a bound (a removal stuck on a dead file system
// must not keep the process alive). Safe in a signal handler.
void RemoveUnfinishedFiles();

}  // namespace platform
