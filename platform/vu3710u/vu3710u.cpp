// Device utility stand-in: one board per device path handed out, each with its
// clocking status, module revision, temperature sensors, power rails, three
// calibration areas (a calibrated board's records by default) and injectable
// per-function faults, and one log of every call.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "DefaultAreas.h"
#include "vu_standin_fork_mutex.h"
#include "vu3710u.h"
#include "vu3710u_testcontrol.h"

namespace {

struct Area {
    std::vector<uint8_t> bytes;
    bool corrupt = false;
    std::optional<uint32_t> shortRead;
};

std::array<Area, 3> defaultAreas() {
    std::array<Area, 3> areas;
    for (int area = 0; area < 3; ++area) areas[area].bytes = vu3710u_standin::defaultArea(area);
    return areas;
}

// What a sensor or rail reads: a value, or a failure code.
struct Reading {
    double value = 0.0;
    int32_t code = 0;
};

struct Board {
    int32_t clockingStatus = 0;
    int32_t revision = 0;
    std::array<Reading, VU3710U_SENSORS> temperatures;
    std::array<Reading, VU3710U_SENSORS> powers;
    std::array<Area, 3> areas = defaultAreas();
    std::optional<std::string> pathBytes;
    std::map<std::string, int32_t> faults;
};

// The boards by the device path their properties generate, the paths handed
// out, the selection of the test controls and the log of every call.
struct Utility {
    // What the controls made while every board was selected: the state each
    // board made later starts in.
    Board common;
    std::map<std::string, Board> boards;
    // Each path handed out names the board it was handed out for.
    std::map<std::string, std::string, std::less<>> handedOut;
    // The generated path of the selected board; none: every board.
    std::optional<std::string> selected;
    // Calls are logged only while a test records them.
    bool recording = false;
    std::string log;
    std::string logCopy;

    Board& board(const std::string& generatedPath) {
        return boards.try_emplace(generatedPath, common).first->second;
    }

    // The board a path names: the one it was handed out for, else the one
    // whose properties generate it.
    std::string boardOf(const std::string& path) const {
        const auto found = handedOut.find(path);
        return found == handedOut.end() ? path : found->second;
    }

    // Runs change on the selected board, or on every board and those made
    // later.
    template <typename Change>
    void control(Change&& change) {
        if (selected) {
            change(board(*selected));
            return;
        }
        change(common);
        for (auto& entry : boards) change(entry.second);
    }

    void logCall(const char* function, const std::string& argument) {
        if (!recording) return;
        log += std::string(function) + "(" + argument + ")\n";
    }

    // The fault injected into function's calls on b, or 0.
    static int32_t faultOf(const Board& b, const char* function) {
        const auto fault = b.faults.find(function);
        return fault == b.faults.end() ? 0 : fault->second;
    }

    // Logs the call of a function taking a device path and finds the path's
    // board; the status is its fault or an unknown path's, 0 lets it go on.
    Board* enterOnDevice(const char* function, const char* path, const std::string& argument,
                         int32_t& status) {
        logCall(function, argument);
        const auto found = path == nullptr ? handedOut.end() : handedOut.find(path);
        if (found == handedOut.end()) {
            status = VU3710U_STANDIN_UNKNOWN_DEVICE;
            return nullptr;
        }
        Board& b = board(found->second);
        status = faultOf(b, function);
        return &b;
    }
};

std::mutex& lock() {
    static std::mutex mutex;
    return mutex;
}

// Held across a fork (registered as the library loads).
[[maybe_unused]] const bool forkHandlersRegistered =
    vu_standin_fork::HeldAcrossFork<lock>::registerAsLinked();

Utility& utility() {
    // Never destroyed: a call from an exit handler, or from a thread still
    // running while the process ends, still finds the devices.
    static Utility& instance = *new Utility;
    return instance;
}

std::string pathText(const char* path) { return path == nullptr ? "(null)" : path; }

template <typename T, typename Read>
int32_t query(const char* function, const char* path, T* out, Read read) {
    std::lock_guard guard(lock());
    int32_t code = 0;
    Board* b = utility().enterOnDevice(function, path, pathText(path), code);
    if (code != 0) return code;
    if (out == nullptr) return VU3710U_STANDIN_INVALID_ARGUMENT;
    *out = read(*b);
    return 0;
}

int32_t areaSize(const char* function, const char* path, int area, uint32_t* size) {
    return query(function, path, size,
                 [area](Board& b) { return static_cast<uint32_t>(b.areas[area].bytes.size()); });
}

int32_t readArea(const char* function, const char* path, int area, uint8_t* buffer, uint32_t size,
                 uint32_t* count) {
    std::lock_guard guard(lock());
    int32_t code = 0;
    Board* b = utility().enterOnDevice(function, path, pathText(path), code);
    if (code != 0) return code;
    if ((buffer == nullptr && size != 0) || count == nullptr) {
        return VU3710U_STANDIN_INVALID_ARGUMENT;
    }
    const Area& a = b->areas[area];
    uint32_t n = std::min<uint32_t>(size, static_cast<uint32_t>(a.bytes.size()));
    if (a.shortRead) n = std::min(n, *a.shortRead);
    if (n != 0) std::memcpy(buffer, a.bytes.data(), n);
    *count = n;
    return 0;
}

bool validArea(int area) { return area >= 0 && area < 3; }

// One sensor or rail of a table: logged as "path,number".
int32_t readSensor(const char* function, const char* path, int32_t number, double* out,
                   std::array<Reading, VU3710U_SENSORS> Board::*table) {
    std::lock_guard guard(lock());
    int32_t code = 0;
    Board* b = utility().enterOnDevice(function, path,
                                       pathText(path) + "," + std::to_string(number), code);
    if (code != 0) return code;
    if (out == nullptr || number < 0 || number >= VU3710U_SENSORS) {
        return VU3710U_STANDIN_INVALID_ARGUMENT;
    }
    const Reading& reading = (b->*table)[static_cast<size_t>(number)];
    if (reading.code != 0) return reading.code;
    *out = reading.value;
    return 0;
}

// Runs change on the boards the test controls select.
template <typename Change>
void control(Change&& change) {
    std::lock_guard guard(lock());
    utility().control(std::forward<Change>(change));
}

}  // namespace

extern "C" {

int32_t vu3710u_getDevicePath(uint32_t p1, uint32_t p10, uint32_t p11, uint32_t p12, char* buffer,
                              uint32_t size) {
    std::lock_guard guard(lock());
    Utility& u = utility();
    char generated[64];
    std::snprintf(generated, sizeof generated, "vu3710:%u/%u/%u/%u", p1, p10, p11, p12);
    u.logCall("vu3710u_getDevicePath", generated);
    Board& b = u.board(generated);
    if (const int32_t code = Utility::faultOf(b, "vu3710u_getDevicePath")) return code;
    if (buffer == nullptr || size == 0) return VU3710U_STANDIN_INVALID_ARGUMENT;
    if (b.pathBytes) {
        // Raw bytes, as a library that fills the whole buffer would write them.
        const uint32_t n = std::min<uint32_t>(size, static_cast<uint32_t>(b.pathBytes->size()));
        std::memcpy(buffer, b.pathBytes->data(), n);
        u.handedOut[std::string(b.pathBytes->data(), strnlen(b.pathBytes->data(), n))] = generated;
        return 0;
    }
    const size_t length = std::strlen(generated);
    if (length + 1 > size) return VU3710U_STANDIN_INVALID_ARGUMENT;
    std::memcpy(buffer, generated, length + 1);
    u.handedOut[generated] = generated;
    return 0;
}

int32_t vu3710u_readClockingStatus(const char* path, int32_t* value) {
    return query("vu3710u_readClockingStatus", path, value,
                 [](Board& b) { return b.clockingStatus; });
}

int32_t vu3710u_readModuleRevision(const char* path, int32_t* revision) {
    return query("vu3710u_readModuleRevision", path, revision,
                 [](Board& b) { return b.revision; });
}

int32_t vu3710u_readTemperature(const char* path, int32_t sensor, double* temperature) {
    return readSensor("vu3710u_readTemperature", path, sensor, temperature, &Board::temperatures);
}

int32_t vu3710u_readPower(const char* path, int32_t rail, double* power) {
    return readSensor("vu3710u_readPower", path, rail, power, &Board::powers);
}

int32_t vu3710u_isExternalCalCorrupt(const char* path, bool* corrupt) {
    return query("vu3710u_isExternalCalCorrupt", path, corrupt,
                 [](Board& b) { return b.areas[VU3710U_EXTERNAL].corrupt; });
}

int32_t vu3710u_isSelfCalCorrupt(const char* path, bool* corrupt) {
    return query("vu3710u_isSelfCalCorrupt", path, corrupt,
                 [](Board& b) { return b.areas[VU3710U_SELF].corrupt; });
}

int32_t vu3710u_readFactoryCalDataSize(const char* path, uint32_t* size) {
    return areaSize("vu3710u_readFactoryCalDataSize", path, VU3710U_FACTORY, size);
}

int32_t vu3710u_readExternalCalDataSize(const char* path, uint32_t* size) {
    return areaSize("vu3710u_readExternalCalDataSize", path, VU3710U_EXTERNAL, size);
}

int32_t vu3710u_readSelfCalDataSize(const char* path, uint32_t* size) {
    return areaSize("vu3710u_readSelfCalDataSize", path, VU3710U_SELF, size);
}

int32_t vu3710u_readFactoryCalData(const char* path, uint8_t* buffer, uint32_t size,
                                   uint32_t* count) {
    return readArea("vu3710u_readFactoryCalData", path, VU3710U_FACTORY, buffer, size, count);
}

int32_t vu3710u_readExternalCalData(const char* path, uint8_t* buffer, uint32_t size,
                                    uint32_t* count) {
    return readArea("vu3710u_readExternalCalData", path, VU3710U_EXTERNAL, buffer, size, count);
}

int32_t vu3710u_readSelfCalData(const char* path, uint8_t* buffer, uint32_t size,
                                uint32_t* count) {
    return readArea("vu3710u_readSelfCalData", path, VU3710U_SELF, buffer, size, count);
}

void vu3710utest_reset(void) {
    std::lock_guard guard(lock());
    utility() = Utility{};
}

void vu3710utest_selectDevice(const char* path) {
    std::lock_guard guard(lock());
    Utility& u = utility();
    u.selected.reset();
    if (path != nullptr) u.selected = u.boardOf(path);
}

void vu3710utest_setClockingStatus(int32_t value) {
    control([&](Board& b) { b.clockingStatus = value; });
}

void vu3710utest_setModuleRevision(int32_t revision) {
    control([&](Board& b) { b.revision = revision; });
}

void vu3710utest_setTemperature(int32_t sensor, double value, int32_t code) {
    if (sensor < 0 || sensor >= VU3710U_SENSORS) return;
    control([&](Board& b) { b.temperatures[sensor] = Reading{value, code}; });
}

void vu3710utest_setPower(int32_t rail, double value, int32_t code) {
    if (rail < 0 || rail >= VU3710U_SENSORS) return;
    control([&](Board& b) { b.powers[rail] = Reading{value, code}; });
}

void vu3710utest_setCorrupt(int area, bool corrupt) {
    if (!validArea(area)) return;
    control([&](Board& b) { b.areas[area].corrupt = corrupt; });
}

void vu3710utest_setArea(int area, const uint8_t* data, uint32_t size) {
    if (!validArea(area)) return;
    control([&](Board& b) { b.areas[area].bytes.assign(data, data + (data ? size : 0)); });
}

void vu3710utest_setShortRead(int area, uint32_t count) {
    if (!validArea(area)) return;
    control([&](Board& b) { b.areas[area].shortRead = count; });
}

void vu3710utest_setDevicePathBytes(const char* bytes, uint32_t length) {
    control([&](Board& b) { b.pathBytes = std::string(bytes, length); });
}

void vu3710utest_failCall(const char* function, int32_t code) {
    control([&](Board& b) { b.faults[function] = code; });
}

void vu3710utest_setRecording(bool on) {
    std::lock_guard guard(lock());
    utility().recording = on;
}

const char* vu3710utest_log(void) {
    std::lock_guard guard(lock());
    Utility& u = utility();
    u.logCopy = u.log;
    return u.logCopy.c_str();
}

}  // extern "C"
