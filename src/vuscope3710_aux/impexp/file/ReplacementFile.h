// Replaces a file in one step by a complete new one: the content goes to a
// temporary file in the same folder that nobody else can open while it is
// written, takes the old file's owner, mode, access ACL and user attributes,
// reaches the disk and is then renamed over the old file, once the name is
// found to name still the file whose looks it took (or, for a new file,
// nothing). A process that dies on the way leaves the old file as it was
// and, at most, a temporary file that the next replacement in that folder by
// the same user removes.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace impexp {

// An extended attribute that the new file takes over: name and value bytes.
struct CarriedAttribute {
    std::string name;
    std::string value;
};

// What the new file takes from the file it replaces; a new file (replaces
// false) keeps the mode 0666 less the umask (or the folder's default ACL)
// that the kernel gives it.
struct ReplacedFileLooks {
    bool replaces = false;
    // The file replaced, which the name must still name at the rename.
    dev_t device = 0;
    ino_t inode = 0;
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    // The old file's access ACL and user.* attributes. Without an access ACL
    // among them the new file has none either, whatever the folder's default.
    std::vector<CarriedAttribute> attributes;
};

// Thrown by replaceFile and carriedAttributes: reason is a sentence that tells
// the user why (empty where the system's error says enough), error the
// number of the failing system call (0: none).
struct ReplacementFailure {
    std::string reason;
    int error = 0;
};

// The extended attributes that a replacement carries over of the file open as
// descriptor, or (descriptor -1) of the file path leads to, links followed
// (such as the file's name under /proc/thread-self/fd): its access ACL and its
// user.* attributes. One that cannot be read throws ReplacementFailure
// naming it.
std::vector<CarriedAttribute> carriedAttributes(int descriptor, const std::string& path = {});

// Writes data as the new content of name in folder (an open directory, O_PATH
// suffices). Temporary files that crashed writers of this process's user
// (effective user) left in folder are removed first; those of other users
// stay. The temporary file is unnamed where the filesystem and /proc allow;
// else it has a short name of its own (so that every name the filesystem
// accepts can be replaced), created 0600 when it replaces a file, and is held
// locked (flock) by the writer while it exists: a later writer removes such a
// file only once it can take that lock. Just before the rename, name must
// still name the file looks describes (looks.replaces), or nothing (the new
// file is then renamed without replacing whatever came meanwhile, or, on a
// filesystem with neither that rename nor hard links, renamed just after the
// name is found free once more); else the replacement is refused. Throws ReplacementFailure, having removed the
// temporary file; name is then untouched.
void replaceFile(int folder, const std::string& name, const ReplacedFileLooks& looks,
                 const void* data, size_t length);

// Seams for tests that stop a writer at a point of its work, make a system
// call of it fail, or make it use named temporary files only.
enum class ReplacementStage { written, synced, linked };
// The system calls of a replacement that a test can make fail.
// (attributes: setting the new file's attributes, attributesRead: listing
// and reading the old file's; rename: the whole rename onto the target;
// renameNoReplace and link: the rename that replaces nothing and the hard
// links, which some filesystems lack.)
enum class ReplacementCall {
    write,
    attributes,
    mode,
    owner,
    sync,
    rename,
    renameNoReplace,
    link,
    attributesRead
};
namespace replacementtesting {
void setStageHook(void (*hook)(ReplacementStage));
// hook answers the error number the call fails with, or 0 to make the call.
void setFailureHook(int (*hook)(ReplacementCall));
void setUnnamedFilesTried(bool tried);
// Whether name has the form of this writer's temporary files.
bool isTemporaryName(const std::string& name);
}  // namespace replacementtesting

}  // namespace impexp
