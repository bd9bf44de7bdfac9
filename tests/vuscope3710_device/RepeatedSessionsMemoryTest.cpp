// A program that opens, acquires and closes in a loop on the platform
// stand-ins keeps its memory: after warm-up cycles, each further cycle of the
// real-device example's sequence (two channels of 1000 samples on "RIO0",
// scaled fetch) adds less than 64 bytes to the heap in use, through the device
// library on the FPGA stand-in, and through the driver's exports on the system
// configuration's device "PXI1Slot2" (which the driver takes for a real device
// and the system configuration simulates). Each runs in a child process of its
// own, with the stand-ins in their default state (nothing recorded; the
// route stand-in, loaded by path for the device library, keeps no log).
//
// The measure is the heap in use: under AddressSanitizer its own count of live
// bytes (the resident size there holds the quarantine of freed blocks, up to
// its limit, and says nothing of a leak), elsewhere the C library's. Without
// AddressSanitizer the resident size is held to half a kilobyte per cycle: it
// settles by whole pages over the first few hundred cycles, so a finer bound on
// it would measure the allocator's layout rather than what a cycle keeps.
#include <dlfcn.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "SessionTesting.h"
#include "vu3710API.h"
#include "vuDavuv3710.h"

#if defined(__SANITIZE_ADDRESS__)
#define VU_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VU_TEST_ASAN 1
#endif
#endif
#ifdef VU_TEST_ASAN
// The sanitizer runtime's count of the bytes the program holds.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace vutest {
namespace {

// Under AddressSanitizer, whose count of live bytes is exact, fewer cycles
// show the same bound in a fraction of the time.
#ifdef VU_TEST_ASAN
constexpr int kWarmUpCycles = 20;
constexpr int kMeasuredCycles = 80;
#else
constexpr int kWarmUpCycles = 100;
constexpr int kMeasuredCycles = 400;
#endif
constexpr double kHeapBytesPerCycle = 64.0;
constexpr double kResidentBytesPerCycle = 512.0;
constexpr int kSamples = 1000;

double heapInUse() {
#ifdef VU_TEST_ASAN
    return static_cast<double>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
#endif
}

double residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// Runs cycle kWarmUpCycles times, then kMeasuredCycles times, and checks the
// growth per measured cycle.
template <typename Cycle>
void expectSteadyMemory(Cycle&& cycle) {
    alarm(600);
    for (int i = 0; i < kWarmUpCycles; ++i) ASSERT_TRUE(cycle()) << "warm-up cycle " << i;
    const double heapBefore = heapInUse();
    const double residentBefore = residentBytes();
    for (int i = 0; i < kMeasuredCycles; ++i) ASSERT_TRUE(cycle()) << "cycle " << i;
    const double heapGrowth = (heapInUse() - heapBefore) / kMeasuredCycles;
    EXPECT_LT(heapGrowth, kHeapBytesPerCycle) << "heap bytes added per cycle";
#ifndef VU_TEST_ASAN
    const double residentGrowth = (residentBytes() - residentBefore) / kMeasuredCycles;
    EXPECT_LT(residentGrowth, kResidentBytesPerCycle) << "resident bytes added per cycle";
#else
    (void)residentBefore;
#endif
}

// Children with the route stand-in loaded, which real-device sessions load by
// name.
class RepeatedSessionsMemory : public SessionLifecycleTest {
  protected:
    void inChildWithRoutes(const std::function<void()>& body) {
        inChild(
            [&body] {
                void* routes = dlopen(VUROCOAPI_PATH, RTLD_NOW | RTLD_GLOBAL);
                ASSERT_NE(routes, nullptr) << dlerror();
                body();
            },
            false);
    }
};

// The example's sequence through the device library on the FPGA stand-in.
bool deviceCycle() {
    static double data[2][kSamples];
    static const char* const names[] = {"0", "1"};
    unsigned long session = 0;
    bool good = vu3710API_OpenSession("PXI1Slot2", "RIO0", "Dev1", "umbra.lvbitx", false, 0x7820,
                                      &session, 1, nullptr) >= 0;
    for (int c = 0; good && c < 2; ++c) {
        good = vu3710API_SetAttributeBoolean(session, names[c], VUSCOPE_ATTR_CHANNEL_ENABLED, true,
                                             nullptr) >= 0 &&
               vu3710API_SetAttributeDouble(session, names[c], VUSCOPE_ATTR_VERTICAL_RANGE, 10.0,
                                            nullptr) >= 0 &&
               vu3710API_SetAttributeBoolean(session, names[c],
                                             VUSCOPE_ATTR_FETCH_CHANNEL_SELECTED, true, nullptr) >= 0;
    }
    vu3710API_WaveformInfo info[2];
    void* buffers[2] = {data[0], data[1]};
    vu3710API_WaveformInfo* infos[2] = {&info[0], &info[1]};
    good = good &&
           vu3710API_SetAttributeInt64(session, nullptr, VUSCOPE_ATTR_HORZ_MIN_NUM_PTS, kSamples,
                                       nullptr) >= 0 &&
           vu3710API_SetAttributeInt64(session, nullptr, VUSCOPE_ATTR_HORZ_NUM_RECORDS, 1,
                                       nullptr) >= 0 &&
           vu3710API_SetAttributeString(session, nullptr, VUSCOPE_ATTR_TRIGGER_SOURCE,
                                        "VAL_IMMEDIATE", nullptr) >= 0 &&
           vu3710API_Commit(session, nullptr) >= 0 && vu3710API_Initiate(session, nullptr) >= 0 &&
           vu3710API_SetAttributeInt32(session, nullptr, VUSCOPE_ATTR_FETCH_DATA_TYPE,
                                       VUSCOPE_VAL_FETCH_DATA_TYPE_SCALED, nullptr) >= 0 &&
           vu3710API_Fetch(session, buffers, infos, 5.0, nullptr) >= 0 &&
           info[0].sampleCount == kSamples;
    if (!good) {
        std::vector<char> text(vu3710API_getLastErrorJSON(session, nullptr, 0) + 1, '\0');
        vu3710API_getLastErrorJSON(session, text.data(), text.size());
        ADD_FAILURE() << text.data();
    }
    if (session != 0 && vu3710API_CloseSession(session, nullptr) < 0) good = false;
    return good;
}

TEST_F(RepeatedSessionsMemory, DeviceLibraryCyclesKeepTheirMemory) {
    inChildWithRoutes([] { expectSteadyMemory(deviceCycle); });
}

// The same acquisition through the driver's exports.
bool driverCycle() {
    static ViReal64 samples[2 * kSamples];
    vu3710API_WaveformInfo info[2];
    ViSession vi = VI_NULL;
    const char* step = "InitWithOptions";
    ViStatus status = vuDavuv3710_InitWithOptions(const_cast<ViRsrc>("PXI1Slot2"), VI_FALSE,
                                                  VI_FALSE, "", &vi);
    const auto next = [&](const char* name, auto&& call) {
        if (status < 0) return;
        step = name;
        status = call();
    };
    next("ConfigureVertical", [&] {
        return vuDavuv3710_ConfigureVertical(vi, "0,1", 10.0, 0.0, VUSCOPE_VAL_VERTICAL_COUPLING_DC,
                                             1.0, VI_TRUE);
    });
    next("ConfigureHorizontalTiming", [&] {
        return vuDavuv3710_ConfigureHorizontalTiming(vi, 1.0e9, kSamples, 50.0, 1, VI_TRUE);
    });
    next("ConfigureTriggerImmediate", [&] { return vuDavuv3710_ConfigureTriggerImmediate(vi); });
    next("InitiateAcquisition", [&] { return vuDavuv3710_InitiateAcquisition(vi); });
    next("Fetch", [&] { return vuDavuv3710_Fetch(vi, "0,1", 5.0, kSamples, samples, info); });
    if (status < 0) {
        ViStatus code = status;
        char text[2048] = "";
        vuDavuv3710_GetError(vi, &code, sizeof text, text);
        ADD_FAILURE() << step << ": " << status << " " << text;
    }
    const bool closed = vi == VI_NULL || vuDavuv3710_close(vi) >= 0;
    return status >= 0 && closed && info[0].sampleCount == kSamples;
}

TEST_F(RepeatedSessionsMemory, DriverCyclesKeepTheirMemory) {
    inChild([] { expectSteadyMemory(driverCycle); }, false);
}

}  // namespace
}  // namespace vutest
