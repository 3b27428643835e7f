// A file's access ACL (the extended attribute "system.posix_acl_access") as
// a replacement carries it from the old file to the new one. A file without
// that attribute is governed by its mode alone, which reads here as the
// three entries owner, group and other; so one rule narrows both kinds.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class TAccessList {
 public:
  // The list that the permission bits of `mode` stand for.
  static TAccessList FromMode(mode_t mode);
  // Reads the attribute's bytes as the kernel writes them; false when they
  // are not such a list.
  bool Parse(const std::string& bytes);
  // The attribute's bytes for this list.
  std::string Bytes() const;
  // The permission bits of the mode that the kernel shows for this list:
  // the mask stands in the group's place where there is one.
  mode_t ModeBits() const;

  // Invariant: after this, nobody but the file's new owner may do anything
  // with the file that the list denied them before, whichever classes the
  // change of owner or group moves them into. Only the owning user's and
  // the owning group's entries name someone else after such a change; named
  // entries keep naming the same users and groups.
  void NarrowForNewOwnerAndGroup(bool ownerChanged, bool groupChanged);
  // This list with nothing for anyone but the owner: the mask (the owning
  // group's entry where there is none) and the others' entry empty, every
  // other entry as it is. A file given this list and then the list itself
  // grants no one but its owner more than the list does at any moment, also
  // where the kernel shows the new mode before the new list or the other
  // way round: under this list's empty mask no entry grants anything.
  TAccessList PrivateToOwner() const;

 private:
  struct TEntry {
    uint16_t tag;
    uint16_t permission;
    uint32_t id;
  };
  // The first entry with `tag`, or null.
  TEntry* Find(uint16_t tag);
  const TEntry* Find(uint16_t tag) const;

  std::vector<TEntry> entries_;
};

// Reads the access ACL of the file that `fd` holds (an O_PATH descriptor
// will do), so that it comes from the file whose status was read through
// the same descriptor, whatever its name holds by now. Answers 0 with
// `found` false when the file has none or its file system keeps none (its
// mode is all there is), else the errno.
int ReadAccessList(int fd, TAccessList& list, bool& found);
// Gives the open file `fd` the access ACL `list`; 0 or the errno.
int WriteAccessList(int fd, const TAccessList& list);
// Removes the access ACL of the open file `fd`, so that its mode is all
// there is; 0 (also when it had none) or the errno.
int RemoveAccessList(int fd);

}  // namespace platform
