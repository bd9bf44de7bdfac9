// The driver's folder of state shared by its processes,
// "<sharedstatedir>/vu-davuv", and its subfolders (lock files, shared
// memories, liveness locks), opened once and worked in through their
// descriptors: a link in place of a subfolder or a file is never followed, and
// nothing but a regular file is opened, never blocking.
//
// Where an administrator made the state folder group-writable (with a group
// and the setgid bit), the users of that group share it: what the driver makes
// in it is readable and writable by that group, and the folder's group (with
// or without the setgid bit), whatever the umask. The state folder itself may
// be a link that root or this program's user made in a folder nobody else
// may write. A folder or
// file that the caller cannot use, or that users outside its group may write,
// is refused with 0xBFFA40C0 naming it, its owner and mode and what to change.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include "support/status/Status.h"
#include "support/vuhtl/String.h"

namespace vuslid {

class StateFolder {
  public:
    StateFolder() = default;
    StateFolder(const StateFolder&) = delete;
    StateFolder& operator=(const StateFolder&) = delete;
    ~StateFolder() { close(); }

    // Opens "<sharedstatedir>/vu-davuv/<subfolder>", made (with the state
    // folder) when missing unless mustExist. A missing one with mustExist
    // gives false with status clean; a state folder that is not a folder,
    // cannot be made, or is a link that must not be followed, and what may
    // not be used, give 0xBFFA40C0 naming it; other failures -52008 with the
    // path and errno.
    bool open(const char* subfolder, vuerr::Status& status, bool mustExist = false);
    void close() noexcept;

    bool isOpen() const noexcept { return fd_ >= 0; }
    int fd() const noexcept { return fd_; }
    const vuhtl::String& path() const noexcept { return path_; }
    // Whether the state folder is shared by a group.
    bool shared() const noexcept { return shared_; }

    // What openFile found besides a usable file (kLinked: a file with
    // another hard link).
    enum class Outcome { kOpened, kMissing, kNotRegular, kLinked, kRefused, kFailed };

    // Opens the regular file name (flags: O_RDONLY, O_WRONLY or O_RDWR, with
    // O_CREAT and O_TRUNC as wanted) without following a link and without
    // blocking, and confirms on the descriptor that it is a regular file with
    // no other name (truncating it only then). A file made here gets mode
    // groupMode and the state folder's group where that folder is shared, its
    // owner bits alone otherwise. A file whose last name is being removed
    // meanwhile (still found under it, with no link left) is missing, and
    // made anew with O_CREAT. The descriptor, or -1 with the outcome (errno
    // set for kFailed); info receives the file's status.
    //
    // Beside other processes that make and remove the name (each ending
    // holder removes its files once), an open with O_CREAT looks again only
    // after such a change between its look and its open, and opens (or makes)
    // the file unless the name changed kNameChangesBorne times while it ran:
    // then it gives kFailed with EAGAIN rather than race a process that keeps
    // making and removing the name for ever. However slowly the open runs,
    // it never gives kMissing, kLinked or kRefused for a name that was only
    // made and removed meanwhile.
    static constexpr int kNameChangesBorne = 100;
    int openFile(const char* name, int flags, mode_t groupMode, Outcome& outcome,
                 struct stat& info) const noexcept;
    // The same, raising 0xBFFA40C0 for a file that is not regular, has
    // another name, or cannot or must not be used; a missing file (without O_CREAT) gives -1
    // with *missing set when missing is given, 0xBFFA40C0 otherwise. Other
    // failures leave errno for the caller's report.
    int openFile(const char* name, int flags, mode_t groupMode, vuerr::Status& status,
                 bool* missing = nullptr) const;

    // "<folder>/<name>" for reports.
    vuhtl::String filePath(const char* name, vuerr::Status& status) const;
    // Removes name when it is still the file fd has open.
    void removeFile(const char* name, int fd) const noexcept;

  private:
    int fd_ = -1;
    vuhtl::String path_;
    bool shared_ = false;
    gid_t group_ = 0;  // the state folder's
};

// Removes name from the folder at folderPath (a path StateFolder::path()
// gave, its last component not followed when a link) when it is still the
// file fd has open.
void removeStateFileAt(const char* folderPath, const char* name, int fd) noexcept;
// As above, for the file of that device and inode (as an open showed it).
void removeStateFileAt(const char* folderPath, const char* name, dev_t device,
                       ino_t inode) noexcept;

// The path "<sharedstatedir>/vu-davuv/<subdirectory>", not created.
void stateDirectoryPath(const char* subdirectory, vuhtl::String& out, vuerr::Status& status);

// The group of the state folder where it is shared by one (group-writable),
// false otherwise.
bool sharedStateGroup(gid_t& group) noexcept;

// Raises 0xBFFA40C0 for path: what is wrong with it (problem) and what to
// change (advice), with its owner and mode from info when given.
void refuseStatePath(vuerr::Status& status, const char* path, const struct stat* info,
                     const char* problem, const char* advice) noexcept;

// Raises 0xBFFA40C0 for path, a file of the state folder that info shows is
// not a regular file, naming its kind.
void refuseNotRegular(vuerr::Status& status, const char* path, const struct stat& info) noexcept;

// Raises -52008 for path with the system's reason error (its errno).
void raiseStateFault(vuerr::Status& status, const char* path, int error) noexcept;

// Replaces <sharedstatedir> for tests (null restores the standard path); the
// text must outlive its use.
void setSharedStateDirForTesting(const char* directory) noexcept;

}  // namespace vuslid
