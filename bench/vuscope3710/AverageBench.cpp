// The running average (4016) requested of the measurement library on noise
// of 10^3, 10^4 and 10^6 samples (the steady request at 10^5 too), each
// request on a new waveform, beside the same run's plain loop of the
// average's step over a record (the arithmetic alone,
// a[i] += (x[i] − a[i]) / waveforms), timed in turn: vs_plain is what
// the library's request path, the check for differences beyond the range
// and the copy of the result into the caller's buffer cost together. The
// library is told before each write of its samples, as the driver tells it
// before each fetch. The steady request (the average holds earlier
// waveforms) and the first request of a fresh library (buffers allocated,
// nothing averaged before) are separate rows. And an acquisition of K
// records of 10^4 samples requested again, each record fetched again with
// new values (drawn at each fetch, as the simulated device draws them), in µs per
// record, beside the same request at K = 8 timed in turn (vs_8_records),
// and the records delivered as fetched (NO_MEASUREMENT) alike.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <vector>

#include "BenchRecords.h"
#include "SecondsPerCall.h"
#include "measurements/measLib.h"

namespace {

// The average's step over a record, as plain as it is written.
__attribute__((noinline)) void plainStep(double* __restrict a, const double* __restrict x, long n,
                                         double waveforms) {
    for (long i = 0; i < n; ++i) a[i] += (x[i] - a[i]) / waveforms;
}

using benchrecords::load;
using benchrecords::noise;

void BM_AverageSteadyBesideThePlainLoop(benchmark::State& state) {
    const auto n = static_cast<uint32_t>(state.range(0));
    const std::vector<double> x = noise(n);
    measArray samples;
    measLib lib(&samples);
    lib.tellSamplesChanges();
    load(samples, x);
    std::vector<double> out(n);
    uint32_t count = 0;
    double firstX = 0, increment = 0;
    bool failed = false;
    // A new waveform (of the same samples, as fetched into them) each request.
    const auto request = [&] {
        lib.markNewWaveform();
        lib.samplesChanging();
        failed = lib.computeArray(4016, n, out.data(), &count, &firstX, &increment) != 0 || failed;
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    };
    std::vector<double> a(n, 0.0);
    double waveforms = 1;
    const auto plain = [&] {
        plainStep(a.data(), x.data(), static_cast<long>(n), waveforms);
        waveforms += 1;
        benchmark::DoNotOptimize(a.data());
        benchmark::ClobberMemory();
    };
    request();
    for (auto _ : state) request();
    const auto [plainTime, requestTime] = vubench::secondsPerCallInTurn(plain, request);
    state.counters["ns/request"] = requestTime * 1e9;
    state.counters["vs_plain"] = requestTime / plainTime;
    if (failed || count != n) state.SkipWithError("the request failed");
}
BENCHMARK(BM_AverageSteadyBesideThePlainLoop)
    ->ArgName("samples")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond);

void BM_AverageFirstRequestBesideThePlainLoop(benchmark::State& state) {
    const auto n = static_cast<uint32_t>(state.range(0));
    const std::vector<double> x = noise(n);
    measArray samples;
    std::vector<double> out(n);
    uint32_t count = 0;
    double firstX = 0, increment = 0;
    bool failed = false;
    std::unique_ptr<measLib> lib;
    // Each first request is followed by a plain step over the record, timed
    // alike, so that both see the same machine load.
    std::vector<double> a(n, 0.0);
    double waveforms = 1;
    using Clock = std::chrono::steady_clock;
    Clock::duration requests{}, plains{};
    int64_t taken = 0;
    for (auto _ : state) {
        state.PauseTiming();
        lib.reset();
        lib = std::make_unique<measLib>(&samples);
        lib->tellSamplesChanges();
        load(samples, x);  // (a library starts its samples' x axis afresh)
        lib->markNewWaveform();
        state.ResumeTiming();
        const auto start = Clock::now();
        failed = lib->computeArray(4016, n, out.data(), &count, &firstX, &increment) != 0 || failed;
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        const auto requested = Clock::now();
        plainStep(a.data(), x.data(), static_cast<long>(n), waveforms);
        waveforms += 1;
        benchmark::DoNotOptimize(a.data());
        benchmark::ClobberMemory();
        plains += Clock::now() - requested;
        requests += requested - start;
        ++taken;
    }
    const auto seconds = [&](Clock::duration d) {
        return std::chrono::duration<double>(d).count() / static_cast<double>(taken);
    };
    state.counters["ns/request"] = seconds(requests) * 1e9;
    state.counters["vs_plain"] = seconds(requests) / seconds(plains);
    if (failed || count != n) state.SkipWithError("the request failed");
}
BENCHMARK(BM_AverageFirstRequestBesideThePlainLoop)
    ->ArgName("samples")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond);

// An acquisition of a number of records of 10^4 samples through a library,
// each record fetched into the samples and requested (ARRAY_AVERAGE). The
// fetch draws new noise into the samples each time, as the simulated device
// does (a short generator, so that the records' memory is the library's).
class AcquisitionRig {
  public:
    static constexpr uint32_t kSamples = 10000;

    explicit AcquisitionRig(std::size_t records) : records_(records) {
        lib_.tellSamplesChanges();
        samples_.allocate(kSamples);
        samples_.count = kSamples;
        samples_.increment = 1e-6;
        request();
    }
    // The acquisition's records requested again (id: ARRAY_AVERAGE, or
    // NO_MEASUREMENT, the records as fetched), each with new values.
    void request(uint32_t id = 4016) {
        for (std::size_t k = 0; k < records_; ++k) {
            lib_.samplesChanging();
            fetch();
            lib_.markAcquiredRecord(1, static_cast<int64_t>(k));
            failed_ = lib_.computeArray(id, kSamples, out_.data(), &count_, &firstX_, &increment_) != 0 ||
                      count_ != kSamples || failed_;
        }
        benchmark::DoNotOptimize(out_.data());
        benchmark::ClobberMemory();
    }
    bool failed() const { return failed_; }

  private:
    // Noise within ±9 into the samples (xorshift64).
    void fetch() {
        for (uint32_t i = 0; i < kSamples; ++i) {
            state_ ^= state_ << 13;
            state_ ^= state_ >> 7;
            state_ ^= state_ << 17;
            samples_.data[i] = static_cast<double>(static_cast<int64_t>(state_ >> 11) - (int64_t{1} << 52)) *
                               (9.0 / 4503599627370496.0);
        }
    }

    std::size_t records_;
    uint64_t state_ = 0x9E3779B97F4A7C15u;
    measArray samples_;
    measLib lib_{&samples_};
    std::vector<double> out_ = std::vector<double>(kSamples);
    uint32_t count_ = 0;
    double firstX_ = 0, increment_ = 0;
    bool failed_ = false;
};

void BM_AverageRequestAgainBesideEightRecords(benchmark::State& state) {
    const auto records = static_cast<std::size_t>(state.range(0));
    AcquisitionRig rig(records), eight(8);
    const auto again = [&] { rig.request(); };
    const auto againOfEight = [&] { eight.request(); };
    // The records delivered as fetched: what the request costs around the
    // average's own work, the records' memory among it.
    const auto plain = [&] { rig.request(4000); };
    const auto plainOfEight = [&] { eight.request(4000); };
    for (auto _ : state) again();
    const auto [now, atEight, plainNow, plainAtEight] =
        vubench::medianSecondsPerCallInTurn(5, again, againOfEight, plain, plainOfEight);
    const double perRecord = now / static_cast<double>(records);
    state.counters["us/record"] = perRecord * 1e6;
    state.counters["vs_8_records"] = perRecord / (atEight / 8.0);
    state.counters["plain_us/record"] = plainNow * 1e6 / static_cast<double>(records);
    state.counters["plain_vs_8_records"] = plainNow / static_cast<double>(records) / (plainAtEight / 8.0);
    if (rig.failed() || eight.failed()) state.SkipWithError("the request failed");
}
BENCHMARK(BM_AverageRequestAgainBesideEightRecords)
    ->ArgName("records")
    ->Arg(8)
    ->Arg(32)
    ->Arg(64)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
