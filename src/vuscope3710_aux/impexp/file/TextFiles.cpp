#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "codes/AuxStatusCodes.h"
#include "impexp/file/TextFileReader.h"
#include "impexp/file/TextFileWriter.h"

namespace impexp {

namespace {

constexpr const char* kWriterSource = "impexp/file/TextFileWriter";
constexpr const char* kReaderSource = "impexp/file/TextFileReader";

// Looks at a path whose file vanishes between the look and its opening
// before an import gives up.
constexpr int kMostLooks = 8;

// Raises code with the path; reason, where given, is a sentence that says why
// and error the number of a failed system call, rendered as one elaboration
// before the path (the sentence first, then the system's own text); comment
// is a note that the translator passes over.
[[noreturn]] void raiseFileError(const vuerr::StatusCode& code, const char* source, uint32_t line,
                                 const std::string& path, const char* reason = nullptr,
                                 const char* comment = nullptr, int error = 0) {
    std::string why = reason != nullptr ? reason : "";
    if (error != 0) {
        char buffer[256] = "";
        if (!why.empty()) why += ' ';
        why += ::strerror_r(error, buffer, sizeof buffer);
    }
    vuerr::raise(code, source, line, [&](vuxlator::json1::OrderedDataWriter& writer) {
        if (comment != nullptr) writer.addComment(comment);
        if (!why.empty()) writer.addElaboration(why.c_str());
        writer.addUsageString(auxcodes::kUsageFilePath, path.c_str());
    });
}

[[noreturn]] void raiseWriteFailure(uint32_t line, const std::string& path,
                                    const ReplacementFailure& failure) {
    raiseFileError(auxcodes::kWritingFile, kWriterSource, line, path, failure.reason.c_str(),
                   nullptr, failure.error);
}

[[noreturn]] void refuseTarget(const std::string& path, const char* reason, int error = 0) {
    raiseFileError(auxcodes::kWritingFile, kWriterSource, 25, path, reason, nullptr, error);
}

const char* checked(const char* path) {
    checkFilePath(path);
    return path;
}

// Whether the process may act as the owner of any file (CAP_FOWNER in its
// effective set), as when it replaces another user's file in a sticky folder.
bool mayActAsAnyOwner() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    return (data[CAP_FOWNER / 32].effective & (1u << (CAP_FOWNER % 32))) != 0;
}

// Whether the examined file is the root of a mount (a file mounted over it).
bool isMountPoint(const ExaminedPath& examined) {
    struct statx info {};
    return ::statx(examined.file(), "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, 0,
                   &info) == 0 &&
           (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
           (info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
}

// The examined file's attributes that the new file takes: read through
// /proc/thread-self/fd, or where /proc is missing through the file opened
// anew (for reading, or for writing where the file is write-only), which
// must be the file examined.
std::vector<CarriedAttribute> readAttributes(const ExaminedPath& examined) {
    const std::string proc = examined.procPath();
    if (!proc.empty()) return carriedAttributes(-1, proc);
    constexpr auto kept = ExaminedPath::ByName::examinedFileOnly;
    int descriptor = examined.reopen(O_RDONLY, kept);
    if (descriptor < 0 && errno == EACCES) descriptor = examined.reopen(O_WRONLY, kept);
    if (descriptor < 0) throw ReplacementFailure{{}, errno};
    try {
        std::vector<CarriedAttribute> attributes = carriedAttributes(descriptor);
        ::close(descriptor);
        return attributes;
    } catch (...) {
        ::close(descriptor);
        throw;
    }
}

// The same, where a read or reopen that finds the file no more says so: the
// name names another file by now, or nothing (a filesystem that answers for a
// file by its name, FUSE, answers ENOENT or ESTALE even through /proc once
// another file was renamed over the name).
std::vector<CarriedAttribute> attributesOf(const ExaminedPath& examined) {
    try {
        return readAttributes(examined);
    } catch (const ReplacementFailure& failure) {
        if (failure.error == ENOENT || failure.error == ESTALE) {
            throw ReplacementFailure{auxcodes::kFileChangedMeanwhile, 0};
        }
        throw;
    }
}

// Writes data over the examined file through a descriptor of its own,
// opened for writing and truncated (the file reached through a link of the
// process folders, which no name leads to), and brings it to the disk.
// Throws ReplacementFailure with the failing call's error.
void writeThrough(const ExaminedPath& examined, const void* data, size_t length) {
    const int descriptor =
        examined.reopen(O_WRONLY | O_TRUNC, ExaminedPath::ByName::examinedFileOnly);
    if (descriptor < 0) throw ReplacementFailure{{}, errno};
    const auto* bytes = static_cast<const char*>(data);
    int error = 0;
    while (length > 0 && error == 0) {
        const ssize_t written = ::write(descriptor, bytes, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            error = written < 0 ? errno : ENOSPC;
            break;
        }
        bytes += written;
        length -= static_cast<size_t>(written);
    }
    // A file that cannot be synchronised (EINVAL) has nothing to bring to a disk.
    if (error == 0 && ::fsync(descriptor) != 0 && errno != EINVAL) error = errno;
    if (::close(descriptor) != 0 && error == 0 && errno != EINTR) error = errno;
    if (error != 0) throw ReplacementFailure{{}, error};
}

}  // namespace

void checkFilePath(const char* path) {
    if (path == nullptr) {
        vuerr::raise(auxcodes::kInvalidArgumentValue, kReaderSource, 15,
                     [](vuxlator::json1::OrderedDataWriter& writer) {
                         writer.addUsageString(auxcodes::kUsageParameterName, "filePath");
                     });
    }
}

TextFileWriter::TextFileWriter(const char* path) : path(checked(path)), examined(this->path) {
    // What the path names is looked at, never opened: opening a device runs
    // its driver, opening a FIFO releases a writer that waits for a reader.
    if (examined.outcome() == ExaminedPath::Outcome::refusedLink) {
        refuseTarget(this->path, auxcodes::kLinkOfAnotherUser);
    }
    // A filesystem that answers for a file by its name (FUSE) finds the file
    // no more once another was renamed over its name.
    if (examined.outcome() == ExaminedPath::Outcome::foundThenGone) {
        refuseTarget(this->path, auxcodes::kFileChangedMeanwhile);
    }
    if (examined.outcome() == ExaminedPath::Outcome::unusable) {
        refuseTarget(this->path, nullptr, examined.error());
    }
    const bool exists = examined.outcome() == ExaminedPath::Outcome::found;
    const struct stat& info = examined.info();
    if (exists && !S_ISREG(info.st_mode)) refuseTarget(this->path, auxcodes::kNotRegularFile);
    const auto access = exists ? examined.writeAccess() : ExaminedPath::WriteAccess::granted;
    if (access == ExaminedPath::WriteAccess::gone) {
        refuseTarget(this->path, auxcodes::kFileChangedMeanwhile);
    }
    if (access == ExaminedPath::WriteAccess::refused) {
        const int error = errno;
        refuseTarget(this->path, isMountPoint(examined) ? auxcodes::kMountPointNotReplaced : nullptr,
                     error);
    }
    // A file that no name leads to is written in place, through its link:
    // nothing is made in a folder.
    if (examined.throughLink()) return;
    // The new file is made in the target's folder and renamed over the
    // target: the folder must allow both.
    struct stat folderInfo {};
    if (::fstat(examined.folder(), &folderInfo) != 0) refuseTarget(this->path, nullptr, errno);
    if (::faccessat(examined.folder(), ".", W_OK | X_OK, AT_EACCESS) != 0) {
        // The sentence says what a plain refusal means; another reason (a
        // read-only mount) comes with it.
        refuseTarget(this->path, auxcodes::kFolderNotWritable, errno == EACCES ? 0 : errno);
    }
    if (exists) {
        const uid_t self = ::geteuid();
        if ((folderInfo.st_mode & S_ISVTX) != 0 && info.st_uid != self &&
            folderInfo.st_uid != self && !mayActAsAnyOwner()) {
            refuseTarget(this->path, auxcodes::kStickyFolderOfAnotherUser);
        }
        looks.replaces = true;
        looks.device = info.st_dev;
        looks.inode = info.st_ino;
        looks.mode = static_cast<mode_t>(info.st_mode & 07777);
        looks.owner = info.st_uid;
        looks.group = info.st_gid;
        try {
            looks.attributes = attributesOf(examined);
        } catch (const ReplacementFailure& failure) {
            raiseWriteFailure(25, this->path, failure);
        }
    }
}

void TextFileWriter::write(const void* data, size_t length) {
    try {
        if (examined.throughLink()) {
            writeThrough(examined, data, length);
            return;
        }
        replaceFile(examined.folder(), examined.name(), looks, data, length);
    } catch (const ReplacementFailure& failure) {
        raiseWriteFailure(44, path, failure);
    }
}

TextFileReader::TextFileReader(const char* path) : path(checked(path)) {
    // What the path names is looked at first, without being opened (opening
    // a device runs its driver, opening a FIFO releases a writer that waits
    // for a reader); only a regular file is then opened, the very file looked
    // at, whatever its name names by then (where /proc is missing: the
    // regular file the name names by then, as a new look would find it).
    // Where the look or the opening finds nothing, the path is looked at
    // again: a filesystem that answers for a file by its name (FUSE) cannot
    // open a file looked at once another was renamed over its name, and may
    // miss a name while it is renamed over.
    const char* reason = nullptr;
    int error = 0;
    bool found = false;
    for (int look = 1; stream == nullptr; ++look) {
        const ExaminedPath examined(this->path);
        if (examined.outcome() == ExaminedPath::Outcome::refusedLink) {
            raiseFileError(auxcodes::kReadingFile, kReaderSource, 20, this->path,
                           auxcodes::kLinkOfAnotherUser);
        }
        // Why a path is not read: the sentence that says so, or the system's
        // reason (a missing file, a folder that cannot be looked at, a file
        // this process may not read).
        reason = nullptr;
        error = examined.error();
        // A name opened whose file was gone by its status (FUSE, see
        // ExaminedPath) was found as well.
        if (examined.outcome() == ExaminedPath::Outcome::foundThenGone) found = true;
        if (examined.outcome() == ExaminedPath::Outcome::found) {
            found = true;
            // Only a regular file is opened (see reopen).
            const int descriptor = examined.reopen(O_RDONLY, ExaminedPath::ByName::anyRegularFile);
            if (descriptor < 0) {
                error = errno;
                // Not a regular file, as looked at or (without /proc) put in
                // its place meanwhile.
                if (error == EINVAL) reason = auxcodes::kNotRegularFileRead;
            } else if ((stream = ::fdopen(descriptor, "rb")) == nullptr) {
                error = errno;
                ::close(descriptor);
            }
        }
        if (error != ENOENT && error != ESTALE) break;
        if (look == kMostLooks) {
            // A file found once and then no more: removed, or something that
            // cannot be opened put in its place.
            if (found) reason = auxcodes::kFileChangedBeforeRead;
            break;
        }
    }
    if (reason != nullptr) error = 0;
    if (stream == nullptr) {
        raiseFileError(auxcodes::kReadingFile, kReaderSource, 20, this->path, reason, nullptr,
                       error);
    }
}

std::string TextFileReader::read() {
    const auto tooLarge = [this] {
        vuerr::raise(auxcodes::kReadingFile, kReaderSource, 38,
                     [&](vuxlator::json1::OrderedDataWriter& writer) {
                         writer.addElaboration(auxcodes::kFileTooLarge)
                             .addUsageUInt64(auxcodes::kUsageMaxValue, kMaximumSize)
                             .addUsageString(auxcodes::kUsageFilePath, path.c_str());
                     });
    };
    const auto failed = [this](int error) {
        raiseFileError(auxcodes::kReadingFile, kReaderSource, 46, path, nullptr,
                       "Failed to read file", error);
    };
    struct stat info {};
    if (::fstat(::fileno(stream), &info) != 0) failed(errno);
    if (info.st_size < 0 || static_cast<uint64_t>(info.st_size) > kMaximumSize) tooLarge();
    // Read to the end, not to the size seen: the file may change meanwhile.
    std::string text;
    text.reserve(static_cast<size_t>(info.st_size));
    char chunk[65536];
    size_t read = 0;
    errno = 0;
    while ((read = std::fread(chunk, 1, sizeof chunk, stream)) > 0) {
        if (text.size() + read > kMaximumSize) tooLarge();
        text.append(chunk, read);
    }
    if (std::ferror(stream) != 0) failed(errno);
    return text;
}

TextFileReader::~TextFileReader() {
    std::fclose(stream);
}

}  // namespace impexp
