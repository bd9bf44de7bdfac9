// The running measurements' records, beside same-run copies of their earlier
// code paths (RunningBaselines.h). The accumulated voltage histogram: an
// acquisition of K records of 1,000 samples entered at 65,536 and 1,048,576
// bins, the histogram's own computation of each record (the record's
// identity marked, then its compute, as a request reaches it) against the
// histogram that kept a whole array of bins per record and the one that kept
// nothing per record (also with each record's identity marked, as the
// histogram's are), with the heap each keeps after the acquisition; and
// the records requested first and again (each waveform answering the
// histogram right after its record entered) against the whole arrays. The
// statistics of a scalar, first and again, against the statistics taken
// again over the records at each change. The array average: K records of
// 10,000 samples requested again through the library, each with new values
// (a device that draws new noise at each fetch) or as it was, in µs per
// record, against the average that took itself again over every record for
// each record replaced, and beside the same records fetched and delivered
// as they are.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>

#include <cstdint>
#include <vector>

#include "AllocationCounter.h"
#include "BenchRecords.h"
#include "RunningBaselines.h"
#include "SecondsPerCall.h"
#include "measurements/baseMeas.h"
#include "measurements/measLib.h"
#include "measurements/measRecordKey.h"
#include "measurements/measRunningStats.h"
#include "measurements/measStats.h"

namespace {

using runningbaselines::AverageRebuiltPerRecord;
using runningbaselines::Bins;
using runningbaselines::HistogramOfOneArray;
using runningbaselines::HistogramOfWholeArrays;
using runningbaselines::StatisticsRebuiltOnChange;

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

// Resident bytes of the process.
double residentBytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// Bytes held by blocks from operator new: exact where the heap's own count
// keeps small blocks freed for reuse as in use.
double heldThroughNew() {
    return static_cast<double>(vubench::bytesHeldThroughNew());
}

// A library whose accumulated voltage histogram has bins over ±10 V, laid
// out (by a record of two samples); records enter through the histogram's
// own computation.
struct HistogramRig {
    explicit HistogramRig(int32_t bins) {
        lib.settings.voltageHistogramSize = bins;
        load(samples, std::vector<double>{0.0, 0.0});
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
    const double residentBefore = residentBytes();
    HistogramRig rig(bins);
    const double heapLaidOut = heapInUse();
    const double laidOut = heldThroughNew();
    double sink = 0;
    const auto measured = [&] { sink += rig.acquisitionOf(x); };
    measured();
    const double heapAfter = heapInUse();
    const double residentGrowth = residentBytes() - residentBefore;
    const double keptByRecords = heldThroughNew() - laidOut;
    double keptWhole = 0;
    {
        const double before = heldThroughNew();
        HistogramOfWholeArrays whole(layout);
        for (size_t k = 0; k < records; ++k) whole.take(static_cast<int64_t>(k), x[k].data(), 1000);
        keptWhole = heldThroughNew() - before;
    }
    HistogramOfWholeArrays whole(layout);
    HistogramOfOneArray one(layout);
    const auto wholeArrays = [&] {
        whole.startAcquisition();
        for (size_t k = 0; k < records; ++k) sink += whole.take(static_cast<int64_t>(k), x[k].data(), 1000);
    };
    const auto oneArray = [&] {
        for (size_t k = 0; k < records; ++k) sink += one.take(x[k].data(), 1000);
    };
    // The one array with each record's identity marked as the histogram's
    // records are (the copy alone skips it).
    const auto oneArrayMarked = [&] {
        for (size_t k = 0; k < records; ++k) {
            rig.lib.markAcquiredRecord(rig.acquisition, static_cast<int64_t>(k));
            sink += one.take(x[k].data(), 1000);
        }
    };
    for (auto _ : state) measured();
    const auto [now, wholeTime, oneTime, oneMarkedTime] =
        vubench::medianSecondsPerCallInTurn(5, measured, wholeArrays, oneArray, oneArrayMarked);
    benchmark::DoNotOptimize(sink);
    state.counters["us/acquisition"] = now * 1e6;
    state.counters["vs_whole_arrays"] = now / wholeTime;
    state.counters["vs_one_array"] = now / oneTime;
    state.counters["vs_one_array_marked"] = now / oneMarkedTime;
    state.counters["kept_MB"] = (heapAfter - heapBefore) / 1e6;
    // The heap's bins are aligned to whole huge pages: the alignment's
    // slack is counted in the heap but never touched.
    state.counters["laid_out_MB"] = (heapLaidOut - heapBefore) / 1e6;
    state.counters["resident_growth_MB"] = residentGrowth / 1e6;
    // What the records of the acquisition keep beside the bins laid out.
    state.counters["records_kept_kB"] = keptByRecords / 1e3;
    state.counters["whole_arrays_kept_MB"] = keptWhole / 1e6;
    state.counters["bin_array_MB"] = bins * 8.0 / 1e6;
    if (!rig.ok) state.SkipWithError("the histogram failed");
}
BENCHMARK(BM_HistogramAcquisitionBesideEarlierPaths)
    ->ArgNames({"bins", "records"})
    ->ArgsProduct({{65536, 1048576}, {1, 16, 64}})
    ->Unit(benchmark::kMicrosecond);

// An acquisition's records requested, first (a new acquisition each time)
// or again in order (each record fetched again, so that its hits are
// replaced, and each waveform the histogram right after its record
// entered), against the histogram that kept a whole array of bins per
// record, in µs per record, with the heap each keeps for the acquisition's
// records; the records requested again also against their first request.
void BM_HistogramRequestsBesideTheWholeArrays(benchmark::State& state) {
    const auto bins = static_cast<int32_t>(state.range(0));
    const auto records = static_cast<size_t>(state.range(1));
    const bool again = state.range(2) != 0;
    const auto x = noiseRecords(records, 1000, 11);
    const Bins layout{-10.0, 20.0 / bins, static_cast<double>(bins)};
    HistogramRig rig(bins);
    const double laidOut = heldThroughNew();
    double sink = rig.acquisitionOf(x);
    const double kept = heldThroughNew() - laidOut;
    const auto first = [&] { sink += rig.acquisitionOf(x); };
    const auto measured = [&] {
        if (again)
            sink += rig.again(x);
        else
            first();
    };
    double keptWhole = 0;
    HistogramOfWholeArrays whole(layout);
    {
        const double before = heldThroughNew();
        for (size_t k = 0; k < records; ++k) whole.take(static_cast<int64_t>(k), x[k].data(), 1000);
        keptWhole = heldThroughNew() - before;
    }
    const auto wholeArrays = [&] {
        if (!again) whole.startAcquisition();
        for (size_t k = 0; k < records; ++k) sink += whole.take(static_cast<int64_t>(k), x[k].data(), 1000);
    };
    for (auto _ : state) measured();
    const auto [now, wholeTime, firstTime] = vubench::medianSecondsPerCallInTurn(5, measured, wholeArrays, first);
    benchmark::DoNotOptimize(sink);
    const auto perRecord = 1e6 / static_cast<double>(records);
    state.counters["us/record"] = now * perRecord;
    state.counters["whole_arrays_us/record"] = wholeTime * perRecord;
    state.counters["vs_whole_arrays"] = now / wholeTime;
    if (again) state.counters["vs_first"] = now / firstTime;
    state.counters["records_kept_kB"] = kept / 1e3;
    state.counters["whole_arrays_kept_MB"] = keptWhole / 1e6;
    if (!rig.ok) state.SkipWithError("the histogram failed");
}
BENCHMARK(BM_HistogramRequestsBesideTheWholeArrays)
    ->ArgNames({"bins", "records", "again"})
    ->ArgsProduct({{65536}, {1, 3, 64, 1000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// The statistics of a scalar over an acquisition's records (one value a
// record), requested first (a new acquisition each time) or again in order
// (each waveform the statistics right after its record entered), against
// the statistics that took themselves again over the records whenever a
// value changed (and answered a record taken again as they were), in ns
// per record, with the heap each keeps for the acquisition's records.
void BM_RunningStatisticsBesideTheRebuild(benchmark::State& state) {
    const auto records = static_cast<size_t>(state.range(0));
    const bool again = state.range(1) != 0;
    const std::vector<double> values = benchrecords::noise(static_cast<uint32_t>(records), 13, 5.0);
    measStats stats, oldStats;
    measRunningStats running;
    StatisticsRebuiltOnChange old;
    uint64_t acquisition = 1, oldAcquisition = 1;
    int32_t failed = 0;
    const auto take = [&](uint64_t a) {
        for (size_t k = 0; k < records; ++k)
            failed |= running.take(stats, measRecordKey{a, static_cast<int64_t>(k)}, values[k]);
        benchmark::DoNotOptimize(&stats);
    };
    const auto oldTake = [&](uint64_t a) {
        for (size_t k = 0; k < records; ++k) old.take(oldStats, a, static_cast<int64_t>(k), values[k]);
        benchmark::DoNotOptimize(&oldStats);
    };
    double held = heldThroughNew();
    take(acquisition);
    const double kept = heldThroughNew() - held;
    held = heldThroughNew();
    oldTake(oldAcquisition);
    const double keptOld = heldThroughNew() - held;
    const auto measured = [&] { take(again ? acquisition : ++acquisition); };
    const auto rebuilt = [&] { oldTake(again ? oldAcquisition : ++oldAcquisition); };
    for (auto _ : state) measured();
    const auto [now, before] = vubench::medianSecondsPerCallInTurn(5, measured, rebuilt);
    const auto perRecord = 1e9 / static_cast<double>(records);
    state.counters["ns/record"] = now * perRecord;
    state.counters["rebuild_ns/record"] = before * perRecord;
    state.counters["vs_rebuild"] = now / before;
    state.counters["kept_B"] = kept;
    state.counters["rebuild_kept_B"] = keptOld;
    if (failed != 0) state.SkipWithError("a value was not taken");
}
BENCHMARK(BM_RunningStatisticsBesideTheRebuild)
    ->ArgNames({"records", "again"})
    ->ArgsProduct({{1, 3, 64, 1000}, {0, 1}});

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
