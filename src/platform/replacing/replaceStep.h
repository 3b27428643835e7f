// The step at which a replacing write failed, as its caller names it in a
// message.
#pragma once

namespace platform {

// kAccessList reads the old file's access ACL or gives it to the new one,
// kOwnerAndMode gives the new file the old one's owner, group and
// permission, kBackup keeps the file replaced where that must be done
// before the rename.
enum class TReplaceStep {
  kResolve,
  kAccessList,
  kCreate,
  kWrite,
  kOwnerAndMode,
  kClose,
  kBackup,
  kRename,
  kSyncDirectory
};

}  // namespace platform
