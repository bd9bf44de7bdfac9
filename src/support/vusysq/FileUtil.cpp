/*
 * Reads whole files into memory and creates directories, turning operating-system failures into a
 * status with a JSON context. Both operations return at once when status already holds an error,
 * so calls can be chained and checked at the end. On a failed system call they capture errno in an
 * ErrnoInfo first and then go through raise, which sets the code and lets the call site add its
 * own debug members. textLength is the companion of readFile: the buffer is one byte longer than
 * the file, so its size is not the length of the text.
 */
#include "support/vusysq/FileUtil.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "support/status/Exception.h"

// An error context of the standard paths at this line, with constant text.
#define PATHS_CONTEXT(text)                                          \
    (::vuerr::ErrorContext{::vusysq::kStandardPathsSource, __LINE__, \
                           ::vuerr::libraryComponentName(), text})

namespace vusysq {

namespace {

struct FileCloser {
    void operator()(FILE* file) const noexcept { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Raise-site pattern: the code with the site's context, then "internal_error"
// for the errno captured before, then "vusysq_debug" filled by addDebug.
template <typename AddDebug>
void raise(vuerr::Status& status, int32_t code, const vuerr::ErrorContext& context,
           const vuerr::ErrnoInfo& error, AddDebug addDebug) {
    // When the status does not take the code, its context is left alone and addDebug is not run.
    if (!status.setCodeWithContext(code, context)) return;
    auto writer = vuerr::StatusContextWriter::openForStatus(status);
    vuerr::addErrnoContext(writer, error);
    writer.addObject("vusysq_debug");
    addDebug(writer);
    writer.closeObject();
}

void addUInt64(vuerr::StatusContextWriter& writer, const char* name, uint64_t value) {
    writer.setCursor(jsonz_addUInt64(writer.cursor(), name, value, writer.growHandler()));
}

bool isDirectory(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

void readFile(const char* path, vuhtl::Vector<char>& out, vuerr::Status& status) {
    if (status.isError()) return;
    File file(std::fopen(path, "rb"));
    // The check is made on the open descriptor rather than on the path, so it concerns the very
    // object that would be read.
    if (file && isDirectory(fileno(file.get()))) {
        // A directory opens but has no content to read.
        file.reset();
        // Set after the close, since fclose may change errno. The branch below then reports the
        // directory just like a failed fopen.
        errno = EISDIR;
    }
    if (!file) {
        // Captured before anything else runs, as the calls inside raise could overwrite errno.
        const vuerr::ErrnoInfo error;
        raise(status, vuerr::kResourceNotFound, PATHS_CONTEXT("vuapalerr_resourceNotFound"),
              error, [&](auto& w) {
                  w.addStringMember("desc", "error opening file").addStringMember("filename", path);
              });
        return;
    }
    // Stays -1 when the seek to the end fails, so the one test below covers both seeks and ftell.
    long size = -1;
    if (std::fseek(file.get(), 0, SEEK_END) == 0) size = std::ftell(file.get());
    if (size < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) {
        const vuerr::ErrnoInfo error;
        raise(status, vuerr::kOsFault, PATHS_CONTEXT("vuapalerr_osFault"), error,
              [&](auto& w) {
                  w.addStringMember("desc", "error seeking file").addStringMember("filename", path);
              });
        return;
    }
    const size_t fileSize = static_cast<size_t>(size);
    out.clear();
    // One byte more than the file for the closing NUL: a 5-byte file gives a size of 6, an empty
    // file a size of 1.
    out.resize(fileSize + 1, status);
    if (status.isError()) return;
    const size_t bytesRead = std::fread(out.data(), 1, fileSize, file.get());
    // A short read is an error, for instance when the file shrank after its size was taken. out
    // keeps its new size then, so its content counts only when status is free of errors.
    if (bytesRead != fileSize) {
        const vuerr::ErrnoInfo error;
        raise(status, vuerr::kOsFault, PATHS_CONTEXT("vuapalerr_osFault"), error,
              [&](auto& w) {
                  w.addStringMember("desc", "didn't read full content of file");
                  addUInt64(w, "fileSize", fileSize);
                  addUInt64(w, "fread_return", bytesRead);
                  w.addStringMember("filename", path);
              });
        return;
    }
    out[fileSize] = '\0';
}

void ensureDirectory(const char* path, bool& existed, vuerr::Status& status) {
    if (status.isError()) return;
    // Creating first and asking questions only on failure leaves no gap in which another process
    // could make the directory between a check and the mkdir. existed is written only on the two
    // successful paths.
    if (mkdir(path, 0700) == 0) {
        existed = false;
        return;
    }
    const int mkdirError = errno;
    if (mkdirError == EEXIST) {
        struct stat info {};
        // stat follows symbolic links, so a link to a directory counts as an existing directory.
        if (stat(path, &info) == 0 && S_ISDIR(info.st_mode)) {
            existed = true;
            return;
        }
        // stat may have changed errno; the context should report why mkdir failed.
        errno = EEXIST;
        const vuerr::ErrnoInfo error;
        raise(
            status, vuerr::kObjectNameCollision,
            PATHS_CONTEXT("vuapalerr_objectNameCollision"), error, [&](auto& w) {
                w.addStringMember("desc", "path exist but not a dir").addStringMember("path", path);
            });
    } else if (mkdirError == ENOENT) {
        const vuerr::ErrnoInfo error;
        raise(status, vuerr::kResourceNotFound, PATHS_CONTEXT("vuapalerr_resourceNotFound"),
              error, [&](auto& w) { w.addStringMember("desc", "parent not found"); });
    } else {
        const vuerr::ErrnoInfo error;
        raise(status, vuerr::kOsFault, PATHS_CONTEXT("vuapalerr_osFault"), error,
              [&](auto& w) {
                  w.addStringMember("desc", "mkdir failed").addStringMember("path", path);
              });
    }
}

// The search is bounded by the vector's size, so content without a NUL is not overrun and counts
// in full. The bytes "ab", NUL, "c", NUL give 2.
size_t textLength(const vuhtl::Vector<char>& content) noexcept {
    const void* nul = std::memchr(content.data(), '\0', content.size());
    return nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - content.data())
                          : content.size();
}

}  // namespace vusysq
