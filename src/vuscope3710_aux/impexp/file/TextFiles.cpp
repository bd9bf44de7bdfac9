#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <utility>

#include "codes/AuxStatusCodes.h"
#include "impexp/file/TextFileReader.h"
#include "impexp/file/TextFileWriter.h"

namespace impexp {

namespace {

constexpr const char* kWriterSource = "impexp/file/TextFileWriter";
constexpr const char* kReaderSource = "impexp/file/TextFileReader";
// Links followed before a path counts as a loop, as the kernel counts them.
constexpr int kMaximumLinks = 40;
// Flags of the opening of a file to import: should the path have become
// something else than the regular file examined, never waits for a FIFO's
// other end and never makes a terminal the process's controlling one.
constexpr int kOpenFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// Raises code with the path; reason, where given, is a sentence that says why
// and error the number of a failed system call, both rendered before the path
// (the call's reason as the system's own text); comment is a note that the
// translator passes over.
[[noreturn]] void raiseFileError(const vuerr::StatusCode& code, const char* source, uint32_t line,
                                 const std::string& path, const char* reason = nullptr,
                                 const char* comment = nullptr, int error = 0) {
    char buffer[256] = "";
    const char* systemText = error != 0 ? ::strerror_r(error, buffer, sizeof buffer) : nullptr;
    vuerr::raise(code, source, line, [&](vuxlator::json1::OrderedDataWriter& writer) {
        if (comment != nullptr) writer.addComment(comment);
        if (reason != nullptr && *reason != '\0') writer.addElaboration(reason);
        if (systemText != nullptr) writer.addElaboration(systemText);
        writer.addUsageString(auxcodes::kUsageFilePath, path.c_str());
    });
}

[[noreturn]] void raiseWriteFailure(uint32_t line, const std::string& path,
                                    const ReplacementFailure& failure) {
    raiseFileError(auxcodes::kWritingFile, kWriterSource, line, path, failure.reason.c_str(),
                   nullptr, failure.error);
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether the kernel's guard of links in shared folders lets this process
// follow link in folder: a link in a sticky folder that everyone may write
// to is followed only when it belongs to the follower (effective user) or to
// the folder's owner, so that no user makes another write where a link of
// theirs points.
bool mayFollow(const struct stat& folder, const struct stat& link) {
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

enum class Resolution { found, missing, unusable, refusedLink };

// The path with every symbolic link of its last component followed as the
// kernel follows it, whatever the system's setting of its guard (see
// mayFollow), and what the result is (info: found). A dangling link gives the
// missing file it names; a link that cannot be read, a loop or a path that
// cannot be examined is unusable.
Resolution followLinks(const std::string& path, std::string& resolved, struct stat& info) {
    resolved = path;
    for (int links = 0; links <= kMaximumLinks; ++links) {
        if (::lstat(resolved.c_str(), &info) != 0) {
            return errno == ENOENT ? Resolution::missing : Resolution::unusable;
        }
        if (!S_ISLNK(info.st_mode)) return Resolution::found;
        struct stat folder {};
        if (::stat(folderOf(resolved).c_str(), &folder) != 0) return Resolution::unusable;
        if (!mayFollow(folder, info)) return Resolution::refusedLink;
        std::string link(PATH_MAX, '\0');
        const ssize_t length = ::readlink(resolved.c_str(), link.data(), link.size());
        if (length <= 0 || static_cast<size_t>(length) >= link.size()) return Resolution::unusable;
        link.resize(static_cast<size_t>(length));
        resolved = link.front() == '/' ? link : folderOf(resolved) + "/" + link;
    }
    return Resolution::unusable;
}

// Whether the process may act as the owner of any file (CAP_FOWNER in its
// effective set), as when it replaces another user's file in a sticky folder.
bool mayActAsAnyOwner() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    return (data[CAP_FOWNER / 32].effective & (1u << (CAP_FOWNER % 32))) != 0;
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

TextFileWriter::TextFileWriter(const char* path) {
    checkFilePath(path);
    this->path = path;
    // What the path names is examined, never opened: opening a device runs
    // its driver, opening a FIFO releases a writer that waits for a reader.
    struct stat info {};
    const Resolution resolution = followLinks(this->path, target, info);
    if (resolution == Resolution::refusedLink) {
        raiseFileError(auxcodes::kWritingFile, kWriterSource, 25, this->path,
                       auxcodes::kLinkOfAnotherUser);
    }
    if (resolution == Resolution::unusable) {
        raiseFileError(auxcodes::kWritingFile, kWriterSource, 25, this->path);
    }
    const bool exists = resolution == Resolution::found;
    if (exists &&
        (!S_ISREG(info.st_mode) || ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)) {
        raiseFileError(auxcodes::kWritingFile, kWriterSource, 25, this->path);
    }
    // The new file is made in the target's folder and renamed over the
    // target: the folder must allow both.
    const std::string folder = folderOf(target);
    struct stat folderInfo {};
    if (::stat(folder.c_str(), &folderInfo) != 0 || !S_ISDIR(folderInfo.st_mode)) {
        raiseFileError(auxcodes::kWritingFile, kWriterSource, 25, this->path);
    }
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        raiseFileError(auxcodes::kWritingFile, kWriterSource, 25, this->path,
                       auxcodes::kFolderNotWritable);
    }
    if (exists) {
        const uid_t self = ::geteuid();
        if ((folderInfo.st_mode & S_ISVTX) != 0 && info.st_uid != self &&
            folderInfo.st_uid != self && !mayActAsAnyOwner()) {
            raiseFileError(auxcodes::kWritingFile, kWriterSource, 25, this->path,
                           auxcodes::kStickyFolderOfAnotherUser);
        }
        looks.replaces = true;
        looks.mode = static_cast<mode_t>(info.st_mode & 07777);
        looks.owner = info.st_uid;
        looks.group = info.st_gid;
        try {
            looks.attributes = carriedAttributes(target);
        } catch (const ReplacementFailure& failure) {
            raiseWriteFailure(25, this->path, failure);
        }
    }
}

void TextFileWriter::write(const void* data, size_t length) {
    const int folder = ::open(folderOf(target).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) raiseWriteFailure(44, path, ReplacementFailure{{}, errno});
    ReplacementFailure failure;
    bool replaced = false;
    try {
        replaceFile(folder, nameOf(target), looks, data, length);
        replaced = true;
    } catch (ReplacementFailure& caught) {
        failure = std::move(caught);
    } catch (...) {
        ::close(folder);
        throw;
    }
    ::close(folder);
    if (!replaced) raiseWriteFailure(44, path, failure);
}

TextFileReader::TextFileReader(const char* path) {
    checkFilePath(path);
    this->path = path;
    // Only a regular file is opened (opening a device runs its driver,
    // opening a FIFO releases a writer that waits for a reader), and the file
    // opened must still be the one examined.
    struct stat examined {};
    if (::stat(path, &examined) == 0 && S_ISREG(examined.st_mode)) {
        const int descriptor = ::open(path, kOpenFlags);
        struct stat opened {};
        if (descriptor >= 0 && ::fstat(descriptor, &opened) == 0 && S_ISREG(opened.st_mode) &&
            opened.st_dev == examined.st_dev && opened.st_ino == examined.st_ino) {
            stream = ::fdopen(descriptor, "rb");
        }
        if (stream == nullptr && descriptor >= 0) ::close(descriptor);
    }
    if (stream == nullptr) raiseFileError(auxcodes::kReadingFile, kReaderSource, 20, this->path);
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
    struct stat info {};
    if (::fstat(::fileno(stream), &info) != 0) {
        raiseFileError(auxcodes::kReadingFile, kReaderSource, 46, path, nullptr,
                       "Failed to read file");
    }
    if (info.st_size < 0 || static_cast<uint64_t>(info.st_size) > kMaximumSize) tooLarge();
    // Read to the end, not to the size seen: the file may change meanwhile.
    std::string text;
    text.reserve(static_cast<size_t>(info.st_size));
    char chunk[65536];
    size_t read = 0;
    while ((read = std::fread(chunk, 1, sizeof chunk, stream)) > 0) {
        if (text.size() + read > kMaximumSize) tooLarge();
        text.append(chunk, read);
    }
    if (std::ferror(stream) != 0) {
        raiseFileError(auxcodes::kReadingFile, kReaderSource, 46, path, nullptr,
                       "Failed to read file");
    }
    return text;
}

TextFileReader::~TextFileReader() {
    std::fclose(stream);
}

}  // namespace impexp
