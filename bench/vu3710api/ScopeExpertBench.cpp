// The scope expert's verify and commit with the recording hardware: one
// attribute write followed by verify and commit (a user changing one setting)
// against a full verify and full commit (every verify builder marked, the
// commit invalidated), each with the builder runs it costs as counters; and
// building and destroying the expert of two channels with its attribute set.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>

#include "vu3710api/vusdo/expert/ScopeExpertParts.h"

namespace {

using namespace expert_test;

// A two-channel expert after its first verify and commit. Its route groups
// route nothing (as with a simulated device), so only the tree is measured.
struct CommittedExpert : ScopeExpertParts {
    CommittedExpert() {
        routeFactory = vusdo::RouteGroupFactory{};
        expert = makeSuppliedExpert(2);
        setDesired(attributes->horizontal.minSampleRate, 2.5e8);
        expert->verify();
        expert->commit();
        clearLogs();
    }

    // The test doubles' logs grow with every call; emptied between rounds.
    void clearLogs() {
        hardware.clear();
        delegate.log.clear();
    }

    // The builders the next verify and commit run, the commit gate included.
    size_t dueBuilderCount() {
        size_t due = dueBuilders(expert->verifyRoot).size() + dueBuilders(expert->commitRoot).size();
        midt::BuilderBase* gate = expert->commitRoot.getGate();
        if (gate != nullptr && gate->getDependencyEnabled().getDependency().isResolveRequired()) {
            ++due;
        }
        return due;
    }

    std::unique_ptr<TestExpert> expert;
};

// The trigger holdoff alternates between two values, so every write is a
// change; it reaches the holdoff builders and the trigger timing commit.
void BM_OneWriteVerifyCommit(benchmark::State& state) {
    CommittedExpert bench;
    const double holdoffs[] = {1.0e-6, 2.0e-6};
    // One round outside the timing counts the builders a change runs.
    setDesired(bench.attributes->trigger.triggerHoldoff, holdoffs[1]);
    state.counters["builder_runs"] = static_cast<double>(bench.dueBuilderCount());
    bench.expert->verify();
    bench.expert->commit();
    size_t next = 0;
    for (auto _ : state) {
        setDesired(bench.attributes->trigger.triggerHoldoff, holdoffs[next]);
        next ^= 1;
        bench.expert->verify();
        bench.expert->commit();
        bench.clearLogs();
    }
}
BENCHMARK(BM_OneWriteVerifyCommit);

// Every verify builder marked and the commit invalidated, so that verify and
// commit run the whole tree.
void markEverything(CommittedExpert& bench) {
    for (const auto& builder : bench.expert->verifyRoot.getBuilders()) {
        builder->getDependencyEnabled().getDependency().markResolveRequired();
    }
    bench.expert->invalidateCommit();
}

void BM_FullVerifyCommit(benchmark::State& state) {
    CommittedExpert bench;
    markEverything(bench);
    state.counters["builder_runs"] = static_cast<double>(bench.dueBuilderCount());
    for (auto _ : state) {
        markEverything(bench);
        bench.expert->verify();
        bench.expert->commit();
        bench.clearLogs();
    }
}
BENCHMARK(BM_FullVerifyCommit);

void BM_BuildAndDestroyScopeExpert(benchmark::State& state) {
    ScopeExpertParts parts;
    for (auto _ : state) {
        auto expert = parts.makeExpert(2);
        benchmark::DoNotOptimize(expert.get());
        expert.reset();
        parts.attributes.reset();
    }
}
BENCHMARK(BM_BuildAndDestroyScopeExpert);

}  // namespace
