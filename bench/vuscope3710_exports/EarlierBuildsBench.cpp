// This build's driver side by side with earlier builds of it, in one run:
// the program starts itself anew for each build, on that build tree's
// stand-ins and a state folder of the run (DriverBuilds.h: so that the board
// model and the stand-ins are the build's own, and no other program using
// that build tree holds its board), and the child loads the build's driver
// library by path, opens "PXI1Slot2", prepares and times one operation. The builds take
// turns, round after round, each round starting with the next build. A row's
// counters are this build's times (microseconds) and their ratios to each
// earlier build's (below 1: this build is faster), medians over the rounds,
// for the steady state (the mean of the calls after the first) and for the
// process's first call, with the load average of the last minute when the
// row ends. Pin the program to a few cores (taskset): the children keep its
// affinity.
// VU_BENCH_BASELINE_BUILDS names the earlier build trees, as name=folder
// separated by commas (e.g. b82d35a9=/work/ref/b82d35a9/build/release); a
// build whose driver lacks a call the row needs is left out of that row.
// Without it the rows time this build alone.
//
// The rows:
// - Fetch, FetchMeasurement (VUSCOPE_VAL_VOLTAGE_MAX) and
//   FetchArrayMeasurement (VUSCOPE_VAL_NO_MEASUREMENT) of channel 0, after
//   an acquisition of 1 or 64 records of 1,000 or 10^6 samples (each takes
//   every record: one waveform, or value, a record), on the simulated
//   device and on the board model (whose memory holds no more than 4
//   records of 10^6 samples: it has no row of 64 such records);
// - the driver's buffer and file import of a full document: the session's
//   export after every writable setting the attribute header documents was
//   read and written back, on every channel;
// - the auxiliary library's buffer import of that document after the
//   driver's reset that takes every exported attribute's value before the
//   reset (...AfterReset), against the entry the driver's imports call,
//   given no walk of the reset, so that it takes the exported instances the
//   user set only (...AfterUserReset): the two
//   alternate call by call in the child, and the row's
//   steady_vs_user_settings_entry is the ratio of their steady times (builds
//   without the entries are left out);
// - a poll of VUSCOPE_ATTR_POINTS_DONE of channel 0 after an acquisition of
//   one record of 1,000 samples, on both devices.
// Each row also gives the child's peak resident memory (peak_kib, its
// median over the rounds) and its ratio to each earlier build's.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "BoundExports.h"
#include "DocumentedAttributes.h"
#include "DriverBuilds.h"
#include "DriverCalls.h"
#include "FreshProcess.h"
#include "vuDavuv3710.h"
#include "vuDavuv3710Attributes.h"

namespace {

// "<library> <operation> <device> <samples> <records> <calls>"; the child
// reports "<first seconds> <steady seconds> <attributes of the document>"
// (0 but for an import), "missing <calls>" or "error <text>".
constexpr const char* kRequestVariable = "VU_BENCH_EARLIER_BUILD_CHILD";
constexpr int kRounds = 9;

enum class Operation { Fetch, Measurement, ArrayMeasurement, ImportBuffer, ImportFile, ImportEveryValue, PointsDone };
constexpr const char* kOperationNames[] = {"Fetch",        "FetchMeasurement", "FetchArrayMeasurement",
                                           "ImportBuffer", "ImportFile",       "ImportBufferEveryValue",
                                           "PointsDonePoll"};
constexpr const char* kDeviceNames[] = {"Simulated", "BoardModel"};
constexpr const char* kDeviceOptions[] = {"Simulate=1,DriverSetup=Model:3710;BoardType:PXIe",
                                          "Simulate=0"};

// ---- The child ----

// The calls every build has (DriverCalls.h), and those of the imports.
struct DriverExports : DriverCalls {
    explicit DriverExports(void* library) : DriverCalls(library) {}
    // The calls of the operation; false where the driver lacks one.
    bool bindOperation(void* library, Operation operation) {
        const std::string before = missing;
        switch (operation) {
            case Operation::Fetch:
            case Operation::Measurement:
            case Operation::ArrayMeasurement:
                break;
            case Operation::PointsDone:
                bind(library, getReal64, "vuDavuv3710_GetAttributeViReal64");
                break;
            case Operation::ImportEveryValue:
                bind(library, resetAll, "vuDavuv3710_ResetAllAttributes");
                bind(library, importEveryValue, "vuDavuv3710_aux_ImportAttributeConfigurationBufferAfterReset");
                bind(library, importUserSettings,
                     "vuDavuv3710_aux_ImportAttributeConfigurationBufferAfterUserReset");
                [[fallthrough]];
            case Operation::ImportBuffer:
            case Operation::ImportFile:
                bind(library, importBuffer, "vuDavuv3710_ImportAttributeConfigurationBuffer");
                bind(library, importFile, "vuDavuv3710_ImportAttributeConfigurationFile");
                bind(library, exportBuffer, "vuDavuv3710_ExportAttributeConfigurationBuffer");
                bind(library, getInt32, "vuDavuv3710_GetAttributeViInt32");
                bind(library, getInt64, "vuDavuv3710_GetAttributeViInt64");
                bind(library, setInt64, "vuDavuv3710_SetAttributeViInt64");
                bind(library, getReal64, "vuDavuv3710_GetAttributeViReal64");
                bind(library, getString, "vuDavuv3710_GetAttributeViString");
                bind(library, setString, "vuDavuv3710_SetAttributeViString");
                bind(library, getBoolean, "vuDavuv3710_GetAttributeViBoolean");
                bind(library, setBoolean, "vuDavuv3710_SetAttributeViBoolean");
                break;
        }
        return missing == before;
    }

    decltype(&vuDavuv3710_ImportAttributeConfigurationBuffer) importBuffer = nullptr;
    decltype(&vuDavuv3710_ImportAttributeConfigurationFile) importFile = nullptr;
    decltype(&vuDavuv3710_ExportAttributeConfigurationBuffer) exportBuffer = nullptr;
    decltype(&vuDavuv3710_ResetAllAttributes) resetAll = nullptr;
    // The auxiliary library's, found through the driver library it loads.
    ViStatus (*importEveryValue)(ViSession, ViInt32, const ViChar[], ViStatus (*)(ViSession)) = nullptr;
    ViStatus (*importUserSettings)(ViSession, ViInt32, const ViChar[], void*, ViStatus (*)(ViSession)) = nullptr;
    decltype(&vuDavuv3710_GetAttributeViInt32) getInt32 = nullptr;
    decltype(&vuDavuv3710_GetAttributeViInt64) getInt64 = nullptr;
    decltype(&vuDavuv3710_SetAttributeViInt64) setInt64 = nullptr;
    decltype(&vuDavuv3710_GetAttributeViReal64) getReal64 = nullptr;
    decltype(&vuDavuv3710_GetAttributeViString) getString = nullptr;
    decltype(&vuDavuv3710_SetAttributeViString) setString = nullptr;
    decltype(&vuDavuv3710_GetAttributeViBoolean) getBoolean = nullptr;
    decltype(&vuDavuv3710_SetAttributeViBoolean) setBoolean = nullptr;
};

struct Request {
    Operation operation = Operation::Fetch;
    int device = 0;
    ViInt32 samples = 0;
    ViInt32 records = 0;
    int calls = 0;
    std::string library;
};

// Thrown in the child with the text of its report.
struct ChildFailure {
    std::string text;
};

class Child {
  public:
    Child(const Request& request, const DriverExports& x) : request_(request), x_(x) {}
    ~Child() {
        if (vi_ != VI_NULL) x_.close(vi_);
        if (!file_.empty()) std::filesystem::remove(file_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // "<first> <steady> <attributes> <companion's steady> <peak>", the times
    // in seconds (the companion's 0 where there is none), the process's peak
    // resident memory in KiB.
    std::string measure() {
        check(x_.initWithOptions(const_cast<ViRsrc>("PXI1Slot2"), VI_FALSE, VI_TRUE,
                                 kDeviceOptions[request_.device], &vi_),
              "open");
        const std::function<ViStatus()> call = prepare();
        const auto start = Clock::now();
        check(call(), "first call");
        const auto first = Clock::now();
        double steady = 0.0, companionSteady = 0.0;
        if (!companion_) {
            for (int i = 0; i < request_.calls; ++i) check(call(), "call");
            steady = std::chrono::duration<double>(Clock::now() - first).count() / request_.calls;
        } else {
            check(companion_(), "companion's first call");
            for (int i = 0; i < request_.calls; ++i) {
                const auto before = Clock::now();
                check(call(), "call");
                const auto between = Clock::now();
                check(companion_(), "companion's call");
                steady += std::chrono::duration<double>(between - before).count();
                companionSteady += std::chrono::duration<double>(Clock::now() - between).count();
            }
            steady /= request_.calls;
            companionSteady /= request_.calls;
        }
        size_t attributes = 0;
        for (size_t at = document_.find("\"id\""); at != std::string::npos;
             at = document_.find("\"id\"", at + 1))
            ++attributes;
        struct rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        char report[160];
        std::snprintf(report, sizeof report, "%.9g %.9g %zu %.9g %ld",
                      std::chrono::duration<double>(first - start).count(), steady, attributes,
                      companionSteady, usage.ru_maxrss);
        return report;
    }

  private:
    using Clock = std::chrono::steady_clock;

    void check(ViStatus status, const char* step) {
        if (status >= 0) return;
        ViStatus code = 0;
        ViChar text[1024] = "";
        x_.getError(vi_, &code, sizeof text, text);
        throw ChildFailure{std::string(step) + ": " + std::to_string(status) + " " + text};
    }

    void acquire() {
        check(x_.configureVertical(vi_, "0", 10.0, 0.0, VUSCOPE_VAL_VERTICAL_COUPLING_DC, 1.0, VI_TRUE),
              "ConfigureVertical");
        check(x_.configureHorizontalTiming(vi_, 250e6, request_.samples, 50.0, request_.records, VI_TRUE),
              "ConfigureHorizontalTiming");
        check(x_.configureTriggerImmediate(vi_), "ConfigureTriggerImmediate");
        check(x_.initiateAcquisition(vi_), "InitiateAcquisition");
        check(x_.waitForAcquisitionToFinish(vi_, 60000), "WaitForAcquisitionToFinish");
    }

    // Every writable documented setting read and written back on every
    // instance (those the session refuses are passed over), then exported.
    void makeFullDocument() {
        for (const vuscopedoc::Attribute& attribute : vuscopedoc::kAttributes) {
            if (attribute.readOnly) continue;
            const std::vector<const char*> instances =
                attribute.capability == vuscopedoc::Capability::Channel
                    ? std::vector<const char*>{"0", "1", "2", "3"}
                    : std::vector<const char*>{""};
            for (const char* instance : instances) writeBack(attribute, instance);
        }
        const ViStatus needed = x_.exportBuffer(vi_, 0, nullptr);
        check(needed, "export");
        std::vector<ViInt8> buffer(static_cast<size_t>(needed));
        check(x_.exportBuffer(vi_, needed, buffer.data()), "export");
        document_.assign(reinterpret_cast<const char*>(buffer.data()), buffer.size() - 1);
    }

    void writeBack(const vuscopedoc::Attribute& attribute, const char* instance) {
        const ViAttr id = attribute.id;
        switch (attribute.type) {
            case vuscopedoc::Type::Int32: {
                ViInt32 value = 0;
                if (x_.getInt32(vi_, instance, id, &value) >= 0) x_.setInt32(vi_, instance, id, value);
                break;
            }
            case vuscopedoc::Type::Int64: {
                ViInt64 value = 0;
                if (x_.getInt64(vi_, instance, id, &value) >= 0) x_.setInt64(vi_, instance, id, value);
                break;
            }
            case vuscopedoc::Type::Real64: {
                ViReal64 value = 0;
                if (x_.getReal64(vi_, instance, id, &value) >= 0) x_.setReal64(vi_, instance, id, value);
                break;
            }
            case vuscopedoc::Type::String: {
                ViChar value[1024] = "";
                if (x_.getString(vi_, instance, id, sizeof value, value) >= 0)
                    x_.setString(vi_, instance, id, value);
                break;
            }
            case vuscopedoc::Type::Boolean: {
                ViBoolean value = VI_FALSE;
                if (x_.getBoolean(vi_, instance, id, &value) >= 0) x_.setBoolean(vi_, instance, id, value);
                break;
            }
            case vuscopedoc::Type::Session:
                break;
        }
    }

    std::function<ViStatus()> prepare() {
        const auto samples = static_cast<size_t>(request_.samples);
        switch (request_.operation) {
            case Operation::Fetch:
                acquire();
                waveforms_.assign(samples * static_cast<size_t>(request_.records), 0.0);
                info_.resize(static_cast<size_t>(request_.records));
                return [this] {
                    return x_.fetch(vi_, "0", 5.0, request_.samples, waveforms_.data(), info_.data());
                };
            case Operation::Measurement:
                acquire();
                waveforms_.assign(static_cast<size_t>(request_.records), 0.0);
                return [this] {
                    return x_.fetchMeasurement(vi_, "0", 5.0, VUSCOPE_VAL_VOLTAGE_MAX, waveforms_.data());
                };
            case Operation::ArrayMeasurement:
                acquire();
                waveforms_.assign(samples * static_cast<size_t>(request_.records), 0.0);
                info_.resize(static_cast<size_t>(request_.records));
                return [this] {
                    return x_.fetchArrayMeasurement(vi_, "0", 5.0, VUSCOPE_VAL_NO_MEASUREMENT,
                                                    request_.samples, waveforms_.data(), info_.data());
                };
            case Operation::PointsDone:
                acquire();
                return [this] {
                    ViReal64 points = 0.0;
                    return x_.getReal64(vi_, "0", VUSCOPE_ATTR_POINTS_DONE, &points);
                };
            case Operation::ImportBuffer:
                makeFullDocument();
                return [this] {
                    text_ = document_;
                    return x_.importBuffer(vi_, static_cast<ViInt32>(text_.size()),
                                           reinterpret_cast<ViInt8*>(text_.data()));
                };
            case Operation::ImportEveryValue:
                makeFullDocument();
                companion_ = [this] {
                    return x_.importUserSettings(vi_, static_cast<ViInt32>(document_.size()),
                                                 document_.c_str(), nullptr, x_.resetAll);
                };
                return [this] {
                    return x_.importEveryValue(vi_, static_cast<ViInt32>(document_.size()), document_.c_str(),
                                               x_.resetAll);
                };
            case Operation::ImportFile: {
                makeFullDocument();
                std::string name = (std::filesystem::temp_directory_path() / "vu_bench_XXXXXX").string();
                const int descriptor = mkstemp(name.data());
                if (descriptor < 0) throw ChildFailure{"no temporary file"};
                ::close(descriptor);
                file_ = name;
                std::ofstream(file_, std::ios::binary | std::ios::trunc) << document_;
                return [this] { return x_.importFile(vi_, file_.c_str()); };
            }
        }
        throw ChildFailure{"unknown operation"};
    }

    Request request_;
    const DriverExports& x_;
    ViSession vi_ = VI_NULL;
    std::vector<ViReal64> waveforms_;
    std::vector<vu3710API_WaveformInfo> info_;
    std::string document_, text_, file_;
    // A call timed alternately with the operation's, in the same process.
    std::function<ViStatus()> companion_;
};

std::string measureInChild(const Request& request) {
    void* const library = dlopen(request.library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return std::string("error ") + dlerror();
    DriverExports x(library);
    if (!x.bindOperation(library, request.operation) || !x.missing.empty())
        return "missing " + x.missing;
    try {
        Child child(request, x);
        return child.measure();
    } catch (const ChildFailure& failure) {
        return "error " + failure.text;
    }
}

// Runs in a child before main: measures, reports and ends the process.
[[gnu::constructor]] void earlierBuildsChild() {
    const char* const text = std::getenv(kRequestVariable);
    if (text == nullptr) return;
    alarm(vubench::kChildAlarmSeconds);
    std::istringstream in(text);
    Request request;
    int operation = -1;
    in >> request.library >> operation >> request.device >> request.samples >> request.records >> request.calls;
    if (in.fail() || operation < 0 || operation > static_cast<int>(Operation::PointsDone) ||
        request.device < 0 || request.device > 1 || request.calls < 1)
        vubench::endChildWithReport(std::string("error bad request: ") + text);
    request.operation = static_cast<Operation>(operation);
    vubench::endChildWithReport(measureInChild(request));
}

// ---- The parent ----

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

void sideBySide(benchmark::State& state, Operation operation, int device, ViInt32 samples,
                ViInt32 records) {
    const std::vector<vubench::DriverBuild> list = vubench::driverBuilds();
    const double work = static_cast<double>(samples) * records;
    // An import of the full document takes a few hundred microseconds (the
    // auxiliary library's every-value entry tens of milliseconds), a poll of
    // the simulated device a fraction of a microsecond and one of the board
    // model about ten: enough calls that a child's steady mean spans more
    // than a moment of other load (tens of milliseconds).
    const int calls = operation == Operation::PointsDone         ? (device == 0 ? 200000 : 5000)
                      : operation == Operation::ImportEveryValue ? 20
                      : operation >= Operation::ImportBuffer     ? 200
                      : work <= 64000                            ? 500
                      : work <= 1e6                              ? 20
                                                                 : 2;
    std::vector<std::vector<double>> first(list.size()), steady(list.size()), companion(list.size()),
        peak(list.size());
    std::vector<std::string> leftOut(list.size());
    size_t round = 0;
    for (auto _ : state) {
        for (size_t turn = 0; turn < list.size(); ++turn) {
            const size_t k = (round + turn) % list.size();
            if (!leftOut[k].empty()) continue;
            std::ostringstream request;
            request << static_cast<int>(operation) << ' ' << device << ' ' << samples << ' ' << records
                    << ' ' << calls;
            std::string report, failure;
            double firstSeconds = 0.0, steadySeconds = 0.0, attributes = 0.0, companionSeconds = 0.0,
                   peakKib = 0.0;
            if (!vubench::runOnBuild(list[k], kRequestVariable, request.str(), report, failure)) {
                leftOut[k] = failure;
            } else if (report.rfind("missing ", 0) == 0) {
                leftOut[k] = report;
            } else if (std::sscanf(report.c_str(), "%lf %lf %lf %lf %lf", &firstSeconds, &steadySeconds,
                                   &attributes, &companionSeconds, &peakKib) != 5) {
                leftOut[k] = report;
            } else {
                if (k == 0 && attributes > 0) state.counters["document_attributes"] = attributes;
                first[k].push_back(firstSeconds);
                steady[k].push_back(steadySeconds);
                companion[k].push_back(companionSeconds);
                peak[k].push_back(peakKib);
            }
            if (k == 0 && !leftOut[0].empty()) {
                state.SkipWithError(("this build: " + leftOut[0]).c_str());
                return;
            }
        }
        state.SetIterationTime(steady[0].back());
        ++round;
    }
    const double thisFirst = median(first[0]), thisSteady = median(steady[0]);
    state.counters["steady_us"] = thisSteady * 1e6;
    state.counters["first_us"] = thisFirst * 1e6;
    state.counters["peak_kib"] = median(peak[0]);
    if (operation == Operation::ImportEveryValue) {
        state.counters["user_settings_entry_steady_us"] = median(companion[0]) * 1e6;
        state.counters["steady_vs_user_settings_entry"] = thisSteady / median(companion[0]);
    }
    for (size_t k = 1; k < list.size(); ++k) {
        if (!leftOut[k].empty()) {
            std::fprintf(stderr, "%s left out: %s\n", list[k].name.c_str(), leftOut[k].c_str());
            continue;
        }
        state.counters["steady_vs_" + list[k].name] = thisSteady / median(steady[k]);
        state.counters["first_vs_" + list[k].name] = thisFirst / median(first[k]);
        state.counters["peak_vs_" + list[k].name] = median(peak[0]) / median(peak[k]);
    }
    double load[1] = {0.0};
    if (getloadavg(load, 1) == 1) state.counters["load1"] = load[0];
}

const bool registered = [] {
    for (const Operation operation : {Operation::Fetch, Operation::Measurement, Operation::ArrayMeasurement}) {
        for (const int device : {0, 1}) {
            for (const ViInt32 samples : {1000, 1000000}) {
                for (const ViInt32 records : {1, 64}) {
                    if (device == 1 && samples * static_cast<double>(records) > 4e6) continue;
                    const std::string name = std::string("BM_EarlierBuilds/") +
                                             kOperationNames[static_cast<int>(operation)] + "/" +
                                             kDeviceNames[device] + "/samples:" + std::to_string(samples) +
                                             "/records:" + std::to_string(records);
                    benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
                        sideBySide(state, operation, device, samples, records);
                    })->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMicrosecond);
                }
            }
        }
    }
    for (const int device : {0, 1}) {
        const std::string name = std::string("BM_EarlierBuilds/PointsDonePoll/") + kDeviceNames[device] +
                                 "/samples:1000/records:1";
        benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
            sideBySide(state, Operation::PointsDone, device, 1000, 1);
        })->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMicrosecond);
    }
    for (const Operation operation : {Operation::ImportBuffer, Operation::ImportFile, Operation::ImportEveryValue}) {
        for (const int device : {0, 1}) {
            const std::string name = std::string("BM_EarlierBuilds/") +
                                     kOperationNames[static_cast<int>(operation)] + "/" + kDeviceNames[device];
            benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
                sideBySide(state, operation, device, 0, 0);
            })->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMicrosecond);
        }
    }
    return true;
}();

}  // namespace
