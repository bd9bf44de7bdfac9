// A typed attribute write through the driver's dispatching gate
// (vuDavuv3710_SetAttributeViReal64: session lock, remote-session check,
// driver object from the session, operation, unlock) against the same write
// made directly through the device library (vu3710API_SetAttributeDouble) on
// a simulated device session, in the same run. The driver object forwards the
// write to that device session, so the ratio of the two is the gate's cost.
// Counters per call: heap allocations in all, those of the engine stand-in's
// own calls (lock, two attribute reads, unlock, made alone), and the error
// records made (each would be translated).
// BM_SessionSetAttributeViReal64 makes the same write on a real simulated
// driver session opened by vuDavuv3710_InitWithOptions (engine, driver object
// and bridge as a user has them), against the device write in the same run.
// BM_SessionEngineCall times, on such a session, each engine call a write
// makes (the lock pair, one hidden-attribute read, the attribute's flags, its
// capability name), each against the device write in turn: the part of the
// write the engine takes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "AllocationCounter.h"
#include "SecondsPerCall.h"
#include "ivi_standin.h"
#include "vu3710API.h"
#include "vuDavuv3710.h"
#include "vuDavuvCommon/RemoteSessionManager.h"
#include "vuDavuvCommon/SessionHelpers.h"
#include "vuscope3710/entrypoints/RecordingDriver.h"

namespace {

constexpr int32_t kProductCode = 0x7820;
constexpr ViStatus kWarning = 0x3FFA0101;

// Writes through the device library's session; a warning can be added.
class ForwardingDriver final : public vutest::RecordingDriver {
  public:
    ViStatus setAttributeViReal64(ViSession, ViConstString channel, ViAttr attribute, ViReal64 value) override {
        const int32_t status = vu3710API_SetAttributeDouble(device, channel, static_cast<int32_t>(attribute), value,
                                                            nullptr);
        return status < 0 ? status : warning;
    }
    unsigned long device = 0;
    ViStatus warning = VI_SUCCESS;
};

// An engine session holding the driver object (no remote-session object, as a
// simulated session) and a simulated device session.
class Sessions {
  public:
    explicit Sessions(benchmark::State& state) {
        IviStandIn_Reset();
        if (vu3710API_OpenSimulatedSession("PXI1Slot2", "GateBenchDev", kProductCode, &driver.device, 1, nullptr) < 0 ||
            Ivi_SpecificDriverNew("vuDavuv", "", &vi) < 0 ||
            Ivi_AddAttributeViAddr(vi, vuscopecommon::kDriverObjectAttribute, "VUSCOPE_ATTR_CPP_CLASS_PTR", nullptr,
                                   IVI_VAL_HIDDEN, nullptr, nullptr) < 0 ||
            Ivi_AddAttributeViAddr(vi, vuscopecommon::kRemoteSessionManagerAttribute,
                                   "VUSCOPE_ATTR_REMOTE_SESSION_MANAGER_PTR", nullptr, IVI_VAL_HIDDEN, nullptr,
                                   nullptr) < 0 ||
            Ivi_SetAttributeViAddr(vi, VI_NULL, vuscopecommon::kDriverObjectAttribute, 0, &driver) < 0) {
            state.SkipWithError("session set-up failed");
        }
    }
    ~Sessions() {
        if (driver.device != 0) vu3710API_CloseSession(driver.device, nullptr);
        IviStandIn_Reset();
    }
    Sessions(const Sessions&) = delete;
    Sessions& operator=(const Sessions&) = delete;

    ForwardingDriver driver;
    ViSession vi = 0;
};

// The engine calls the gate makes, alone: their allocations per call.
double engineAllocationsPerGate(ViSession vi) {
    constexpr int kCalls = 1000;
    const long before = vubench::allocationCount();
    for (int i = 0; i < kCalls; ++i) {
        ViAddr object = nullptr;
        Ivi_LockSession(vi, VI_NULL);
        Ivi_GetAttributeViAddr(vi, VI_NULL, vuscopecommon::kRemoteSessionManagerAttribute, 0, &object);
        Ivi_GetAttributeViAddr(vi, VI_NULL, vuscopecommon::kDriverObjectAttribute, 0, &object);
        Ivi_UnlockSession(vi, VI_NULL);
    }
    return static_cast<double>(vubench::allocationCount() - before) / kCalls;
}

template <typename Call>
void measure(benchmark::State& state, ViSession vi, Call&& call) {
    if (state.error_occurred()) return;
    const ViStatus first = call();
    if (first < 0) {
        state.SkipWithError(("write failed: " + std::to_string(first)).c_str());
        return;
    }
    const long before = vubench::allocationCount();
    for (auto _ : state) benchmark::DoNotOptimize(call());
    const double allocations = static_cast<double>(vubench::allocationCount() - before);
    state.counters["allocs/op"] = benchmark::Counter(allocations, benchmark::Counter::kAvgIterations);
    // Error records are counted on calls of their own, with the engine's
    // recording on (off while timing, as a real engine records nothing).
    constexpr int kCountedCalls = 100;
    IviStandIn_SetRecording(VI_TRUE);
    const int records = IviStandIn_CallCount("Ivi_SetErrorInfo");
    for (int i = 0; i < kCountedCalls; ++i) benchmark::DoNotOptimize(call());
    state.counters["errorRecords/op"] =
        static_cast<double>(IviStandIn_CallCount("Ivi_SetErrorInfo") - records) / kCountedCalls;
    IviStandIn_SetRecording(VI_FALSE);
    if (vi != 0) state.counters["engineAllocs/op"] = engineAllocationsPerGate(vi);
}

void BM_GateSetAttributeViReal64(benchmark::State& state, bool warning) {
    Sessions sessions(state);
    sessions.driver.warning = warning ? kWarning : VI_SUCCESS;
    double value = 1.0;
    measure(state, sessions.vi, [&] {
        value = value == 1.0 ? 2.0 : 1.0;
        return vuDavuv3710_SetAttributeViReal64(sessions.vi, "0", VUSCOPE_ATTR_VERTICAL_RANGE, value);
    });
}

void BM_DeviceSetAttributeDouble(benchmark::State& state) {
    Sessions sessions(state);
    double value = 1.0;
    measure(state, 0, [&] {
        value = value == 1.0 ? 2.0 : 1.0;
        return vu3710API_SetAttributeDouble(sessions.driver.device, "0", VUSCOPE_ATTR_VERTICAL_RANGE, value,
                                            nullptr);
    });
}

// A simulated driver session as a user opens it, and a device session.
class OpenedSessions {
  public:
    explicit OpenedSessions(benchmark::State& state) {
        IviStandIn_Reset();
        const ViStatus opened = vuDavuv3710_InitWithOptions(
            const_cast<ViRsrc>("PXI1Slot5"), VI_FALSE, VI_TRUE,
            "Simulate=1,DriverSetup=Model:3710;BoardType:PXIe", &vi);
        if (opened < 0) {
            state.SkipWithError(("driver session: " + std::to_string(opened)).c_str());
        } else if (vu3710API_OpenSimulatedSession("PXI1Slot6", "GateBenchDevice", kProductCode,
                                                  &device, 1, nullptr) < 0) {
            state.SkipWithError("device session failed");
        }
    }
    ~OpenedSessions() {
        if (vi != VI_NULL) vuDavuv3710_close(vi);
        if (device != 0) vu3710API_CloseSession(device, nullptr);
        IviStandIn_Reset();
    }
    OpenedSessions(const OpenedSessions&) = delete;
    OpenedSessions& operator=(const OpenedSessions&) = delete;

    ViSession vi = VI_NULL;
    unsigned long device = 0;
};

void BM_SessionSetAttributeViReal64(benchmark::State& state) {
    OpenedSessions sessions(state);
    if (state.error_occurred()) return;
    double value = 1.0;
    const auto driverWrite = [&] {
        value = value == 1.0 ? 2.0 : 1.0;
        return vuDavuv3710_SetAttributeViReal64(sessions.vi, "0", VUSCOPE_ATTR_VERTICAL_RANGE, value);
    };
    const auto deviceWrite = [&] {
        value = value == 1.0 ? 2.0 : 1.0;
        return vu3710API_SetAttributeDouble(sessions.device, "0", VUSCOPE_ATTR_VERTICAL_RANGE, value,
                                            nullptr);
    };
    if (deviceWrite() < 0) {
        state.SkipWithError("device write failed");
        return;
    }
    measure(state, 0, driverWrite);
    const auto [perDevice, perDriver] = vubench::secondsPerCallInTurn(deviceWrite, driverWrite);
    state.counters["device_ns"] = perDevice * 1e9;
    state.counters["vs_device"] = perDriver / perDevice;
}

// One engine call a driver write makes, against the device write, in turn.
// The reads are timed with the session lock held, as the driver makes them.
template <typename EngineCall>
void BM_SessionEngineCall(benchmark::State& state, EngineCall engineCall, bool underLock) {
    OpenedSessions sessions(state);
    if (state.error_occurred()) return;
    if (underLock && Ivi_LockSession(sessions.vi, VI_NULL) < 0) {
        state.SkipWithError("lock failed");
        return;
    }
    struct Unlock {
        ViSession vi;
        bool held;
        ~Unlock() {
            if (held) Ivi_UnlockSession(vi, VI_NULL);
        }
    } unlock{sessions.vi, underLock};
    double value = 1.0;
    const auto deviceWrite = [&] {
        value = value == 1.0 ? 2.0 : 1.0;
        return vu3710API_SetAttributeDouble(sessions.device, "0", VUSCOPE_ATTR_VERTICAL_RANGE, value,
                                            nullptr);
    };
    const auto call = [&] { return engineCall(sessions.vi); };
    if (deviceWrite() < 0 || call() < 0) {
        state.SkipWithError("call failed");
        return;
    }
    const long before = vubench::allocationCount();
    for (auto _ : state) benchmark::DoNotOptimize(call());
    state.counters["allocs/op"] = benchmark::Counter(static_cast<double>(vubench::allocationCount() - before),
                                                     benchmark::Counter::kAvgIterations);
    const auto [perDevice, perCall] = vubench::secondsPerCallInTurn(deviceWrite, call);
    state.counters["device_ns"] = perDevice * 1e9;
    state.counters["vs_device"] = perCall / perDevice;
}

ViStatus lockPair(ViSession vi) {
    const ViStatus locked = Ivi_LockSession(vi, VI_NULL);
    return locked < 0 ? locked : Ivi_UnlockSession(vi, VI_NULL);
}

ViStatus hiddenAttributeRead(ViSession vi) {
    ViAddr object = nullptr;
    return Ivi_GetAttributeViAddr(vi, VI_NULL, vuscopecommon::kDriverObjectAttribute, 0, &object);
}

ViStatus attributeFlags(ViSession vi) {
    IviAttrFlags flags = 0;
    return Ivi_GetAttributeFlags(vi, VUSCOPE_ATTR_VERTICAL_RANGE, &flags);
}

ViStatus attributeCapability(ViSession vi) {
    ViConstString name = nullptr;
    return Ivi_GetAttributeRepCapName(vi, VUSCOPE_ATTR_VERTICAL_RANGE, &name);
}

BENCHMARK(BM_DeviceSetAttributeDouble);
BENCHMARK(BM_SessionSetAttributeViReal64);
BENCHMARK_CAPTURE(BM_SessionEngineCall, LockPair, lockPair, false);
BENCHMARK_CAPTURE(BM_SessionEngineCall, HiddenAttributeRead, hiddenAttributeRead, true);
BENCHMARK_CAPTURE(BM_SessionEngineCall, AttributeFlags, attributeFlags, true);
BENCHMARK_CAPTURE(BM_SessionEngineCall, AttributeCapability, attributeCapability, true);
BENCHMARK_CAPTURE(BM_GateSetAttributeViReal64, WithoutWarning, false);
BENCHMARK_CAPTURE(BM_GateSetAttributeViReal64, WithWarning, true);

}  // namespace
