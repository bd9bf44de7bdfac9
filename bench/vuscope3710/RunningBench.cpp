// The running measurements' records, beside same-run copies of their earlier
// code paths (RunningBaselines.h). The accumulated voltage histogram: an
// acquisition of K records of 1,000 samples entered at 65,536 and 1,048,576
// bins, the histogram's own computation of each record (the record's
// identity marked, then its compute, as a request reaches it) against the
// histogram that kept a whole array of bins per record and the one that kept
// nothing per record, with the heap each keeps after the acquisition; and
// the same records requested again (each waveform answering the histogram
// right after its record entered) against their first request. The array
// average: K records of 10,000 samples requested again through the library,
// each with new values (a device that draws new noise at each fetch) or as
// it was, in µs per record, against the average that took itself again
// over every record for each record replaced, and beside the same records
// fetched and delivered as they are.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdint>
#include <vector>

#include "BenchRecords.h"
#include "RunningBaselines.h"
#include "SecondsPerCall.h"
#include "measurements/baseMeas.h"
#include "measurements/measLib.h"

namespace {

using runningbaselines::AverageRebuiltPerRecord;
using runningbaselines::Bins;
using runningbaselines::HistogramOfOneArray;
using runningbaselines::HistogramOfWholeArrays;

std::vector<std::vector<double>> noiseRecords(size_t records, uint32_t n, uint64_t seed) {
    std::vector<std::vector<double>> all;
    for (size_t k = 0; k < records; ++k) all.push_back(benchrecords::noise(n, seed + k, 9.0));
    return all;
}

using benchrecords::load;

// Heap bytes in use (large blocks, mapped of their own, among them).
double heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd);
}

// A library whose accumulated voltage histogram has bins over ±10 V, laid
// out; records enter through the histogram's own computation.
struct HistogramRig {
    HistogramRig(int32_t bins, const std::vector<double>& first) {
        lib.settings.voltageHistogramSize = bins;
        load(samples, first);
        lib.markAcquiredRecord(acquisition, 0);
        double v = 0;
        ok = lib.computeScalar(4004, &v) == 0;
        histogram = lib.measurement(4004);
    }
    // Record k of the current acquisition, as a request reaches the histogram.
    double take(int64_t k, const std::vector<double>& x) {
        lib.markAcquiredRecord(acquisition, k);
        return histogram->compute(x.data(), static_cast<uint32_t>(x.size()), 1e-6, 0.0);
    }
    double acquisitionOf(const std::vector<std::vector<double>>& records) {
        ++acquisition;
        double added = 0;
        for (size_t k = 0; k < records.size(); ++k) added += take(static_cast<int64_t>(k), records[k]);
        return added;
    }
    double again(const std::vector<std::vector<double>>& records) {
        double added = 0;
        for (size_t k = 0; k < records.size(); ++k) added += take(static_cast<int64_t>(k), records[k]);
        return added;
    }

    measArray samples;
    measLib lib{&samples};
    baseMeas* histogram = nullptr;
    uint64_t acquisition = 1;
    bool ok = false;
};

void BM_HistogramAcquisitionBesideEarlierPaths(benchmark::State& state) {
    const auto bins = static_cast<int32_t>(state.range(0));
    const auto records = static_cast<size_t>(state.range(1));
    const auto x = noiseRecords(records, 1000, 7);
    const Bins layout{-10.0, 20.0 / bins, static_cast<double>(bins)};
    const double heapBefore = heapInUse();
    HistogramRig rig(bins, x[0]);
    double sink = 0;
    const auto measured = [&] { sink += rig.acquisitionOf(x); };
    measured();
    const double keptNow = heapInUse() - heapBefore;
    double keptWhole = 0;
    {
        const double before = heapInUse();
        HistogramOfWholeArrays whole(layout);
        for (size_t k = 0; k < records; ++k) whole.take(k, x[k].data(), 1000);
        keptWhole = heapInUse() - before;
    }
    HistogramOfWholeArrays whole(layout);
    HistogramOfOneArray one(layout);
    const auto wholeArrays = [&] {
        whole.startAcquisition();
        for (size_t k = 0; k < records; ++k) sink += whole.take(k, x[k].data(), 1000);
    };
    const auto oneArray = [&] {
        for (size_t k = 0; k < records; ++k) sink += one.take(x[k].data(), 1000);
    };
    for (auto _ : state) measured();
    const auto [now, wholeTime, oneTime] = vubench::medianSecondsPerCallInTurn(5, measured, wholeArrays, oneArray);
    benchmark::DoNotOptimize(sink);
    state.counters["us/acquisition"] = now * 1e6;
    state.counters["vs_whole_arrays"] = now / wholeTime;
    state.counters["vs_one_array"] = now / oneTime;
    state.counters["kept_MB"] = keptNow / 1e6;
    state.counters["whole_arrays_kept_MB"] = keptWhole / 1e6;
    state.counters["bin_array_MB"] = bins * 8.0 / 1e6;
    if (!rig.ok) state.SkipWithError("the histogram failed");
}
BENCHMARK(BM_HistogramAcquisitionBesideEarlierPaths)
    ->ArgNames({"bins", "records"})
    ->ArgsProduct({{65536, 1048576}, {1, 16, 64}})
    ->Unit(benchmark::kMicrosecond);

// The records of an acquisition requested again, in order (each waveform the
// histogram right after its record entered), against their first request.
void BM_HistogramRequestAgainBesideTheFirst(benchmark::State& state) {
    const auto bins = static_cast<int32_t>(state.range(0));
    const auto records = static_cast<size_t>(state.range(1));
    const auto x = noiseRecords(records, 1000, 11);
    HistogramRig rig(bins, x[0]);
    double sink = rig.acquisitionOf(x);
    const auto again = [&] { sink += rig.again(x); };
    const auto first = [&] { sink += rig.acquisitionOf(x); };
    for (auto _ : state) again();
    const auto [againTime, firstTime] = vubench::medianSecondsPerCallInTurn(5, again, first);
    benchmark::DoNotOptimize(sink);
    state.counters["us/record_again"] = againTime * 1e6 / static_cast<double>(records);
    state.counters["vs_first"] = againTime / firstTime;
    if (!rig.ok) state.SkipWithError("the histogram failed");
}
BENCHMARK(BM_HistogramRequestAgainBesideTheFirst)
    ->ArgNames({"bins", "records"})
    ->Args({65536, 1000})
    ->Unit(benchmark::kMicrosecond);

// K records of 10^4 samples requested again through the library (ARRAY_AVERAGE
// of each), with new values (1) or as they were (0), against the average
// that took itself again over every record for each one replaced.
void BM_AverageRequestAgainBesideTheRebuildPerRecord(benchmark::State& state) {
    const auto records = static_cast<size_t>(state.range(0));
    const bool newValues = state.range(1) != 0;
    constexpr uint32_t n = 10000;
    const std::vector<std::vector<double>> sets[2] = {noiseRecords(records, n, 3), noiseRecords(records, n, 5)};
    measArray samples;
    measLib lib(&samples);
    std::vector<double> out(n);
    uint32_t count = 0;
    double firstX = 0, increment = 0;
    bool failed = false;
    int which = 0;
    const auto request = [&](uint32_t id, uint64_t acquisition, const std::vector<std::vector<double>>& x) {
        for (size_t k = 0; k < records; ++k) {
            load(samples, x[k]);
            lib.markAcquiredRecord(acquisition, static_cast<int64_t>(k));
            failed = lib.computeArray(id, n, out.data(), &count, &firstX, &increment) != 0 || failed;
        }
        benchmark::DoNotOptimize(out.data());
    };
    request(4016, 1, sets[0]);
    const auto again = [&] {
        if (newValues) which ^= 1;
        request(4016, 1, sets[which]);
    };
    // The same records fetched and delivered as they are (NO_MEASUREMENT):
    // what a request costs around the average's own work.
    const auto plain = [&] { request(4000, 1, sets[which]); };
    AverageRebuiltPerRecord old;
    int oldWhich = 0;
    for (size_t k = 0; k < records; ++k) old.take(k, sets[0][k].data(), n);
    const auto oldAgain = [&] {
        if (newValues) oldWhich ^= 1;
        for (size_t k = 0; k < records; ++k) old.take(k, sets[oldWhich][k].data(), n);
        benchmark::DoNotOptimize(old.average().data());
    };
    for (auto _ : state) again();
    const auto [now, before, around] = vubench::medianSecondsPerCallInTurn(5, again, oldAgain, plain);
    state.counters["us/record"] = now * 1e6 / static_cast<double>(records);
    state.counters["plain_us/record"] = around * 1e6 / static_cast<double>(records);
    state.counters["rebuild_us/record"] = before * 1e6 / static_cast<double>(records);
    state.counters["vs_rebuild"] = now / before;
    if (failed || count != n) state.SkipWithError("the request failed");
}
BENCHMARK(BM_AverageRequestAgainBesideTheRebuildPerRecord)
    ->ArgNames({"records", "new_values"})
    ->ArgsProduct({{8, 32, 64}, {1, 0}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
