// Reconfigurable-I/O server stand-in: one device per FPGA resource, each with
// its property table and injectable per-property faults, and a log of calls.
// The device behind a session is the board model's board of that session
// (every session on device 0 when the stand-in is built without the model).
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "VuTarnSrv.h"
#include "VuTarnSrv_testcontrol.h"
#include "vu_standin_fork_mutex.h"

#ifdef VUTARNSRV_BOARD_MODEL
#include "vufpgamodel/Board.h"
#endif

namespace {

// The device numbered by the board that handed out session.
size_t deviceOfSession(uint32_t session) {
#ifdef VUTARNSRV_BOARD_MODEL
    return vufpgamodel::Board::forSession(session).index();
#else
    (void)session;
    return 0;
#endif
}

// The device of resource.
size_t deviceOfResource(const char* resource) {
#ifdef VUTARNSRV_BOARD_MODEL
    return vufpgamodel::Board::forResource(resource).index();
#else
    (void)resource;
    return 0;
#endif
}

struct Device {
    std::map<uint32_t, uint32_t> properties;
    std::map<uint32_t, int32_t> faults;
};

// Device k's properties before any test control: property 11 tells the
// devices apart, so each one has its own device path.
std::map<uint32_t, uint32_t> defaultProperties(size_t device) {
    return {{1, 1}, {2, 0}, {10, 17}, {11, static_cast<uint32_t>(device)}, {12, 0}};
}

struct Server {
    // What the controls made while every device was selected: applied over
    // the defaults of each device made later.
    Device common;
    std::map<size_t, Device> devices;
    std::optional<size_t> selected;
    // Each call with the device it reached, while a test records them.
    bool recording = false;
    std::vector<std::pair<size_t, std::string>> log;
    std::string logCopy;

    Device& device(size_t index) {
        const auto found = devices.find(index);
        if (found != devices.end()) return found->second;
        Device made{defaultProperties(index), common.faults};
        for (const auto& [property, value] : common.properties) made.properties[property] = value;
        return devices.emplace(index, std::move(made)).first->second;
    }

    // Runs change on the selected device, or on every device and those made
    // later.
    template <typename Change>
    void control(Change&& change) {
        if (selected) {
            change(device(*selected));
            return;
        }
        change(common);
        for (auto& entry : devices) change(entry.second);
    }
};

std::mutex& lock() {
    static std::mutex mutex;
    return mutex;
}

// Held across a fork (registered as the library loads).
[[maybe_unused]] const bool forkHandlersRegistered =
    vu_standin_fork::HeldAcrossFork<lock>::registerAsLinked();

Server& server() {
    // Never destroyed: a driver call from an exit handler still reaches it.
    static Server& instance = *new Server;
    return instance;
}

}  // namespace

extern "C" {

uint32_t VuTarnSrv_device_get32(uint32_t session, uint32_t property, int32_t* status) {
    const size_t index = session == 0 ? 0 : deviceOfSession(session);
    std::lock_guard guard(lock());
    Server& s = server();
    if (s.recording) {
        char line[64];
        std::snprintf(line, sizeof line, "VuTarnSrv_device_get32(%u,%u)\n", session, property);
        s.log.emplace_back(index, line);
    }
    int32_t code = 0;
    uint32_t value = 0;
    Device& d = s.device(index);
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
    server() = Server{};
}

void vutarnsrvtest_selectResource(const char* resource) {
    std::optional<size_t> index;
    if (resource != nullptr) index = deviceOfResource(resource);
    std::lock_guard guard(lock());
    server().selected = index;
}

void vutarnsrvtest_setProperty(uint32_t property, uint32_t value) {
    std::lock_guard guard(lock());
    server().control([&](Device& d) { d.properties[property] = value; });
}

void vutarnsrvtest_failProperty(uint32_t property, int32_t code) {
    std::lock_guard guard(lock());
    server().control([&](Device& d) { d.faults[property] = code; });
}

void vutarnsrvtest_setRecording(int on) {
    std::lock_guard guard(lock());
    server().recording = on != 0;
}

const char* vutarnsrvtest_log(void) {
    std::lock_guard guard(lock());
    Server& s = server();
    s.logCopy.clear();
    for (const auto& [device, line] : s.log) {
        if (!s.selected || *s.selected == device) s.logCopy += line;
    }
    return s.logCopy.c_str();
}

}  // extern "C"
