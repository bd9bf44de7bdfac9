#include "support/vusysq/RelocationDirs.h"

#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "support/status/Exception.h"
#include "support/vuapal/Memory.h"
#include "support/vuapal/ToApalStatus.h"
#include "support/vudynlib/LoadLock.h"
#include "support/vudynlib/vudynlib.h"
#include "support/vusysq/FileUtil.h"
#include "support/vusysq/SystemLocations.h"

// An error context of the standard paths at this line, with constant text.
#define PATHS_CONTEXT(text)                                          \
    (::vuerr::ErrorContext{::vusysq::kStandardPathsSource, __LINE__, \
                           ::vuerr::libraryComponentName(), text})

namespace vusysq {

namespace {

struct DefaultDir {
    const char* name;
    const char* dir;
};

constexpr DefaultDir kDefaultDirs[] = {
    {"prefixdir", "/usr"},
    {"execprefixdir", "/usr"},
    {"bindir", "/usr/bin"},
    {"sbindir", "/usr/sbin"},
    {"libdir", "/usr/lib"},
    {"lib32dir", "/usr/lib"},
    {"lib64dir", "/usr/lib64"},
    {"nativelibdir", "/usr/lib64"},
    {"multiarchlibdir", "/usr/lib/x86_64-linux-gnu"},
    {"libexecdir", "/usr/libexec"},
    {"sharedstatedir", "/var/lib"},
    {"datarootdir", "/usr/share"},
    {"datadir", "/usr/share"},
    {"sysconfdir", "/etc"},
    {"localstatedir", "/var"},
    {"runstatedir", "/var/run"},
    {"includedir", "/usr/include"},
    {"docdir", "/usr/share/doc"},
    {"initddir", "/etc/init.d"},
};

// The relocation library's answer for name: > 0 relocated into buffer, 0 not
// relocated, < 0 failed.
using GetRelocatedDir = int (*)(const char* name, char* buffer, size_t bufferSize);

}  // namespace

RelocationDirs::Entry::Entry(Entry&& other) noexcept
    : name(std::move(other.name)),
      defaultDir(std::move(other.defaultDir)),
      currentDir(std::move(other.currentDir)),
      status(other.status) {
    other.status = vuerr::Status();
}

RelocationDirs::Entry& RelocationDirs::Entry::operator=(Entry&& other) noexcept {
    name.swap(other.name);
    defaultDir.swap(other.defaultDir);
    currentDir.swap(other.currentDir);
    std::swap(status, other.status);
    return *this;
}

RelocationDirs::RelocationDirs() noexcept {
    for (const DefaultDir& dir : kDefaultDirs) setDir(dir.name, dir.dir, std::strlen(dir.dir));
    relocate();
}

RelocationDirs::~RelocationDirs() {
    entries_.freeStorage();
    moduleStatus_.release();
}

size_t RelocationDirs::find(const char* name, size_t length) const noexcept {
    size_t index = 0;
    while (index < entries_.size() && !entries_[index].name.equals(name, length)) ++index;
    return index;
}

void RelocationDirs::setDir(const char* name, const char* dir, size_t dirLength) {
    const size_t nameLength = std::strlen(name);
    const size_t index = find(name, nameLength);
    if (index == entries_.size()) {
        entries_.pushBack(Entry(), moduleStatus_);
        if (entries_.size() == index) return;  // no memory: reported in the module status
        Entry& added = entries_[index];
        added.name.assign(name, nameLength, added.status);
        added.defaultDir.assign(dir, dirLength, added.status);
    }
    Entry& entry = entries_[index];
    entry.currentDir.assign(dir, dirLength, entry.status);
    moduleStatus_.mergeCopy(entry.status);
}

// Called once per process, inside the load lock. The relocation library, once
// loaded, stays loaded: an unload would be one more moment at which the
// loader is inconsistent.
void RelocationDirs::relocate() {
    vuerr::Status loadStatus;
    void* library =
        vudynlib_load(SystemLocations::relocationLibrary(), RTLD_NOW | RTLD_GLOBAL, loadStatus);
    auto getRelocatedDir = reinterpret_cast<GetRelocatedDir>(
        vudynlib_symbol(library, "get_relocated_dir", loadStatus));
    const bool loaded = !loadStatus.isError();
    loadStatus.release();
    if (!loaded) return;  // without the library (or its function) the defaults stay
    for (const DefaultDir& dir : kDefaultDirs) {
        nVUAPALS100::tStatus apalStatus = vuslid::toApalStatus(moduleStatus_);
        std::unique_ptr<char[]> buffer(nVUAPAL000::newArray(kRelocationBufferSize, apalStatus));
        if (!buffer) {
            if (apalStatus.code == vuerr::kMemoryFull && !moduleStatus_.isError()) {
                moduleStatus_.setCodeWithContext(vuerr::kMemoryFull,
                                                 PATHS_CONTEXT("vuapalerr_memoryFull"));
            }
            continue;
        }
        const int result = getRelocatedDir(dir.name, buffer.get(), kRelocationBufferSize);
        if (result > 0) {
            // An answer that fills the whole buffer has no NUL: never read past it.
            setDir(dir.name, buffer.get(), strnlen(buffer.get(), kRelocationBufferSize));
        } else if (result < 0) {
            moduleStatus_.setCodeWithContext(vuerr::kResourceNotFound,
                                             PATHS_CONTEXT("vuapalerr_resourceNotFound"));
        }
    }
}

void RelocationDirs::getDir(const char* name, vuhtl::String& out, vuerr::Status& status) const {
    if (status.isError()) return;
    const size_t index = find(name, std::strlen(name));
    if (index == entries_.size()) {
        // Not found: the result is empty, not the caller's old text.
        out.clear();
        status.setCode(vuerr::kOsFault);
        return;
    }
    out.assignString(entries_[index].currentDir, status);
}

const RelocationDirs& getRelocationDirs() {
    // Built inside the load lock (which a fork waits for) rather than by a
    // function's static, whose guard a child forked during the build would
    // find taken for ever. Never destroyed: a call from an exit handler still
    // finds its paths.
    alignas(RelocationDirs) static unsigned char storage[sizeof(RelocationDirs)];
    static constinit std::atomic<const RelocationDirs*> built{nullptr};
    const RelocationDirs* table = built.load(std::memory_order_acquire);
    if (table != nullptr) return *table;
    vudynlib::LoadLock inside;
    table = built.load(std::memory_order_relaxed);
    if (table == nullptr) {
        table = new (storage) RelocationDirs();
        built.store(table, std::memory_order_release);
    }
    return *table;
}

const RelocationDirs& getRelocationDirs(vuerr::Status& status) {
    const RelocationDirs& table = getRelocationDirs();
    status.mergeCopy(table.moduleStatus());
    return table;
}

}  // namespace vusysq
