// Fuzz target of the measurement library: arbitrary settings (NaN, infinite,
// negative and huge values), samples (NaN, infinite, 0 to 4096 values), a
// partner library, processing steps and requests by id. Every result must be
// a measurement status code 0 to 49. Result sizes stay within the fuzzer's
// memory limit: the interpolation factor is kept below 16 and the filter
// and interpolation orders below 64 in magnitude (longer runs only cost time).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "measurements/MeasurementFactory.h"
#include "measurements/measLib.h"

// Oversized requests fail as out of memory instead of stopping the run.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

using Input = vufuzz::TypedInput;

void check(int32_t code) {
    if (code < 0 || code > 49) std::abort();
}

void fill(Input& in, measArray& samples, measLib& lib) {
    const uint32_t n = in.take<uint16_t>() % 4097;
    samples.allocate(n);
    for (uint32_t i = 0; i < n && samples.data != nullptr; ++i) samples.data[i] = in.take<double>();
    samples.count = samples.data != nullptr ? n : 0;
    samples.firstX = in.take<double>();
    samples.increment = in.take<double>();
    lib.markNewWaveform();
}

void loadSettings(Input& in, measLib& lib, measLib& other) {
    measSettings& s = lib.settings;
    for (const measSettingsField& field : kMeasSettingsFields) {
        std::visit(
            [&](auto member) {
                using T = std::remove_reference_t<decltype(s.*member)>;
                if constexpr (std::is_pointer_v<T>) {
                    const uint8_t choice = in.take<uint8_t>() % 3;
                    s.*member = choice == 0 ? nullptr : choice == 1 ? &lib : &other;
                } else {
                    s.*member = in.take<T>();
                }
            },
            field.member);
    }
    s.filterOrder %= 64;
    s.polynomialInterpolationOrder %= 64;
    if (std::isfinite(s.interpolationSamplingFactor))
        s.interpolationSamplingFactor = std::fmod(s.interpolationSamplingFactor, 16.0);
}

uint32_t pickId(Input& in) {
    const uint8_t choice = in.take<uint8_t>();
    if (choice < 184) return measFactory::idAt(choice % measFactory::kObjectCount);
    if (choice < 250) return 4000;
    return in.take<uint32_t>();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    measArray samples;
    measArray otherSamples;
    measLib lib(&samples);
    measLib other(&otherSamples);
    fill(in, samples, lib);
    fill(in, otherSamples, other);
    loadSettings(in, lib, other);
    other.settings.partner = &lib;
    std::vector<double> buffer(4096);
    for (int op = 0; op < 64 && !in.empty(); ++op) {
        measLib& target = in.take<uint8_t>() % 4 == 0 ? other : lib;
        double value = 0, mean = 0, stdev = 0, min = 0, max = 0, firstX = 0, increment = 0;
        int32_t count = 0;
        uint32_t arrayCount = 0;
        switch (in.take<uint8_t>() % 8) {
            case 0: check(target.computeScalar(pickId(in), &value)); break;
            case 1: check(target.computeStatistics(pickId(in), &value, &mean, &stdev, &min, &max, &count)); break;
            case 2: {
                const uint32_t capacity = in.take<uint16_t>() % 4097;
                double* out = in.take<uint8_t>() % 8 == 0 ? nullptr : buffer.data();
                check(target.computeArray(pickId(in), out ? capacity : 0, out, &arrayCount, &firstX, &increment));
                break;
            }
            case 3: check(target.addProcessingStep(pickId(in))); break;
            case 4: target.clearProcessingSteps(); break;
            case 5: check(target.clearStats(in.take<uint8_t>() % 2 ? 10000 : pickId(in))); break;
            case 6: fill(in, &target == &lib ? samples : otherSamples, target); break;
            default: loadSettings(in, target, &target == &lib ? other : lib); break;
        }
    }
    return 0;
}
