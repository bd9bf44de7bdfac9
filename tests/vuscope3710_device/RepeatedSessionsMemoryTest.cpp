// A program that opens, acquires and closes in a loop keeps its memory: each
// further cycle of the real-device example's sequence (two channels of 1000
// samples on "RIO0", scaled fetch) through the device library on the FPGA
// stand-in adds less than 64 bytes to the heap in use. It runs in a child
// process of its own, with the stand-ins in their default state (nothing
// recorded; the route stand-in, loaded by path, keeps no log). The same
// through the driver's exports is a test of the end-to-end program, which
// runs on the stand-ins the driver loads by name.
#include <dlfcn.h>
#include <unistd.h>

#include <vector>

#include "SessionTesting.h"
#include "testing/SteadyMemory.h"
#include "vu3710API.h"

namespace vutest {
namespace repeated_sessions_memory_test {

namespace {

constexpr int kSamples = 1000;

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
    inChildWithRoutes([] {
        alarm(600);
        expectSteadyMemory(deviceCycle);
    });
}

}  // namespace

}  // namespace repeated_sessions_memory_test
}  // namespace vutest
