// What a configuration file's path names, looked at once. The folder of the
// path's last component is opened (a folder link in the path is followed as
// the kernel follows it); a symbolic link as the last component is followed
// by hand, each hop's folder opened relative to the folder of the link, as
// the kernel's guard of links in shared folders follows it whatever the
// system's setting; and what the last hop names is opened without being
// opened for reading or writing (O_PATH). A link of the kernel's process
// folders (/proc/self/fd/N, which /dev/stdin and /dev/stdout lead to) is a
// file the process has open, which may have no name: it is opened itself, as
// the kernel follows it, and its text is only compared with it. Where the
// text names that very file, that name is the path from there on; otherwise
// (a removed file, one made without a name, a pipe) the file is reached
// through the link alone (throughLink). Every later look at the file and
// every change in its folder goes through the descriptors held here, never
// through the path again.
#pragma once

#include <sys/stat.h>

#include <string>

#include <boost/noncopyable.hpp>

namespace impexp {

class ExaminedPath : private boost::noncopyable {
  public:
    enum class Outcome {
        found,        // file() names what the last hop names
        missing,      // the last hop's folder holds no such name
        unusable,     // a folder, link or name that cannot be looked at (error())
        refusedLink,  // another user's link in a shared sticky folder
        // The name was opened, but its status answered ENOENT or ESTALE
        // (error()): a filesystem that answers for a file by its name (FUSE)
        // so answers for a file that another was renamed over meanwhile.
        foundThenGone,
    };

    explicit ExaminedPath(const std::string& path);
    // What name (one component) names in the open folder, a link not
    // followed (found: a link as such); folder stays the caller's.
    ExaminedPath(int folder, const std::string& name);
    ~ExaminedPath();

    Outcome outcome() const { return outcome_; }
    // The error number of the look that made the path unusable (ELOOP for too
    // many links).
    int error() const { return error_; }
    // The folder of the last hop (an O_PATH directory descriptor; -1 when the
    // path is unusable or the link refused) and the name in it.
    int folder() const { return folder_; }
    const std::string& name() const { return name_; }
    // What the name names (found: an O_PATH descriptor that follows no link)
    // and its status; -1 otherwise.
    int file() const { return file_; }
    const struct stat& info() const { return info_; }
    // Found through a link of the process folders, and no name leads to the
    // file there (it has none, or the link's text names no file or another
    // one): folder() and name() are the link's, and the file is read and
    // written through file() alone (see reopen), never made or replaced
    // under a name.
    bool throughLink() const { return throughLink_; }

    // What a reopen by name (where /proc is missing) keeps: only the file
    // examined, or whatever regular file the name names by then.
    enum class ByName { examinedFileOnly, anyRegularFile };

    // Opens the examined file anew with flags (O_RDONLY or O_WRONLY), only
    // when it was found to be a regular file: through /proc/thread-self/fd,
    // so that it is the file examined whatever its name names by now. Where
    // /proc is missing, by its name in its folder, following no link and
    // without waiting (a FIFO or device swapped in meanwhile is opened, and
    // refused), and kept as kept says. -1 with errno set (EBADF: nothing
    // found; EINVAL: not a regular file; ESTALE: the name names another file
    // by now, or nothing). A filesystem that answers for a file by its name
    // (FUSE) may answer ENOENT or ESTALE through /proc as well, once another
    // file was renamed over the name.
    int reopen(int flags, ByName kept) const;
    // The name of the examined file under /proc/thread-self/fd (the calling
    // thread's own descriptors), for the calls that take a path (extended
    // attributes); empty where /proc is missing or names another file there.
    std::string procPath() const;

    enum class WriteAccess { granted, refused, gone };
    // Whether this process may write the examined file (found only): granted;
    // refused, errno set (a read-only mount answers EROFS, whatever the
    // file's mode); or gone, the file found no more (see foundThenGone). The
    // file's descriptor is checked, and where the kernel checks no
    // descriptor's access (EINVAL, ENOENT, ENOSYS: that ENOENT is no sign of
    // a file gone), its name under /proc: ESTALE from either check, or ENOENT
    // from /proc, is gone. Where no name under /proc leads to the file (/proc
    // missing, or the file gone), gone when its name in its folder names
    // another file or nothing, else refused with the descriptor check's
    // answer.
    WriteAccess writeAccess() const;

  private:
    void follow(const std::string& path);
    // Looks at what the link name_ of the process folders in folder_ leads
    // to as the kernel follows it, and sets the outcome (found, or unusable
    // where it leads nowhere); text is the link's text, compared only.
    void lookThroughProcessLink(const std::string& text);
    // Looks at name_ in folder_ and sets the outcome (found, missing,
    // unusable, foundThenGone), except for a link: then answers true, the
    // outcome still open.
    bool lookAtName();
    // Whether name_ in folder_ names the examined file still.
    bool namesExaminedFile() const;
    void closeUnused();

    Outcome outcome_ = Outcome::unusable;
    int error_ = 0;
    int folder_ = -1;
    std::string name_;
    int file_ = -1;
    struct stat info_ {};
    bool throughLink_ = false;
};

// A seam for tests that change what a path names while it is looked at.
namespace examinedpathtesting {
enum class Stage {
    folderOpened,    // a hop's folder is open, its name not yet looked at
    reopening,       // the file is examined, and about to be opened anew
    accessChecking,  // the write access is about to be checked (descriptor)
    // Seen by the failure hook only:
    nameOpened,            // the look opened the name, its status is next
    accessCheckingByProc,  // the write access checked through /proc
};
void setStageHook(void (*hook)(Stage));
// hook answers the error number that the call after stage fails with (at
// folderOpened the look's opening of the name, at reopening the reopen, at
// nameOpened the status of the name opened, at the access stages the check
// through the descriptor or /proc), or 0 to make the call.
void setFailureHook(int (*hook)(Stage));
}  // namespace examinedpathtesting

}  // namespace impexp
