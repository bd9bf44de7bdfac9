// Attribute writes and reads through the device call frame on a simulated
// session: time and heap allocations per call.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "vusdo/api/DeviceFrame.h"
#include "vusdo/api/TypedAttributeAccess.h"

namespace {

// Measures one attribute write or one attribute read per iteration, each run through the session
// frame with the handle of a simulated session. A fixture opens and registers that session before
// the loop and closes it when the benchmark returns. Both benchmarks compare the allocation count
// before and after the loop, so the fixture's own allocations stay out of the result.
constexpr int32_t kVerticalRange = 1250001;

// A simulated session registered with the library's manager for the run.
struct RegisteredSession {
    RegisteredSession() {
        vu3710API::UmbraSession* created = nullptr;
        vu3710API::openSimulatedUmbraSession(created, "PXI1Slot2", "BenchDev", 0x7820, 1);
        auto opened = vusdo::DeviceSessionRef::adopt(created);
        // The manager's mutex is held across the add, until the constructor returns.
        std::lock_guard<std::recursive_mutex> lock(vusdo::sessionManager().mutex());
        handle = vusdo::sessionManager().add(opened);
    }
    ~RegisteredSession() { vusdo::runCloseFrame(handle, nullptr); }
    unsigned long handle = 0;
};

void BM_FrameSetAttributeDouble(benchmark::State& state) {
    RegisteredSession session;
    double value = 1.0;
    const long before = vubench::allocationCount();
    for (auto _ : state) {
        // Alternates 2.0, 1.0, 2.0 and so on, so no write repeats the value written just before
        // it.
        value = value == 1.0 ? 2.0 : 1.0;
        benchmark::DoNotOptimize(vusdo::runSessionFrame(
            session.handle, nullptr, [&](vusdo::DavuvSession& s) {
                vusdo::setAttributeValue<double>(s, kVerticalRange, "0", value);
            }));
    }
    state.counters["allocs/op"] =
        benchmark::Counter(static_cast<double>(vubench::allocationCount() - before),
                           benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FrameSetAttributeDouble);

void BM_FrameGetAttributeDouble(benchmark::State& state) {
    RegisteredSession session;
    double value = 0.0;
    const long before = vubench::allocationCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(vusdo::runSessionFrame(
            session.handle, nullptr, [&](vusdo::DavuvSession& s) {
                vusdo::getAttributeValue<double>(s, kVerticalRange, "0", 0, value);
            }));
    }
    // kAvgIterations divides the total by the iterations: 3000 allocations in 1000 iterations show
    // as 3.
    state.counters["allocs/op"] =
        benchmark::Counter(static_cast<double>(vubench::allocationCount() - before),
                           benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FrameGetAttributeDouble);

}  // namespace
