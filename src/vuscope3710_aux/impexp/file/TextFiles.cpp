#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>

#include "codes/AuxStatusCodes.h"
#include "impexp/file/TextFileReader.h"
#include "impexp/file/TextFileWriter.h"

namespace impexp {

namespace {

constexpr const char* kWriterSource = "impexp/file/TextFileWriter";
constexpr const char* kReaderSource = "impexp/file/TextFileReader";
// Links followed before a path counts as a loop, as the kernel counts them.
constexpr int kMaximumLinks = 40;
constexpr int kTemporaryNameAttempts = 100;
// Flags of every open of a user's path: never waits for a FIFO's other end
// and never makes a terminal the process's controlling one.
constexpr int kProbeFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

[[noreturn]] void raiseFileError(const vuerr::StatusCode& code, const char* source, uint32_t line,
                                 const std::string& path, const std::string& comment = {}) {
    vuerr::raise(code, source, line, [&](vuxlator::json1::OrderedDataWriter& writer) {
        if (!comment.empty()) writer.addComment(comment.c_str());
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

// A name for a temporary file beside target that no other writer of this or
// another process picks at the same time.
std::string temporaryName(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    struct timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%ld.%u.%lx.tmp", static_cast<long>(::getpid()),
                  counter.fetch_add(1), static_cast<unsigned long>(now.tv_nsec));
    return folderOf(target) + "/." + nameOf(target) + suffix;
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
    if (exists) {
        if (!S_ISREG(info.st_mode) || ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
            raiseFileError(auxcodes::kWritingFile, kWriterSource, 25, this->path);
        }
        keepMode = true;
        mode = info.st_mode & 07777;
        owner = info.st_uid;
        group = info.st_gid;
    }
    openTemporary();
}

void TextFileWriter::openTemporary() {
    int descriptor = -1;
    for (int attempt = 0; attempt < kTemporaryNameAttempts && descriptor < 0; ++attempt) {
        temporary = temporaryName(target);
        // A new file gets 0666 less the umask from the kernel.
        descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0 && errno != EEXIST) break;
    }
    if (descriptor < 0) {
        temporary.clear();
        raiseFileError(auxcodes::kWritingFile, kWriterSource, 25, path);
    }
    if (keepMode) {
        // Kept where the process may keep them (a file of another owner only
        // when it is privileged); the mode after the owner, which may clear it.
        if (owner != ::geteuid() || group != ::getegid()) {
            [[maybe_unused]] const int kept = ::fchown(descriptor, owner, group);
        }
    }
    if ((keepMode && ::fchmod(descriptor, mode) != 0) ||
        (stream = ::fdopen(descriptor, "wb")) == nullptr) {
        ::close(descriptor);
        discardTemporary();
        raiseFileError(auxcodes::kWritingFile, kWriterSource, 25, path);
    }
}

void TextFileWriter::discardTemporary() {
    if (stream != nullptr) std::fclose(stream);
    stream = nullptr;
    if (!temporary.empty()) ::unlink(temporary.c_str());
    temporary.clear();
}

void TextFileWriter::write(const void* data, size_t length) {
    if (stream == nullptr) openTemporary();
    bool written = std::fwrite(data, 1, length, stream) == length && std::fflush(stream) == 0 &&
                   ::fsync(::fileno(stream)) == 0;
    written = std::fclose(stream) == 0 && written;
    stream = nullptr;
    if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
        discardTemporary();
        raiseFileError(auxcodes::kWritingFile, kWriterSource, 44, path);
    }
    temporary.clear();
    // The rename itself reaches the disk with the folder.
    const int folder = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

TextFileWriter::~TextFileWriter() {
    discardTemporary();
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
        raiseFileError(auxcodes::kReadingFile, kReaderSource, 38, path,
                       "The file is larger than the " + std::to_string(kMaximumSize) +
                           " bytes a configuration file may have.");
    };
    struct stat info {};
    if (::fstat(::fileno(stream), &info) != 0) {
        raiseFileError(auxcodes::kReadingFile, kReaderSource, 46, path, "Failed to read file");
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
        raiseFileError(auxcodes::kReadingFile, kReaderSource, 46, path, "Failed to read file");
    }
    return text;
}

TextFileReader::~TextFileReader() {
    std::fclose(stream);
}

}  // namespace impexp
