// Owners that this process cannot tell apart. Inside a user namespace every
// user and group that the namespace does not map shows as one overflow id
// (/proc/sys/kernel/overflowuid and overflowgid, usually 65534): a file of
// any stranger, the owner of /tmp and the real nobody may all read as the
// same id. Such an id names no one in particular, so it is equal to no one
// and is never given to a file.
#pragma once

#include <sys/types.h>

namespace platform {

// Whether `uid`, as this process sees it in a file's status, may stand for
// a user that its user namespace does not map: it is the overflow id, and
// the namespace leaves some user unmapped (where the overflow id is mapped
// too, its own owner and the unmapped ones read alike). Never true outside
// a user namespace, which maps every id.
bool IsUnknownUser(uid_t uid);
// The same for a group.
bool IsUnknownGroup(gid_t gid);

}  // namespace platform
