// Removal of the auto-close objects of dead processes.
#include "vuslid/AbandonedAutoCloseObjects.h"

#include <dirent.h>
#include <semaphore.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string_view>
#include <vector>

#include "vuslid/ProcessChecker.h"
#include "vuslid/SharedRegion.h"
#include "vuslid/SidlErrors.h"
#include "vuslid/StateDirectory.h"

namespace vuslid {

namespace {

constexpr char kMutexSuffix[] = "Mutex";
constexpr size_t kMutexSuffixLength = sizeof kMutexSuffix - 1;

// The key whose word memory's lock file is called entry, when it is one.
bool parseLockFileName(const char* base, std::string_view entry, AutoCloseKey& key) {
    if (entry.size() <= kMutexSuffixLength ||
        entry.substr(entry.size() - kMutexSuffixLength) != kMutexSuffix)
        return false;
    const std::string_view name = entry.substr(0, entry.size() - kMutexSuffixLength);
    // The numbers are the last three fields "_<n>".
    size_t numbers = name.size();
    for (int field = 0; field < 3; ++field) {
        if (numbers == 0) return false;
        numbers = name.rfind('_', numbers - 1);
        if (numbers == std::string_view::npos) return false;
    }
    char text[48] = {};
    if (name.size() - numbers >= sizeof text) return false;
    name.substr(numbers).copy(text, sizeof text - 1);
    int session = 0;
    int processId = 0;
    int startTime = 0;
    char extra = 0;
    if (std::sscanf(text, "_%d_%d_%d%c", &session, &processId, &startTime, &extra) != 3)
        return false;
    key.session = static_cast<uint32_t>(session);
    key.recorder = {processId, static_cast<uint32_t>(startTime)};
    key.owner = key.recorder;
    // Only the name the driver makes for that key (base and kind word, and no
    // sign or zeros that the format would not write).
    LocalStatus status;
    const vuhtl::String made = autoCloseObjectName(base, AutoCloseObject::kWordMemory, key, status);
    return !status.isError() && std::string_view(made.c_str(), made.size()) == name;
}

// Removes the four names of key, the lock file (which every other object
// follows, and which names them) last.
void removeObjectsOf(const char* base, const AutoCloseKey& key, const vuhtl::String& lockFolder) {
    LocalStatus status;
    for (AutoCloseObject semaphore :
         {AutoCloseObject::kReplySemaphore, AutoCloseObject::kRequestSemaphore}) {
        // A semaphore's system name is "/" followed by its name.
        vuhtl::String name;
        name.assignCString("/", status);
        name.appendCString(autoCloseObjectName(base, semaphore, key, status).c_str(), status);
        if (!status.isError()) sem_unlink(name.c_str());
    }
    const vuhtl::String memory =
        autoCloseObjectName(base, AutoCloseObject::kWordMemory, key, status);
    const vuhtl::String memoryFile =
        sharedRegionPath(sharedName(memory.c_str(), "SharedMemory", status).c_str(), status);
    vuhtl::String lockFile;
    lockFile.assignString(lockFolder, status);
    lockFile.pushBack('/', status);
    lockFile.appendCString(sharedName(memory.c_str(), kMutexSuffix, status).c_str(), status);
    if (status.isError()) return;
    unlink(memoryFile.c_str());
    unlink(lockFile.c_str());
}

}  // namespace

bool autoCloseRecorderAlive(const AutoCloseKey& key) noexcept {
    const uint64_t startTime = readProcessStartTime(key.recorder.processId);
    return startTime != 0 &&
           static_cast<uint32_t>(startTime) == static_cast<uint32_t>(key.recorder.startTime);
}

void removeAbandonedAutoCloseObjects(const char* base,
                                     const AutoCloseRecordLookup& recorded) noexcept {
    LocalStatus status;
    vuhtl::String lockFolder;
    makeStateDirectory("lock", lockFolder, status);
    if (status.isError()) return;
    DIR* folder = opendir(lockFolder.c_str());
    if (folder == nullptr) return;
    std::vector<AutoCloseKey> abandoned;
    try {
        while (const dirent* entry = readdir(folder)) {
            AutoCloseKey key;
            if (parseLockFileName(base, entry->d_name, key) && !autoCloseRecorderAlive(key) &&
                !recorded(key))
                abandoned.push_back(key);
        }
    } catch (const std::exception&) {
        // No memory for the list: what was found is removed, the rest later.
    }
    closedir(folder);
    for (const AutoCloseKey& key : abandoned) removeObjectsOf(base, key, lockFolder);
}

}  // namespace vuslid
