// Removal of the auto-close objects of dead processes.
#include "vuslid/AbandonedAutoCloseObjects.h"

#include <dirent.h>
#include <semaphore.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>
#include <string_view>
#include <vector>

#include "vuslid/ProcessLiveness.h"
#include "vuslid/SharedRegion.h"
#include "vuslid/SidlErrors.h"
#include "vuslid/StateDirectory.h"

namespace vuslid {

namespace {

constexpr char kMutexSuffix[] = "Mutex";
constexpr size_t kMutexSuffixLength = sizeof kMutexSuffix - 1;

// The unsigned decimal number that text is, digits only.
bool parseUInt64(std::string_view text, uint64_t& value) {
    if (text.empty()) return false;
    value = 0;
    for (const char c : text) {
        const unsigned digit = static_cast<unsigned>(c - '0');
        if (digit > 9 || value > (UINT64_MAX - digit) / 10) return false;
        value = value * 10 + digit;
    }
    return true;
}

// The decimal number that text is, with an optional '-', within int32_t.
bool parseInt32(std::string_view text, int32_t& value) {
    const bool negative = !text.empty() && text[0] == '-';
    uint64_t magnitude = 0;
    if (!parseUInt64(text.substr(negative ? 1 : 0), magnitude) ||
        magnitude > (negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1))
        return false;
    value = static_cast<int32_t>(negative ? -static_cast<int64_t>(magnitude)
                                          : static_cast<int64_t>(magnitude));
    return true;
}

// The key whose word memory's lock file is called entry, when it is one.
bool parseLockFileName(const char* base, std::string_view entry, AutoCloseKey& key) {
    if (entry.size() <= kMutexSuffixLength ||
        entry.substr(entry.size() - kMutexSuffixLength) != kMutexSuffix)
        return false;
    const std::string_view name = entry.substr(0, entry.size() - kMutexSuffixLength);
    // The numbers are the last three fields "_<n>": session, pid, instance.
    std::string_view fields[3];
    size_t end = name.size();
    for (int field = 2; field >= 0; --field) {
        const size_t mark = end == 0 ? std::string_view::npos : name.rfind('_', end - 1);
        if (mark == std::string_view::npos) return false;
        fields[field] = name.substr(mark + 1, end - mark - 1);
        end = mark;
    }
    int32_t session = 0;
    int32_t processId = 0;
    uint64_t instance = 0;
    if (!parseInt32(fields[0], session) || !parseInt32(fields[1], processId) ||
        !parseUInt64(fields[2], instance))
        return false;
    key.session = static_cast<uint32_t>(session);
    key.recorder = {processId, instance};
    key.owner = key.recorder;
    // Only the name the driver makes for that key (base and kind word, and no
    // sign or zeros that the format would not write).
    LocalStatus status;
    const vuhtl::String made = autoCloseObjectName(base, AutoCloseObject::kWordMemory, key, status);
    return !status.isError() && std::string_view(made.c_str(), made.size()) == name;
}

// Removes the four names of key, the lock file (which every other object
// follows, and which names them) last; files are removed inside the folders
// opened, never through a link. The lock file stays while a semaphore could
// not be removed (another user's, in the sticky /dev/shm), so that a later
// sweep by its user or root finds and removes it.
bool removeObjectsOf(const char* base, const AutoCloseKey& key, const StateFolder& lockFolder) {
    LocalStatus status;
    bool semaphoresGone = true;
    for (AutoCloseObject semaphore :
         {AutoCloseObject::kReplySemaphore, AutoCloseObject::kRequestSemaphore}) {
        // A semaphore's system name is "/" followed by its name.
        vuhtl::String name;
        name.assignCString("/", status);
        name.appendCString(autoCloseObjectName(base, semaphore, key, status).c_str(), status);
        if (!status.isError() && sem_unlink(name.c_str()) != 0 && errno != ENOENT)
            semaphoresGone = false;
    }
    const vuhtl::String memory =
        autoCloseObjectName(base, AutoCloseObject::kWordMemory, key, status);
    const vuhtl::String memoryFile = sharedName(memory.c_str(), "SharedMemory", status);
    const vuhtl::String lockFile = sharedName(memory.c_str(), kMutexSuffix, status);
    if (status.isError()) return true;
    StateFolder memoryFolder;
    if (memoryFolder.open(kSharedRegionFolder, status, true))
        unlinkat(memoryFolder.fd(), memoryFile.c_str(), 0);
    if (semaphoresGone) unlinkat(lockFolder.fd(), lockFile.c_str(), 0);
    return semaphoresGone;
}

}  // namespace

bool autoCloseRecorderAlive(const AutoCloseKey& key) noexcept {
    return processAlive(key.recorder);
}

std::optional<std::vector<uint64_t>> removeAbandonedAutoCloseObjects(
    const char* base, const AutoCloseRecordLookup& recorded) noexcept {
    std::vector<uint64_t> kept;
    LocalStatus status;
    StateFolder lockFolder;
    // A lock folder not made yet holds no objects.
    if (!lockFolder.open("lock", status, true))
        return status.isError() ? std::nullopt : std::optional(kept);
    const int listed = dup(lockFolder.fd());
    DIR* folder = listed >= 0 ? fdopendir(listed) : nullptr;
    if (folder == nullptr) {
        if (listed >= 0) close(listed);
        return std::nullopt;
    }
    std::vector<AutoCloseKey> abandoned;
    bool judged = true;
    try {
        while (const dirent* entry = readdir(folder)) {
            AutoCloseKey key;
            if (!parseLockFileName(base, entry->d_name, key)) continue;
            if (!autoCloseRecorderAlive(key) && !recorded(key))
                abandoned.push_back(key);
            else
                kept.push_back(key.recorder.instance);
        }
        for (const AutoCloseKey& key : abandoned)
            if (!removeObjectsOf(base, key, lockFolder)) kept.push_back(key.recorder.instance);
    } catch (const std::exception&) {
        // No memory for the lists: what was found is removed by a later sweep.
        judged = false;
    }
    closedir(folder);
    if (!judged) return std::nullopt;
    return kept;
}

}  // namespace vuslid
