// Replaces a file in one step by a complete new one: the content goes to a
// temporary file in the same folder that nobody else can open while it is
// written, takes the old file's owner and mode, reaches the disk and is then
// renamed over the old file. A process that dies on the way leaves the old
// file as it was and, at most, a temporary file that the next replacement in
// that folder removes.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace impexp {

// What the new file takes from the file it replaces; a new file (replaces
// false) keeps the mode 0666 less the umask that the kernel gives it.
struct ReplacedFileLooks {
    bool replaces = false;
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
};

// Thrown by replaceFile: reason is a sentence that tells the user why, or
// null where the system's own error says enough.
struct ReplacementFailure {
    const char* reason = nullptr;
};

// Writes data as the new content of name in folder (an open directory, O_PATH
// suffices). Temporary files that crashed writers left in folder are removed
// first. The temporary file is unnamed where the filesystem and /proc allow;
// else it has a short name of its own (so that every name the filesystem
// accepts can be replaced), created 0600 when it replaces a file, and is held
// locked (flock) by the writer while it exists: a later writer removes such a
// file only once it can take that lock. Throws ReplacementFailure, having
// removed the temporary file; name is then untouched.
void replaceFile(int folder, const std::string& name, const ReplacedFileLooks& looks,
                 const void* data, size_t length);

// Seams for tests that stop a writer at a point of its work or make it use
// named temporary files only.
enum class ReplacementStage { written, synced, linked };
namespace replacementtesting {
void setStageHook(void (*hook)(ReplacementStage));
void setUnnamedFilesTried(bool tried);
// Whether name has the form of this writer's temporary files.
bool isTemporaryName(const std::string& name);
}  // namespace replacementtesting

}  // namespace impexp
