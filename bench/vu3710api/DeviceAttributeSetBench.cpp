// Building and tearing down a session's device attribute set (done at every
// session open and close), by channel count, against the registry inserts
// and removals alone for the same keys in the same order.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "amiss/sessionState/HardwareIsDoneInterface.h"
#include "amiss/sessionState/SessionStateTransitionInterface.h"
#include "amiss/sessionState/SmartSessionStateTransition.h"
#include "atat/attributes/Attribute.h"
#include "atat/attributes/AttributeRegistry.h"
#include "vusdo/session/DeviceAttributeSet.h"
#include "vusdo/session/FetchVerifyInterface.h"
#include "vusdo/session/MappedSetterPolicies.h"
#include "vusdo/session/SessionAccessPolicies.h"

namespace {

// Times two loops over the same attribute keys for 2, 8, 32 and 128 channels. The first builds and
// destroys a whole attribute set against one long-lived registry, and the second only adds and
// removes attributes built beforehand, so comparing them shows how much of the set's cost is
// registry work. Both report the time per attribute and fit a linear complexity over the attribute
// count. The stub classes supply the collaborators that the set's policies need and do no work of
// their own.
constexpr int32_t kNotFound = static_cast<int32_t>(0xBFFA000Cu);
constexpr int32_t kWrongType = static_cast<int32_t>(0xBFFA0014u);
constexpr int32_t kDuplicate = static_cast<int32_t>(0xBFFA4001u);
constexpr int32_t kRunning = static_cast<int32_t>(0xBFFA4009u);

class IdleDelegate : public amiss::SessionStateTransitionInterface {
  public:
    void verify() override {}
    void invalidate() override {}
    void commit() override {}
    void uncommit() override {}
    void initiate() override {}
    void abort() override {}
};

class AlwaysDone : public amiss::HardwareIsDoneInterface {
  public:
    bool isHardwareDone() override { return true; }
};

class NoFetchVerifier : public vusdo::FetchVerifyInterface {
  public:
    // Returns a reference to the stub's own member, so the result is valid only while the verifier
    // lives.
    const vusdo::FetchParameters& fetchVerify() override { return parameters; }
    vusdo::FetchParameters parameters;
};

// What a scope session holds before it builds its attribute set.
struct SessionParts {
    // Members are constructed in declaration order and destroyed in reverse, so each must stand
    // after those passed to it: the machine after hardwareIsDone and delegate, both policies after
    // the machine.
    atat::AttributeRegistry registry{kNotFound, kWrongType, kDuplicate};
    IdleDelegate delegate;
    AlwaysDone hardwareIsDone;
    amiss::SmartSessionStateTransition machine{kRunning, hardwareIsDone, delegate};
    NoFetchVerifier verifier;
    vusdo::SessionAccessPolicies policies{machine, verifier};
    vusdo::MappedSetterPolicies mappedPolicies{kRunning, machine, registry};
    vusdo::DeviceDefaults defaults;
};

// The registry keys of the set, in the order the set registers them.
std::vector<std::pair<int32_t, std::string>> setKeys(int32_t channelCount) {
    std::vector<std::pair<int32_t, std::string>> keys;
    std::vector<int32_t> perChannel;
// The group's scope is pasted onto VU_BENCH_ROW_ to pick the row macro: Session rows become keys
// at once, while Channel rows only collect their id for the loop below.
#define VU_BENCH_ROW_Session(member, id, constant, T, kind, samples, value) keys.emplace_back(id, "");
#define VU_BENCH_ROW_Channel(member, id, constant, T, kind, samples, value) perChannel.push_back(id);
#define VU_BENCH_GROUP(record, list, scope) list(VU_BENCH_ROW_##scope)
    VU_DEVICE_ATTRIBUTE_GROUPS(VU_BENCH_GROUP)
#undef VU_BENCH_GROUP
#undef VU_BENCH_ROW_Channel
#undef VU_BENCH_ROW_Session
    for (int32_t channel = 0; channel < channelCount; ++channel) {
        // The channel is the outer loop: ids A and B on two channels give A/0, B/0, A/1, B/1,
        // after all session keys.
        for (int32_t id : perChannel) keys.emplace_back(id, std::to_string(channel));
    }
    return keys;
}

void BM_BuildAndDestroyDeviceAttributeSet(benchmark::State& state) {
    const auto channelCount = static_cast<int32_t>(state.range(0));
    SessionParts parts;
    size_t attributes = 0;
    for (auto _ : state) {
        vusdo::DeviceAttributeSet set(parts.registry, parts.policies, parts.mappedPolicies,
                                      channelCount, parts.defaults, nullptr);
        // Read while the set is still alive; it goes out of scope at the end of each iteration, so
        // its destructor is timed as well.
        attributes = parts.registry.size();
        benchmark::DoNotOptimize(&set);
    }
    state.counters["attributes"] = static_cast<double>(attributes);
    // The flags multiply by the iterations, divide by the time and invert, which leaves seconds
    // per attribute: 200 attributes in 1 ms per iteration show as 5 us.
    state.counters["perAttribute"] = benchmark::Counter(
        static_cast<double>(attributes),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetComplexityN(static_cast<int64_t>(attributes));
}
BENCHMARK(BM_BuildAndDestroyDeviceAttributeSet)
    ->Arg(2)
    ->Arg(8)
    ->Arg(32)
    ->Arg(128)
    ->Complexity(benchmark::oN);

// The registry's share: the same keys added and removed in the same order,
// with the attributes built outside the timed loop.
void BM_RegistryAddAndRemoveSetKeys(benchmark::State& state) {
    const auto channelCount = static_cast<int32_t>(state.range(0));
    atat::AttributeRegistry registry{kNotFound, kWrongType, kDuplicate};
    std::vector<std::unique_ptr<atat::Attribute<int>>> attributes;
    for (const auto& [id, channel] : setKeys(channelCount)) {
        // Each key gets an int attribute whatever type its row names, so the entries differ only
        // in id and channel.
        attributes.push_back(std::make_unique<atat::Attribute<int>>(id, channel.c_str(), false, 0));
    }
    for (auto _ : state) {
        for (auto& attribute : attributes) registry.add(*attribute);
        // Removing every attribute empties the registry again, so the next iteration does not add
        // keys that are still present.
        for (auto it = attributes.rbegin(); it != attributes.rend(); ++it) registry.remove(**it);
    }
    state.counters["attributes"] = static_cast<double>(attributes.size());
    state.counters["perAttribute"] = benchmark::Counter(
        static_cast<double>(attributes.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetComplexityN(static_cast<int64_t>(attributes.size()));
}
BENCHMARK(BM_RegistryAddAndRemoveSetKeys)
    ->Arg(2)
    ->Arg(8)
    ->Arg(32)
    ->Arg(128)
    ->Complexity(benchmark::oN);

}  // namespace
