// The process set-up of the driver's fuzz targets over the system
// configuration's device PXI1Slot2, made once per process: a session-table
// state folder of its own (removed at exit), the engine's functions and the
// device, which the driver takes for a real one (product code 0x7820,
// simulated by the system configuration).
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "vuDavuvCommon/SessionLifecycle.h"
#include "vuslid/StateDirectory.h"
#include "vusysapi_standin.h"

namespace vufuzz {

inline std::string& stateDirectory() {
    static std::string directory;
    return directory;
}

inline void removeStateDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(stateDirectory(), ignored);
}

inline void setUpDeviceOnce() {
    static const bool done = [] {
        char pattern[] = "/tmp/vu-fuzz-state-XXXXXX";
        if (mkdtemp(pattern) == nullptr) std::abort();
        stateDirectory() = pattern;
        std::atexit(removeStateDirectory);
        vuslid::setSharedStateDirForTesting(stateDirectory().c_str());
        vuscopecommon::installSessionServices();
        vusys::standin::useOneDevice();
        vusys::standin::setUInt32(0, 0x103E000, 0x7820);
        vusys::standin::setInt32(0, 0x1009000, 1);
        return true;
    }();
    (void)done;
}

}  // namespace vufuzz
