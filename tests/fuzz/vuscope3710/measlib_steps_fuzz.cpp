// Fuzz target of the measurement library's processing steps: a record, then
// a sequence of steps each added under its own settings (arbitrary values,
// invalid ones among them), attempts that the library refuses, and new
// settings for the measurements. Two properties must hold:
// - a refused step changes nothing: the step count, the two-channel mark and
//   the revision stay, and the processed record stays the same;
// - after the steps, each measurement of one channel without running state
//   gives the status and the bits that the same measurement of the processed
//   record gives in a fresh library under the same settings (one that has
//   measured that record once, as the stepped library has).
// Sizes are kept as in measlib_fuzz (factor below 16, orders below 64), the
// records at 256 samples.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "measurements/measLib.h"

// Oversized requests fail as out of memory instead of stopping the run.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}

namespace {

using Input = vufuzz::TypedInput;

// The steps of one channel without running state (the running histograms,
// the running average and the impulse, which marks the library for good, are
// left out).
constexpr uint32_t kSteps[] = {4000, 4001, 4002, 4003, 4006, 4007, 4008, 4009, 4010, 4011,
                               4017, 4018, 4019, 4020, 4021, 4022, 4023, 4024, 4025, 4026};
// Steps the library may refuse: the two-channel ones and ids of no step.
constexpr uint32_t kRefusable[] = {4012, 4013, 4014, 4015, 1014, 1018};
// The measurements of one channel without running state.
constexpr uint32_t kScalars[] = {0,    1,    2,    3,    4,    5,    6,    7,    8,    9,
                                 10,   11,   12,   13,   14,   15,   16,   17,   18,   19,
                                 1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009,
                                 1010, 1011, 1012, 1013, 1015, 1016, 1017, 4001};
constexpr uint32_t kArrays[] = {4000, 4001, 4002, 4003, 4006, 4007, 4008,
                                4009, 4011, 4017, 4019, 4021, 4025, 4026};

// The raw record, loaded again (as the driver refills the samples) before
// each new run of the steps: the steps process the library's samples in place.
struct Raw {
    std::vector<double> values;
    double firstX = 0;
    double increment = 0;
};

void reload(const Raw& raw, measArray& samples, measLib& lib) {
    samples.allocate(static_cast<uint32_t>(raw.values.size()));
    if (samples.data != nullptr) std::copy(raw.values.begin(), raw.values.end(), samples.data);
    samples.count = samples.data != nullptr ? static_cast<uint32_t>(raw.values.size()) : 0;
    samples.firstX = raw.firstX;
    samples.increment = raw.increment;
    lib.markNewWaveform();
}

void fill(Input& in, Raw& raw, measArray& samples, measLib& lib) {
    const uint32_t n = in.take<uint16_t>() % 257;
    raw.values.assign(n, 0.0);
    const uint8_t kind = in.take<uint8_t>() % 4;
    for (uint32_t i = 0; i < n; ++i) {
        // Mostly ordinary records (a ramp, a sine, small integers), some raw doubles.
        switch (kind) {
            case 0:
                raw.values[i] = static_cast<double>(i % 97);
                break;
            case 1:
                raw.values[i] = std::sin(0.1 * i) * (1 + in.take<uint8_t>() % 7);
                break;
            case 2:
                raw.values[i] = static_cast<int8_t>(in.take<uint8_t>());
                break;
            default:
                raw.values[i] = in.take<double>();
                break;
        }
    }
    raw.firstX = 0.0;
    raw.increment = in.take<uint8_t>() % 2 ? 1e-8 : in.take<double>();
    reload(raw, samples, lib);
}

// Changes one setting, or sets them all back to their defaults.
void changeSetting(Input& in, measLib& lib) {
    measSettings& s = lib.settings;
    const uint8_t choice = in.take<uint8_t>();
    if (choice % 16 == 0) {
        measLib* partner = s.partner;
        s = measSettings{};
        s.partner = partner;
        return;
    }
    const measSettingsField& field = kMeasSettingsFields[choice % std::size(kMeasSettingsFields)];
    std::visit(
        [&](auto member) {
            using T = std::remove_reference_t<decltype(s.*member)>;
            if constexpr (!std::is_pointer_v<T>) {
                if constexpr (std::is_integral_v<T>) {
                    s.*member = static_cast<T>(static_cast<int8_t>(in.take<uint8_t>()));
                } else {
                    s.*member = in.take<uint8_t>() % 4 == 0
                                    ? in.take<double>()
                                    : static_cast<int8_t>(in.take<uint8_t>());
                }
            }
        },
        field.member);
    s.filterOrder %= 64;
    s.polynomialInterpolationOrder %= 64;
    if (std::isfinite(s.interpolationSamplingFactor))
        s.interpolationSamplingFactor = std::fmod(s.interpolationSamplingFactor, 16.0);
}

bool same(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

struct Record {
    int32_t status = 0;
    std::vector<double> values;
    double firstX = 0;
    double increment = 0;
};

Record arrayOf(measLib& lib, uint32_t id) {
    Record r;
    uint32_t count = 0;
    r.values.resize(1u << 13);
    r.status = lib.computeArray(id, static_cast<uint32_t>(r.values.size()), r.values.data(), &count,
                                &r.firstX, &r.increment);
    r.values.resize(r.status == 0 ? std::min<size_t>(count, r.values.size()) : 0);
    return r;
}

bool sameRecord(const Record& a, const Record& b) {
    if (a.status != b.status || a.values.size() != b.values.size()) return false;
    if (a.status != 0) return true;
    for (size_t i = 0; i < a.values.size(); ++i)
        if (!same(a.values[i], b.values[i])) return false;
    return same(a.firstX, b.firstX) && same(a.increment, b.increment);
}

void require(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    measArray samples;
    measArray otherSamples;
    measLib lib(&samples);
    measLib other(&otherSamples);
    Raw raw, otherRaw;
    fill(in, raw, samples, lib);
    fill(in, otherRaw, otherSamples, other);
    lib.settings.partner = &other;
    other.settings.partner = &lib;
    if (in.take<uint8_t>() % 8 == 0)
        other.addProcessingStep(4013);  // lib's two-channel steps are refused

    // At most two interpolation steps: the record stays within 256 x 16 x 16
    // samples, so that every input runs in a moment.
    int interpolations = 0;
    for (int op = 0; op < 24 && !in.empty(); ++op) {
        switch (in.take<uint8_t>() % 5) {
            case 0:
            case 1: {
                const uint32_t id = kSteps[in.take<uint8_t>() % std::size(kSteps)];
                if (id == 4011 && ++interpolations > 2) break;
                lib.addProcessingStep(id);
                break;
            }
            case 2: {
                // An attempt the library may refuse (beyond the step limit among them).
                uint32_t id = in.take<uint8_t>() % 2
                                  ? kRefusable[in.take<uint8_t>() % std::size(kRefusable)]
                                  : kSteps[in.take<uint8_t>() % std::size(kSteps)];
                if (id == 4011 && ++interpolations > 2) id = 4026;
                if (in.take<uint8_t>() % 8 == 0)
                    // Up to the limit, unless the settings refuse the step.
                    while (lib.context().stepCount < measContext::kMaxSteps &&
                           lib.addProcessingStep(4026) == 0) {
                    }
                const uint32_t steps = lib.context().stepCount;
                const bool twoChannel = lib.hasTwoChannelProcessing();
                reload(raw, samples, lib);
                const Record before = arrayOf(lib, 4000);
                const uint64_t revision = lib.revision();
                if (lib.addProcessingStep(id) != 0) {
                    require(lib.context().stepCount == steps);
                    require(lib.hasTwoChannelProcessing() == twoChannel);
                    require(lib.revision() == revision);
                    reload(raw, samples, lib);
                    require(sameRecord(arrayOf(lib, 4000), before));
                }
                break;
            }
            default:
                changeSetting(in, lib);
                break;
        }
    }

    reload(raw, samples, lib);
    const Record processed = arrayOf(lib, 4000);
    if (processed.status != 0) return 0;
    measArray freshSamples;
    measLib fresh(&freshSamples);
    freshSamples.allocate(static_cast<uint32_t>(processed.values.size()));
    if (freshSamples.data == nullptr && !processed.values.empty()) return 0;
    std::copy(processed.values.begin(), processed.values.end(), freshSamples.data);
    freshSamples.count = static_cast<uint32_t>(processed.values.size());
    freshSamples.firstX = processed.firstX;
    freshSamples.increment = processed.increment;
    fresh.markNewWaveform();
    fresh.settings = lib.settings;
    fresh.settings.partner = nullptr;
    // The stepped library has measured the processed record (above), so its
    // record object holds statistics, made at an evaluation under statistics
    // mode 1 (an object makes them at its first evaluation, only under mode
    // 1, and keeps them when the mode changes). The fresh library measures
    // the record once under mode 1 as well, so that both hold the same
    // running state when the comparison starts.
    fresh.settings.statisticsMode = 1;
    (void)arrayOf(fresh, 4000);
    fresh.settings.statisticsMode = lib.settings.statisticsMode;

    for (const uint32_t id : kScalars) {
        double a = 0, b = 0;
        const int32_t sa = lib.computeScalar(id, &a);
        const int32_t sb = fresh.computeScalar(id, &b);
        // Running out of memory is the one difference two runs may show.
        if (sa == 4 || sb == 4) continue;
        require(sa == sb);
        if (sa == 0) require(same(a, b));
    }
    for (const uint32_t id : kArrays) {
        const Record a = arrayOf(lib, id);
        const Record b = arrayOf(fresh, id);
        if (a.status == 4 || b.status == 4) continue;
        require(sameRecord(a, b));
    }
    return 0;
}
