// The host destinations' work after a fetch. Row compaction of a
// two-dimensional finish (64 waveforms of 1 Mi int8 samples cut to 900 Ki) in
// bytes moved per second, with the ratio against a memmove of the same rows
// in the same run (should be at least 0.9); and the finish of a waveform-array
// destination of 10000 records, in time per record, beside the cost of one
// start-timestamp read (which the finish makes once).
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "SecondsPerCall.h"
#include "entrypoints/WDCBuffer.h"
#include "entrypoints/WSMultiBuffer.h"
#include "ivi_standin.h"
#include "vuDavuvCommon/RemoteSessionManager.h"
#include "vuDavuvCommon/SessionHelpers.h"
#include "vuscope3710/entrypoints/RecordingDriver.h"
#include "wsrt_standin.h"

namespace {

using namespace vuscopecommon;

constexpr size_t kWaveforms = 64;
constexpr size_t kRequested = size_t{1} << 20;
constexpr size_t kKept = 900 * 1024;
constexpr size_t kRecords = 10000;

const HostRuntime& runtime() {
    static const HostRuntime bound(RTLD_DEFAULT);
    return bound;
}

// The same moves as the finish: rows 1 .. 63 from the requested stride to the kept one.
void memmoveRows(uint8_t* elements) {
    for (size_t r = 1; r < kWaveforms; ++r)
        std::memmove(elements + r * kKept, elements + r * kRequested, kKept);
}

void rowCompaction(benchmark::State& state) {
    WsHandle data = DSNewHandle(8);
    WsHandle infos = DSNewHandle(8);
    tWSMultiBuffer<2, signed char> destination(runtime(), 0, kSampleInt8, data, infos);
    SamplePointers pointers;
    WaveformInfoRecord* records = nullptr;
    if (destination.prepare(1, kRequested, kWaveforms, 1, pointers, &records) < 0) {
        state.SkipWithError("prepare failed");
        return;
    }
    for (size_t i = 0; i < kWaveforms; ++i) {
        records[i].sampleCount = static_cast<int32_t>(kKept);
        std::memset(pointers[i], static_cast<int>(i), kRequested);
    }
    // Finishing again repeats the same moves over the same block.
    for (auto _ : state) {
        destination.finish(VI_SUCCESS);
        benchmark::ClobberMemory();
    }
    const double moved = static_cast<double>((kWaveforms - 1) * kKept);
    state.SetBytesProcessed(static_cast<int64_t>(moved) * static_cast<int64_t>(state.iterations()));
    // The baseline moves the same rows of a plain block, with the elements at
    // the same offset; both are timed alternately, the best of three kept.
    std::vector<uint8_t> plain(8 + kWaveforms * kRequested, 1);
    double baseline = 1e9;
    double finish = 1e9;
    for (int round = 0; round < 3; ++round) {
        baseline = std::min(baseline, vubench::secondsPerCall([&] {
                                memmoveRows(plain.data() + 8);
                                benchmark::ClobberMemory();
                            }));
        finish = std::min(finish, vubench::secondsPerCall([&] {
                              destination.finish(VI_SUCCESS);
                              benchmark::ClobberMemory();
                          }));
    }
    state.counters["vs_memmove"] = baseline / finish;
    DSDisposeHandle(data);
    DSDisposeHandle(infos);
}
BENCHMARK(rowCompaction)->Unit(benchmark::kMillisecond);

// An engine session holding a recording driver object, whose start timestamp
// read is the gate's whole cost.
class TimestampSession {
  public:
    TimestampSession() {
        IviStandIn_Reset();
        ok_ = Ivi_SpecificDriverNew("vuDavuv", "", &vi) >= 0 &&
              Ivi_AddAttributeViAddr(vi, kDriverObjectAttribute, "VUSCOPE_ATTR_CPP_CLASS_PTR",
                                     nullptr, IVI_VAL_HIDDEN, nullptr, nullptr) >= 0 &&
              Ivi_AddAttributeViAddr(vi, kRemoteSessionManagerAttribute,
                                     "VUSCOPE_ATTR_REMOTE_SESSION_MANAGER_PTR", nullptr,
                                     IVI_VAL_HIDDEN, nullptr, nullptr) >= 0 &&
              Ivi_SetAttributeViAddr(vi, VI_NULL, kDriverObjectAttribute, 0, &driver) >= 0;
    }
    ~TimestampSession() { IviStandIn_Reset(); }
    TimestampSession(const TimestampSession&) = delete;
    TimestampSession& operator=(const TimestampSession&) = delete;
    bool ok() const { return ok_; }

    // Answers without recording, as the device layer would.
    class Driver final : public vutest::RecordingDriver {
      public:
        ViStatus getStartTimestampInformation(ViSession, ViUInt32*, ViUInt32*, ViUInt32* seconds,
                                              ViUInt32*, ViReal64*) override {
            *seconds = 100;
            return VI_SUCCESS;
        }
    } driver;
    ViSession vi = 0;

  private:
    bool ok_ = false;
};

void waveformArrayFinish(benchmark::State& state) {
    TimestampSession session;
    if (!session.ok()) {
        state.SkipWithError("session set-up failed");
        return;
    }
    WsHandle infos = DSNewHandle(8);
    for (auto _ : state) {
        state.PauseTiming();
        WsObject* array = WsStandIn_NewWaveformArray();
        auto destination =
            std::make_unique<tWDCBuffer>(runtime(), session.vi, kSampleReal64, 1, array, &infos);
        SamplePointers pointers;
        WaveformInfoRecord* records = nullptr;
        destination->prepare(1, 4, kRecords, 1, pointers, &records);
        for (size_t i = 0; i < kRecords; ++i) {
            records[i] = WaveformInfoRecord{
                2.0 + static_cast<double>(i) * 1e-3, 1e-3, 1e-9, 3, 0, 0.0, 1.0, 0.0, 0.0};
        }
        state.ResumeTiming();
        destination->finish(VI_SUCCESS);
        state.PauseTiming();
        destination.reset();
        WsStandIn_DeleteObject(array);
        state.ResumeTiming();
    }
    state.counters["per_record"] = benchmark::Counter(
        static_cast<double>(kRecords),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["timestamp_read"] =
        vubench::secondsPerCall([&] { benchmark::DoNotOptimize(readStartTimestamp(session.vi)); });
    DSDisposeHandle(infos);
}
BENCHMARK(waveformArrayFinish)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
