// Array measurements of a record of 10^6 samples through the driver
// library's exports on a simulated session (the library loaded at run time
// as a host loads it), each request on a new acquisition, so that it fetches
// the record again; times are the process's CPU seconds of the request:
// - the amplitude spectrum's first request in a fresh process, whose fetch
//   path is warm (one fetch of the record before): each iteration starts
//   this program anew, which times its first request and then its steady
//   ones (median of 5); vs_steady is the first over the steady, in that
//   process, and rss_added_MB the peak resident size the first request
//   added. Whatever a first request pays (fresh memory and its page
//   faults, the transform's tables) is inside it;
// - the amplitude spectrum's steady request, in this process;
// - the polynomial interpolation at both limits (order 100, 4,194,304
//   values), steady, against a fetch of the same record (vs_fetch);
// - a scalar measurement (VUSCOPE_VAL_VOLTAGE_MAX), steady, against a fetch
//   of the same record (vs_fetch).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "DriverCalls.h"
#include "FreshProcess.h"
#include "vuDavuv3710.h"
#include "vuscope3710Attributes.h"

namespace {

constexpr ViInt32 kSamples = 1000000;
constexpr ViInt32 kInterpolated = VUSCOPE_VAL_MEAS_INTERPOLATION_RESULT_LENGTH_MAX;
constexpr int kSteadyRequests = 5;
// Set in a child of this program (any value); the child reports
// "<first s> <steady s> <resident KiB added>" or "error <text>".
constexpr const char* kFirstSpectrumVariable = "VU_BENCH_FIRST_SPECTRUM";

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

long peakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t h = v.size() / 2;
    return v.size() % 2 == 1 ? v[h] : 0.5 * (v[h - 1] + v[h]);
}

using Exports = DriverCalls;

// A simulated session acquiring one record of kSamples on channel "0"; each
// step returns false with failure() telling what failed.
class Session {
  public:
    explicit Session(const Exports& x) : x_(x) {}
    ~Session() {
        if (vi_ != VI_NULL) x_.close(vi_);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool open() {
        if (!x_.missing.empty()) {
            failure_ = "unresolved: " + x_.missing;
            return false;
        }
        return step("InitWithOptions",
                    x_.initWithOptions(const_cast<ViRsrc>("PXI1Slot2"), VI_FALSE, VI_TRUE,
                                       "Simulate=1,DriverSetup=Model:3710;BoardType:PXIe", &vi_)) &&
               step("ConfigureVertical",
                    x_.configureVertical(vi_, "0", 10.0, 0.0, VUSCOPE_VAL_VERTICAL_COUPLING_DC, 1.0,
                                         VI_TRUE)) &&
               step("ConfigureHorizontalTiming",
                    x_.configureHorizontalTiming(vi_, 1e9, kSamples, 50.0, 1, VI_TRUE)) &&
               step("ConfigureTriggerImmediate", x_.configureTriggerImmediate(vi_));
    }
    // Interpolation of the highest order into the longest result.
    bool interpolateAtTheLimits() {
        return step("order", x_.setInt32(vi_, "0", VUSCOPE_ATTR_MEAS_POLYNOMIAL_INTERPOLATION_ORDER,
                                         VUSCOPE_VAL_MEAS_POLYNOMIAL_INTERPOLATION_ORDER_MAX)) &&
               step("factor",
                    x_.setReal64(vi_, "0", VUSCOPE_ATTR_MEAS_INTERPOLATION_SAMPLING_FACTOR,
                                 static_cast<double>(kInterpolated) / kSamples));
    }
    bool initiate() { return step("InitiateAcquisition", x_.initiateAcquisition(vi_)); }
    bool fetch(std::vector<double>& volts) {
        volts.resize(kSamples);
        ViInt32 actual = 0;
        ViReal64 initialX = 0.0, increment = 0.0;
        return step("FetchWaveform", x_.fetchWaveform(vi_, "0", kSamples, volts.data(), &actual,
                                                      &initialX, &increment));
    }
    bool measure(ViInt32 function, std::vector<double>& values) {
        vu3710API_WaveformInfo info{};
        return step(
            "FetchArrayMeasurement",
            x_.fetchArrayMeasurement(vi_, "0", 5.0, function, static_cast<ViInt32>(values.size()),
                                     values.data(), &info));
    }
    bool measureScalar(ViInt32 function, double& value) {
        return step("FetchMeasurement", x_.fetchMeasurement(vi_, "0", 5.0, function, &value));
    }
    // The CPU seconds of call (after a new acquisition), negative when a step failed.
    template <typename Call>
    double timedOnANewAcquisition(Call&& call) {
        if (!initiate()) return -1.0;
        const double start = cpuSeconds();
        const bool ok = call();
        const double seconds = cpuSeconds() - start;
        return ok ? seconds : -1.0;
    }
    const std::string& failure() const { return failure_; }

  private:
    bool step(const char* name, ViStatus status) {
        if (status >= 0) return true;
        ViStatus code = 0;
        ViChar text[512] = "";
        x_.getError(vi_, &code, sizeof text, text);
        failure_ = std::string(name) + " failed: " + text;
        return false;
    }

    const Exports& x_;
    ViSession vi_ = VI_NULL;
    std::string failure_;
};

const Exports& loadedExports() {
    static const Exports exports(dlopen(VUSCOPE3710_PATH, RTLD_NOW | RTLD_LOCAL));
    return exports;
}

// ---- The first spectrum of a fresh process ----

// The child's work: load as a host does, open, warm the fetch path, then the
// first request and the steady ones, each on a new acquisition.
std::string measureFirstSpectrum() {
    const Exports exports(dlopen(VUSCOPE3710_PATH, RTLD_LAZY | RTLD_LOCAL));
    Session session(exports);
    std::vector<double> volts;
    if (!session.open() || !session.initiate() || !session.fetch(volts))
        return "error " + session.failure();
    std::vector<double> spectrum(kSamples);
    const auto request = [&] { return session.measure(VUSCOPE_VAL_AMPLITUDE_SPECTRUM, spectrum); };
    const long residentBefore = peakResidentKiB();
    const double first = session.timedOnANewAcquisition(request);
    const long added = peakResidentKiB() - residentBefore;
    std::vector<double> steady;
    for (int i = 0; i < kSteadyRequests && first >= 0; ++i)
        steady.push_back(session.timedOnANewAcquisition(request));
    if (first < 0 || *std::min_element(steady.begin(), steady.end()) < 0)
        return "error " + session.failure();
    return std::to_string(first) + " " + std::to_string(median(steady)) + " " +
           std::to_string(added);
}

[[gnu::constructor]] void firstSpectrumChild() {
    if (std::getenv(kFirstSpectrumVariable) == nullptr) return;
    alarm(vubench::kChildAlarmSeconds);
    vubench::endChildWithReport(measureFirstSpectrum());
}

void BM_AmplitudeSpectrumFirstRequestOfAProcess(benchmark::State& state) {
    double first = 0.0, steady = 0.0, ratio = 0.0, addedKiB = 0.0;
    for (auto _ : state) {
        std::string report, failure;
        double f = 0.0, s = 0.0;
        long added = 0;
        if (!vubench::runFreshProcess(kFirstSpectrumVariable, "1", report, failure) ||
            std::sscanf(report.c_str(), "%lf %lf %ld", &f, &s, &added) != 3) {
            state.SkipWithError((failure.empty() ? report : failure).c_str());
            return;
        }
        state.SetIterationTime(f);
        first += f;
        steady += s;
        ratio += f / s;
        addedKiB += static_cast<double>(added);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["first_cpu_s"] = first / n;
    state.counters["steady_cpu_s"] = steady / n;
    state.counters["vs_steady"] = ratio / n;
    state.counters["rss_added_MB"] = addedKiB / n / 1024.0;
}
BENCHMARK(BM_AmplitudeSpectrumFirstRequestOfAProcess)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// ---- Steady requests in this process ----

// Times request on a new acquisition per iteration after two untimed ones.
template <typename Prepare, typename Request>
void steadyRequests(benchmark::State& state, Prepare&& prepare, Request&& request) {
    Session session(loadedExports());
    if (!session.open() || !prepare(session)) {
        state.SkipWithError(session.failure().c_str());
        return;
    }
    for (int warm = 0; warm < 2; ++warm) {
        if (session.timedOnANewAcquisition([&] { return request(session); }) < 0) {
            state.SkipWithError(session.failure().c_str());
            return;
        }
    }
    double total = 0.0;
    for (auto _ : state) {
        const double seconds = session.timedOnANewAcquisition([&] { return request(session); });
        if (seconds < 0) {
            state.SkipWithError(session.failure().c_str());
            return;
        }
        state.SetIterationTime(seconds);
        total += seconds;
    }
    state.counters["cpu_s"] = total / static_cast<double>(state.iterations());
    // The same record fetched alone, in the same run.
    std::vector<double> volts;
    std::vector<double> fetches;
    for (int i = 0; i < kSteadyRequests; ++i) {
        const double seconds = session.timedOnANewAcquisition([&] { return session.fetch(volts); });
        if (seconds < 0) {
            state.SkipWithError(session.failure().c_str());
            return;
        }
        fetches.push_back(seconds);
    }
    state.counters["vs_fetch"] = total / static_cast<double>(state.iterations()) / median(fetches);
}

void BM_AmplitudeSpectrumSteadyRequest(benchmark::State& state) {
    std::vector<double> spectrum(kSamples);
    steadyRequests(
        state, [](Session&) { return true; },
        [&](Session& session) {
            return session.measure(VUSCOPE_VAL_AMPLITUDE_SPECTRUM, spectrum);
        });
}
BENCHMARK(BM_AmplitudeSpectrumSteadyRequest)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A scalar measurement's request, whose fetch sets and clears the device's
// keep-read-pointers attribute around it, beside the plain fetch of the same
// record (vs_fetch): the two writes' own cost is DriverFetchBench's
// BM_KeepReadPointersWrites.
void BM_ScalarMeasurementBesideFetch(benchmark::State& state) {
    double value = 0.0;
    steadyRequests(
        state, [](Session&) { return true; },
        [&](Session& session) { return session.measureScalar(VUSCOPE_VAL_VOLTAGE_MAX, value); });
}
BENCHMARK(BM_ScalarMeasurementBesideFetch)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_InterpolationAtTheLimits(benchmark::State& state) {
    std::vector<double> values(kInterpolated);
    steadyRequests(
        state, [](Session& session) { return session.interpolateAtTheLimits(); },
        [&](Session& session) {
            return session.measure(VUSCOPE_VAL_POLYNOMIAL_INTERPOLATION, values);
        });
}
BENCHMARK(BM_InterpolationAtTheLimits)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
