#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "codes/AuxStatusCodes.h"
#include "impexp/file/TextFileReader.h"
#include "impexp/file/TextFileWriter.h"

namespace impexp {

namespace {

constexpr const char* kWriterSource = "impexp/file/TextFileWriter";
constexpr const char* kReaderSource = "impexp/file/TextFileReader";
// Links followed before a path counts as a loop, as the kernel counts them.
constexpr int kMaximumLinks = 40;
// Flags of every open of a user's path: never waits for a FIFO's other end
// and never makes a terminal the process's controlling one.
constexpr int kProbeFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// Raises code with the path; reason, where given, is a sentence that says why
// (rendered before the path), comment a note that the translator passes over.
[[noreturn]] void raiseFileError(const vuerr::StatusCode& code, const char* source, uint32_t line,
                                 const std::string& path, const char* reason = nullptr,
                                 const char* comment = nullptr) {
    vuerr::raise(code, source, line, [&](vuxlator::json1::OrderedDataWriter& writer) {
        if (comment != nullptr) writer.addComment(comment);
        if (reason != nullptr) writer.addElaboration(reason);
        writer.addUsageString(auxcodes::kUsageFilePath, path.c_str());
    });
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

// The path with every symbolic link of its last component followed; false for
// a link that cannot be read or a loop. A dangling link gives the missing file
// it names.
bool followLinks(const std::string& path, std::string& resolved) {
    resolved = path;
    for (int links = 0; links <= kMaximumLinks; ++links) {
        struct stat info {};
        if (::lstat(resolved.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
        std::string link(PATH_MAX, '\0');
        const ssize_t length = ::readlink(resolved.c_str(), link.data(), link.size());
        if (length <= 0 || static_cast<size_t>(length) >= link.size()) return false;
        link.resize(static_cast<size_t>(length));
        resolved = link.front() == '/' ? link : folderOf(resolved) + "/" + link;
    }
    return false;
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
    if (!followLinks(this->path, target)) {
        raiseFileError(auxcodes::kWritingFile, kWriterSource, 25, this->path);
    }
    struct stat info {};
    bool exists = false;
    const int descriptor = ::open(target.c_str(), kProbeFlags);
    if (descriptor >= 0) {
        exists = ::fstat(descriptor, &info) == 0;
        ::close(descriptor);
        if (!exists) raiseFileError(auxcodes::kWritingFile, kWriterSource, 25, this->path);
    } else if (errno != ENOENT) {
        // Not readable, but perhaps writable: what it is still shows.
        exists = ::stat(target.c_str(), &info) == 0;
        if (!exists) raiseFileError(auxcodes::kWritingFile, kWriterSource, 25, this->path);
    }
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
        looks = {true, static_cast<mode_t>(info.st_mode & 07777), info.st_uid, info.st_gid};
    }
}

void TextFileWriter::write(const void* data, size_t length) {
    const int folder = ::open(folderOf(target).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) raiseFileError(auxcodes::kWritingFile, kWriterSource, 44, path);
    const char* reason = nullptr;
    bool replaced = false;
    try {
        replaceFile(folder, nameOf(target), looks, data, length);
        replaced = true;
    } catch (const ReplacementFailure& failure) {
        reason = failure.reason;
    } catch (...) {
        ::close(folder);
        throw;
    }
    ::close(folder);
    if (!replaced) raiseFileError(auxcodes::kWritingFile, kWriterSource, 44, path, reason);
}

TextFileReader::TextFileReader(const char* path) {
    checkFilePath(path);
    this->path = path;
    const int descriptor = ::open(path, kProbeFlags);
    struct stat info {};
    if (descriptor >= 0) {
        if (::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode)) {
            stream = ::fdopen(descriptor, "rb");
        }
        if (stream == nullptr) ::close(descriptor);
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
