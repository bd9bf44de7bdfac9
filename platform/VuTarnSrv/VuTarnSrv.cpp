// Reconfigurable-I/O server stand-in: a fixed property table of one device,
// a call log and injectable per-property faults.
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include "VuTarnSrv.h"
#include "VuTarnSrv_testcontrol.h"

namespace {

struct Device {
    std::map<uint32_t, uint32_t> properties{{1, 1}, {2, 0}, {10, 17}, {11, 0}, {12, 0}};
    std::map<uint32_t, int32_t> faults;
    std::string log;
    std::string logCopy;
};

std::mutex& lock() {
    static std::mutex mutex;
    return mutex;
}

Device& device() {
    static Device instance;
    return instance;
}

}  // namespace

extern "C" {

uint32_t VuTarnSrv_device_get32(uint32_t session, uint32_t property, int32_t* status) {
    std::lock_guard guard(lock());
    Device& d = device();
    char line[64];
    std::snprintf(line, sizeof line, "VuTarnSrv_device_get32(%u,%u)\n", session, property);
    d.log += line;
    int32_t code = 0;
    uint32_t value = 0;
    if (session == 0) {
        code = VUTARNSRV_STANDIN_INVALID_SESSION;
    } else if (auto fault = d.faults.find(property); fault != d.faults.end()) {
        code = fault->second;
    } else if (auto found = d.properties.find(property); found != d.properties.end()) {
        value = found->second;
    } else {
        code = VUTARNSRV_STANDIN_UNKNOWN_PROPERTY;
    }
    if (status != nullptr) *status = code;
    return value;
}

void vutarnsrvtest_reset(void) {
    std::lock_guard guard(lock());
    device() = Device{};
}

void vutarnsrvtest_setProperty(uint32_t property, uint32_t value) {
    std::lock_guard guard(lock());
    device().properties[property] = value;
}

void vutarnsrvtest_failProperty(uint32_t property, int32_t code) {
    std::lock_guard guard(lock());
    device().faults[property] = code;
}

const char* vutarnsrvtest_log(void) {
    std::lock_guard guard(lock());
    device().logCopy = device().log;
    return device().logCopy.c_str();
}

}  // extern "C"
