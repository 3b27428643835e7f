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
  // Whether the list names users or groups: more than a mode can tell.
  bool Extended() const { return entries_.size() > 3; }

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
  // Invariant: after this, no one may do anything with the file that this
  // list or `other` denied them before (for a file of the same owner and
  // group). Where the two lists name the same entries, each entry keeps
  // what both grant; a user or a group that only one of them names gets
  // no more than the other list grants anyone it does not name.
  void NarrowTo(const TAccessList& other);

 private:
  struct TEntry {
    uint16_t tag;
    uint16_t permission;
    uint32_t id;
  };
  // The first entry with `tag`, or null.
  TEntry* Find(uint16_t tag);
  const TEntry* Find(uint16_t tag) const;
  // What the entry of `tag` and `id` grants, under the mask; for one that
  // the list does not have, what it grants whoever it does not name.
  uint16_t GrantedThrough(uint16_t tag, uint32_t id) const;
  // What the list grants at least to anyone it does not name, whichever
  // groups they are in.
  uint16_t LeastGranted() const;

  std::vector<TEntry> entries_;
};

// Reads the access ACL of the file open as `fd` (for reading or writing,
// not O_PATH), so that it comes from the file whose status was read through
// the same descriptor, whatever its name holds by now. Answers 0 with
// `found` false when the file has none or its file system keeps none (its
// mode is all there is), else the errno.
int ReadAccessList(int fd, TAccessList& list, bool& found);
// The same for the file that `path` leads to (a descriptor's link in
// /proc, say).
int ReadAccessListOfName(const std::string& path, TAccessList& list, bool& found);
// The same for the file that `name` holds in the open directory
// `directory`, without following a link (Linux 6.13 on: ENOSYS before);
// for a file that the caller may not open, whose list the kernel gives
// whoever may look it up.
int ReadAccessListAt(int directory, const std::string& name, TAccessList& list, bool& found);
// Gives the open file `fd` the access ACL `list`; 0 or the errno.
int WriteAccessList(int fd, const TAccessList& list);
// Removes the access ACL of the open file `fd`, so that its mode is all
// there is; 0 (also when it had none) or the errno.
int RemoveAccessList(int fd);

}  // namespace platform
