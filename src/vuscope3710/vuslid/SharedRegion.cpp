// Shared files mapped by every driver process.
#include "vuslid/SharedRegion.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "support/status/Exception.h"
#include "vuslid/SidlErrors.h"
#include "vuslid/StateDirectory.h"

namespace vuslid {

namespace {

void raiseOsFault(vuerr::Status& status, bool withErrno, const char* file, uint32_t line) {
    const vuerr::ErrnoInfo error;
    const vuerr::ErrorContext context{file, line, vuerr::libraryComponentName(),
                                      "vuapalerr_osFault"};
    if (!status.setCodeWithContext(vuerr::kOsFault, context)) return;
    if (withErrno) {
        auto writer = vuerr::StatusContextWriter::openForStatus(status);
        vuerr::addErrnoContext(writer, error);
    }
    vuxlator::json1::beginOrderedData(vuerr::libraryTranslatorName(), status);
}

#define RAISE_OS_FAULT(status, withErrno) raiseOsFault((status), (withErrno), __FILE__, __LINE__)

// -52008 for a file in use by another program that is shorter than this
// program maps it: a program of another version of the driver, whose
// layout of the file differs, made it and maps it.
void refuseShortFile(vuerr::Status& status, const char* path, uint64_t size, uint64_t wanted) {
    char text[1024];
    std::snprintf(text, sizeof text,
                  "%s is in use by another program and %llu bytes long, shorter than the %llu "
                  "bytes this driver maps: it may have been made by another version of the "
                  "driver. Open the device when the programs of that version have ended.",
                  path, static_cast<unsigned long long>(size),
                  static_cast<unsigned long long>(wanted));
    if (!status.setCodeWithContext(vuerr::kOsFault, VUERR_CONTEXT_CODE("vuapalerr_osFault")))
        return;
    auto ordered = vuxlator::json1::beginOrderedData(vuerr::libraryTranslatorName(), status);
    if (ordered) ordered.addElaboration(text);
}

}  // namespace

vuhtl::String sharedName(const char* name, const char* suffix, vuerr::Status& status) {
    vuhtl::String text;
    text.assignCString(name ? name : "", status);
    text.appendCString(suffix, status);
    return text;
}

void SharedRegion::close() noexcept {
    if (address != nullptr) munmap(address, length);
    if (fd >= 0) {
        if (opener.isThisProcess()) flock(fd, LOCK_UN);
        ::close(fd);
    }
    address = nullptr;
    length = 0;
    fd = -1;
}

void SharedRegion::release(vuerr::Status&) noexcept {
    if (!empty() || fd >= 0) close();
}

void SharedRegion::zero(vuerr::Status& status) noexcept {
    if (status.isError() || address == nullptr) return;
    // Punching the whole file reads back as zeros without touching its pages;
    // where the file system cannot, the bytes are written.
    if (fd < 0 || fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0,
                            static_cast<off_t>(length)) != 0)
        std::memset(address, 0, length);
}

bool openSharedRegion(uint64_t length, const char* name, SharedRegion& region,
                      vuerr::Status& status, bool* missing) {
    if (status.isError()) return false;
    region.address = nullptr;
    StateFolder folder;
    // A folder that cannot be used is refused by the folder's own report.
    if (!folder.open(kSharedRegionFolder, status)) return false;
    return openSharedRegionIn(folder, length, name, region, status, missing);
}

bool openSharedRegionIn(const StateFolder& folder, uint64_t length, const char* name,
                        SharedRegion& region, vuerr::Status& status, bool* missing) {
    if (status.isError()) return false;
    region.address = nullptr;
    const int flags = missing != nullptr ? O_RDWR : O_RDWR | O_CREAT;
    const int fd = folder.openFile(name ? name : "", flags, 0660, status, missing);
    if (fd < 0) {
        if (!status.isError() && (missing == nullptr || !*missing)) {
            const int error = errno;
            raiseStateFault(status, folder.filePath(name ? name : "", status).c_str(), error);
        }
        return false;
    }
    bool firstUser = false;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        // Nobody maps the file: it is sized (and its old length dropped) here.
        if (ftruncate(fd, static_cast<off_t>(length)) != 0) {
            RAISE_OS_FAULT(status, true);
            ::close(fd);
            return false;
        }
        flock(fd, LOCK_UN);
        firstUser = true;
    } else {
        // A file in use shorter than the mapping would fault on access.
        struct stat info {};
        if (fstat(fd, &info) != 0) {
            RAISE_OS_FAULT(status, true);
            ::close(fd);
            return false;
        }
        if (static_cast<uint64_t>(info.st_size) < length) {
            refuseShortFile(status, folder.filePath(name ? name : "", status).c_str(),
                            static_cast<uint64_t>(info.st_size), length);
            ::close(fd);
            return false;
        }
    }
    void* address = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (address == MAP_FAILED) {
        RAISE_OS_FAULT(status, true);
        ::close(fd);
        return false;
    }
    if (flock(fd, LOCK_SH | LOCK_NB) != 0) {
        RAISE_OS_FAULT(status, true);
        munmap(address, length);
        ::close(fd);
        return false;
    }
    region.fd = fd;
    region.address = address;
    region.length = length;
    region.opener = OwningProcess::current();
    return firstUser;
}

}  // namespace vuslid
