// The backup of the file that a replacing write replaces: "NAME.bak" beside
// it, in the directory that the write opened, of the very file that the
// write judged.
//
// Invariant: the backup is made under the guards of the target's own name.
// It is a hard link of the file judged, made from the directory's
// descriptor, never through a link, never over a file that stands at its
// name, never when the replacement was refused. It is made first at a
// temporary name of the rule (noted for an end, and locked against
// cleaners of abandoned temporaries), before the new file is renamed over
// the target, and takes the backup's name only once the replacement took
// place, where a target would be taken (free; a regular file, in a shared
// directory the caller's or the directory owner's): so a save that fails,
// or a rename that the kernel refuses, leaves the earlier backup as it was
// and makes none. In a shared directory another user's file at the
// backup's name stays, and the backup is then not made while the
// replacement goes on.
#pragma once

#include <string>

#include "platform/descriptor.h"
#include "platform/unfinishedFiles.h"

namespace platform {

struct TOldFile;

class TReplacementBackup {
 public:
  TReplacementBackup() = default;
  TReplacementBackup(const TReplacementBackup&) = delete;
  TReplacementBackup& operator=(const TReplacementBackup&) = delete;
  ~TReplacementBackup() { Drop(); }

  // The backup's name for the target's name `finalName`.
  static std::string NameFor(const std::string& finalName);

  // The write's directory (borrowed, open until Drop) and its target's name
  // there.
  void Begin(int directory, const std::string& finalName);
  // Links `old`, the file judged, to a temporary name of the rule, before
  // the rename. 0 or why not (ENAMETOOLONG where the backup's name cannot
  // be, EACCES for a file the caller may not read, EWOULDBLOCK for one that
  // another process holds locked); no link where the name no longer holds
  // `old`.
  int Prepare(const TOldFile& old);
  bool Prepared() const { return !temporaryName_.empty(); }
  // The replacement took place: moves the temporary to the backup's name;
  // 0 or why not.
  int Place(const TOldFile& old);
  // Removes the temporary where it did not take the backup's name, and lets
  // the old file's lock go.
  void Drop();

 private:
  // Frees the temporary name by `free` (a rename or a removal, 0 or its
  // errno), an end waiting meanwhile (TUnfinishedFile::Freeing).
  template <typename TFree>
  int FreeTemporary(TFree free);

  int directory_ = -1;
  std::string finalName_;
  std::string temporaryName_;
  // Keeps the temporary from cleaners of abandoned ones until it is placed.
  TDescriptor lock_;
  TUnfinishedFile note_;
};

}  // namespace platform
