// vuDavuv3710_ConfigureVertical on channels "0,1" of a simulated session
// opened with InitWithOptions, against the same ten writes (enabled, probe
// attenuation, range, offset, coupling of each channel) made directly through
// the device library (vu3710API_SetAttribute*) on a simulated device session,
// in the same run. vs_device_writes is the ratio of the two times per call
// (taken in turn, so that both see the same load): the cost of the IVI
// engine, the driver object and the bridge around the device writes.
// allocs/op counts the heap allocations per call in the timed loop, the
// engine stand-in's and the device library's included.
#include <benchmark/benchmark.h>

#include <string>

#include "AllocationCounter.h"
#include "SecondsPerCall.h"
#include "vu3710API.h"
#include "vuDavuv3710.h"

namespace {

constexpr const char* kSimulated3710 = "Simulate=1,DriverSetup=Model:3710;BoardType:PXIe";
// The product code the driver opens the simulated 3710 (PXIe) with.
constexpr int32_t kProductCode = 0x7820;

// Two settings that both reach the device: each call writes the other one.
struct Setting {
    double range;
    double offset;
    int32_t coupling;
    double probe;
};
constexpr Setting kSettings[2] = {{2.0, 0.1, 1, 1.0}, {5.0, 0.0, 0, 10.0}};

class Sessions {
  public:
    explicit Sessions(benchmark::State& state) {
        const ViStatus opened = vuDavuv3710_InitWithOptions(const_cast<ViRsrc>("PXI1Slot3"),
                                                            VI_FALSE, VI_TRUE, kSimulated3710, &vi);
        if (opened < 0) {
            ViStatus code = 0;
            ViChar text[512] = "";
            vuDavuv3710_GetError(VI_NULL, &code, sizeof text, text);
            state.SkipWithError(("driver session: " + std::to_string(opened) + " " + text).c_str());
            return;
        }
        const int32_t deviceOpened = vu3710API_OpenSimulatedSession(
            "PXI1Slot4", "ConfigureVerticalBench", kProductCode, &device, 1, nullptr);
        if (deviceOpened < 0) {
            state.SkipWithError(("device session: " + std::to_string(deviceOpened)).c_str());
        }
    }
    ~Sessions() {
        if (vi != VI_NULL) vuDavuv3710_close(vi);
        if (device != 0) vu3710API_CloseSession(device, nullptr);
    }
    Sessions(const Sessions&) = delete;
    Sessions& operator=(const Sessions&) = delete;

    ViStatus configureVertical(const Setting& s) const {
        return vuDavuv3710_ConfigureVertical(vi, "0,1", s.range, s.offset, s.coupling, s.probe,
                                             VI_TRUE);
    }
    int32_t deviceWrites(const Setting& s) const {
        int32_t result = 0;
        for (const char* channel : {"0", "1"}) {
            int32_t status = vu3710API_SetAttributeBoolean(
                device, channel, VUSCOPE_ATTR_CHANNEL_ENABLED, true, nullptr);
            if (status >= 0)
                status = vu3710API_SetAttributeDouble(
                    device, channel, VUSCOPE_ATTR_PROBE_ATTENUATION, s.probe, nullptr);
            if (status >= 0)
                status = vu3710API_SetAttributeDouble(device, channel, VUSCOPE_ATTR_VERTICAL_RANGE,
                                                      s.range, nullptr);
            if (status >= 0)
                status = vu3710API_SetAttributeDouble(device, channel, VUSCOPE_ATTR_VERTICAL_OFFSET,
                                                      s.offset, nullptr);
            if (status >= 0)
                status = vu3710API_SetAttributeInt32(
                    device, channel, VUSCOPE_ATTR_VERTICAL_COUPLING, s.coupling, nullptr);
            if (status < 0) return status;
            if (result == 0) result = status;
        }
        return result;
    }

    ViSession vi = VI_NULL;
    unsigned long device = 0;
};

void BM_ConfigureVertical(benchmark::State& state) {
    Sessions sessions(state);
    if (state.error_occurred()) return;
    if (sessions.configureVertical(kSettings[0]) < 0 || sessions.deviceWrites(kSettings[0]) < 0) {
        state.SkipWithError("a write failed");
        return;
    }
    size_t next = 1;
    const long before = vubench::allocationCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(sessions.configureVertical(kSettings[next]));
        next ^= 1;
    }
    state.counters["allocs/op"] = benchmark::Counter(
        static_cast<double>(vubench::allocationCount() - before), benchmark::Counter::kAvgIterations);
    state.counters["calls/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    const auto [deviceSeconds, driverSeconds] = vubench::secondsPerCallInTurn(
        [&] {
            benchmark::DoNotOptimize(sessions.deviceWrites(kSettings[next]));
            next ^= 1;
        },
        [&] {
            benchmark::DoNotOptimize(sessions.configureVertical(kSettings[next]));
            next ^= 1;
        });
    state.counters["device_writes_us"] = deviceSeconds * 1e6;
    state.counters["vs_device_writes"] = driverSeconds / deviceSeconds;
}

BENCHMARK(BM_ConfigureVertical)->Unit(benchmark::kMicrosecond);

}  // namespace
