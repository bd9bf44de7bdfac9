// Device utility stand-in: one board with its device path, clocking status,
// module revision, temperature sensors, power rails and three calibration
// areas (the canonical records by default), a call log and injectable per-function faults.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "CanonicalAreas.h"
#include "vu3710u.h"
#include "vu3710u_testcontrol.h"

namespace {

struct Area {
    std::vector<uint8_t> bytes;
    bool corrupt = false;
    std::optional<uint32_t> shortRead;
};

std::array<Area, 3> canonicalAreas() {
    std::array<Area, 3> areas;
    for (int area = 0; area < 3; ++area) areas[area].bytes = vu3710u_standin::canonicalArea(area);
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
    std::array<Area, 3> areas = canonicalAreas();
    std::optional<std::string> pathBytes;
    std::string currentPath;
    std::map<std::string, int32_t> faults;
    std::string log;
    std::string logCopy;
};

std::mutex& lock() {
    static std::mutex mutex;
    return mutex;
}

Board& board() {
    static Board instance;
    return instance;
}

// Logs the call and returns its injected fault, or 0.
int32_t enter(Board& b, const char* function, const std::string& argument) {
    b.log += std::string(function) + "(" + argument + ")\n";
    const auto fault = b.faults.find(function);
    return fault == b.faults.end() ? 0 : fault->second;
}

// Logs the call and checks its fault and device path; 0 lets it go on.
int32_t enterOnDevice(Board& b, const char* function, const char* path) {
    const std::string text = path == nullptr ? "(null)" : path;
    if (const int32_t code = enter(b, function, text)) return code;
    if (path == nullptr || b.currentPath.empty() || text != b.currentPath) {
        return VU3710U_STANDIN_UNKNOWN_DEVICE;
    }
    return 0;
}

template <typename T, typename Read>
int32_t query(const char* function, const char* path, T* out, Read read) {
    std::lock_guard guard(lock());
    Board& b = board();
    if (const int32_t code = enterOnDevice(b, function, path)) return code;
    if (out == nullptr) return VU3710U_STANDIN_INVALID_ARGUMENT;
    *out = read(b);
    return 0;
}

int32_t areaSize(const char* function, const char* path, int area, uint32_t* size) {
    return query(function, path, size,
                 [area](Board& b) { return static_cast<uint32_t>(b.areas[area].bytes.size()); });
}

int32_t readArea(const char* function, const char* path, int area, uint8_t* buffer, uint32_t size,
                 uint32_t* count) {
    std::lock_guard guard(lock());
    Board& b = board();
    if (const int32_t code = enterOnDevice(b, function, path)) return code;
    if ((buffer == nullptr && size != 0) || count == nullptr) {
        return VU3710U_STANDIN_INVALID_ARGUMENT;
    }
    const Area& a = b.areas[area];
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
    Board& b = board();
    const std::string text = std::string(path == nullptr ? "(null)" : path) + "," +
                             std::to_string(number);
    if (const int32_t code = enter(b, function, text)) return code;
    if (path == nullptr || b.currentPath.empty() || path != b.currentPath) {
        return VU3710U_STANDIN_UNKNOWN_DEVICE;
    }
    if (out == nullptr || number < 0 || number >= VU3710U_SENSORS) {
        return VU3710U_STANDIN_INVALID_ARGUMENT;
    }
    const Reading& reading = (b.*table)[static_cast<size_t>(number)];
    if (reading.code != 0) return reading.code;
    *out = reading.value;
    return 0;
}

}  // namespace

extern "C" {

int32_t vu3710u_getDevicePath(uint32_t p1, uint32_t p10, uint32_t p11, uint32_t p12, char* buffer,
                              uint32_t size) {
    std::lock_guard guard(lock());
    Board& b = board();
    char generated[64];
    std::snprintf(generated, sizeof generated, "vu3710:%u/%u/%u/%u", p1, p10, p11, p12);
    if (const int32_t code = enter(b, "vu3710u_getDevicePath", generated)) return code;
    if (buffer == nullptr || size == 0) return VU3710U_STANDIN_INVALID_ARGUMENT;
    if (b.pathBytes) {
        // Raw bytes, as a library that fills the whole buffer would write them.
        const uint32_t n = std::min<uint32_t>(size, static_cast<uint32_t>(b.pathBytes->size()));
        std::memcpy(buffer, b.pathBytes->data(), n);
        b.currentPath.assign(b.pathBytes->data(), strnlen(b.pathBytes->data(), n));
        return 0;
    }
    const size_t length = std::strlen(generated);
    if (length + 1 > size) return VU3710U_STANDIN_INVALID_ARGUMENT;
    std::memcpy(buffer, generated, length + 1);
    b.currentPath = generated;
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
    board() = Board{};
}

void vu3710utest_setClockingStatus(int32_t value) {
    std::lock_guard guard(lock());
    board().clockingStatus = value;
}

void vu3710utest_setModuleRevision(int32_t revision) {
    std::lock_guard guard(lock());
    board().revision = revision;
}

void vu3710utest_setTemperature(int32_t sensor, double value, int32_t code) {
    std::lock_guard guard(lock());
    if (sensor >= 0 && sensor < VU3710U_SENSORS) board().temperatures[sensor] = Reading{value, code};
}

void vu3710utest_setPower(int32_t rail, double value, int32_t code) {
    std::lock_guard guard(lock());
    if (rail >= 0 && rail < VU3710U_SENSORS) board().powers[rail] = Reading{value, code};
}

void vu3710utest_setCorrupt(int area, bool corrupt) {
    std::lock_guard guard(lock());
    if (validArea(area)) board().areas[area].corrupt = corrupt;
}

void vu3710utest_setArea(int area, const uint8_t* data, uint32_t size) {
    std::lock_guard guard(lock());
    if (validArea(area)) board().areas[area].bytes.assign(data, data + (data ? size : 0));
}

void vu3710utest_setShortRead(int area, uint32_t count) {
    std::lock_guard guard(lock());
    if (validArea(area)) board().areas[area].shortRead = count;
}

void vu3710utest_setDevicePathBytes(const char* bytes, uint32_t length) {
    std::lock_guard guard(lock());
    board().pathBytes = std::string(bytes, length);
}

void vu3710utest_failCall(const char* function, int32_t code) {
    std::lock_guard guard(lock());
    board().faults[function] = code;
}

const char* vu3710utest_log(void) {
    std::lock_guard guard(lock());
    board().logCopy = board().log;
    return board().logCopy.c_str();
}

}  // extern "C"
