// Group names as the system's group file ("/etc/group") gives them, read
// with plain file calls: the name service (getgrgid_r and the like) may load
// its modules and takes C library locks that a fork does not renew, and a
// refusal that names a group is made inside locks where the driver may call
// neither.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace vuslid {

// Copies the name of the group gid into out (size bytes, at least 1, cut to
// fit): false, with out empty, when the file names no such group or cannot be
// read. Lines of another source ("+", "-") and comments ("#") name none.
bool groupNameFromFile(gid_t gid, char* out, size_t size) noexcept;

// Reads path instead of the system's group file (null restores it; the text
// must outlive its use).
void setGroupFileForTesting(const char* path) noexcept;

}  // namespace vuslid
