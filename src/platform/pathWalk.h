// A name followed to the directory that holds its last component, one
// component at a time in user space, as the kernel's own walk follows it for
// open(2) with O_CREAT: each component looked up without following from a
// descriptor of the directory before it, a link's text walked in its place
// (an absolute one from "/"), ".." taken from the directory reached (so
// after a link it leads to the parent of where the link led, not back
// along the text), at most 40 links in all, and a link as the last
// component followed too; a link of procfs, whose text only describes what
// it leads to, is followed by the kernel itself. The kernel's protection of
// links in shared directories is applied to every link on the way, whatever
// the machine's setting (the kernel applies it only when
// fs.protected_symlinks is set), and in sticky directories that their group
// may write too; an owner that the user namespace cannot name, which shows
// here as the overflow id, counts as nobody's (userNamespaceIds.h).
#pragma once

#include <sys/stat.h>

#include <string>

namespace platform {

// Whether this process may follow the link, or replace or remove the
// regular file, `file` in the directory `parent`, by the rules of the
// kernel's protected links and protected regular files
// (fs.protected_symlinks=1, fs.protected_regular=2): in a shared directory
// (sticky, and writable by the world or by its group), only what belongs
// to the caller or to the directory's owner. Another user's link
// there would send the caller's write to any file the caller may write;
// another user's file would take the caller's bytes and, with its owner
// kept, give them to that user. The kernel judges by the file-system uid,
// which is the effective one here; an owner that the user namespace cannot
// name is nobody's (userNamespaceIds.h). 0 or EACCES.
int MayUseInSharedDirectory(const struct stat& file, const struct stat& parent);

// Whether the kernel's rule for sticky directories lets this process
// rename over (or remove) `file` in the directory `parent`: in a sticky
// directory, only the file's owner, the directory's owner, or a caller
// with CAP_FOWNER over a file whose owner and group its user namespace
// maps. 0 or EPERM, the kernel's answer.
int MayRenameOverInStickyDirectory(const struct stat& file, const struct stat& parent);

// Whether the file that `fd` holds (an O_PATH descriptor will do) is on a
// procfs: its links are the kernel's to follow, and its files name what a
// process holds.
bool IsOnProcFileSystem(int fd);

// Where a name leads.
struct TWalkedPath {
  // The directory that holds the last component (O_DIRECTORY,
  // close-on-exec), open for reading where the caller may read it, else an
  // O_PATH descriptor; the caller's to close.
  int directory = -1;
  // Whether `directory` is open for reading: a directory that the caller
  // may write and search but not read (0300) takes new files, but can be
  // neither listed nor synced.
  bool directoryReadable = true;
  // That directory as a path without links but procfs's, as it was
  // reached: "" for the working directory, else ending in "/"; for
  // messages, and for a caller that names a file there while nothing on
  // the way moves.
  std::string directoryPath;
  // The last component: a file that is no link, or a free name that a new
  // file takes there.
  std::string finalName;
  // After a failure: the name was refused by the rules above (a link
  // another user planted, more links than the kernel follows, a name that
  // can only be a directory), not by the kernel's answer to a lookup on the
  // way, which tells that the directory cannot be reached.
  bool refused = false;
};

// Follows `target` as open(2) with O_CREAT would under protected links.
// Answers 0 with `walked`, or the errno: EACCES for a link that another
// user planted in a shared directory, ELOOP past 40 links, EISDIR for a
// name that ends in "/", "." or "..", EOPNOTSUPP for one that ends in a
// link of procfs (an open file's, say: it has no name to replace), and
// what the kernel answers for a component on the way (ENOENT, ENOTDIR,
// EACCES).
int WalkPath(const std::string& target, TWalkedPath& walked);

}  // namespace platform
