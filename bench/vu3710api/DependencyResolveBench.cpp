// Resolving the verify root after one changed attribute against resolving it
// after a change that every builder depends on, on chains of builders.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "iattr/DirtyableInterface.h"
#include "midt/BuilderBase.h"
#include "midt/Dependency.h"
#include "midt/DesiredDependency.h"
#include "midt/NodeBase.h"
#include "midt/ReadAccessorDependency.h"
#include "midt/WriteAccessorDependency.h"

namespace {

class Dirtyable : public iattr::DirtyableInterface {
  public:
    void setDirty(bool flag) override { dirty = flag; }
    bool isDirty() const override { return dirty; }

  private:
    bool dirty = true;
};

// Reads one vertex, writes one node; its rule is a little arithmetic.
class ChainBuilder : public midt::BuilderBase {
  public:
    ChainBuilder(midt::Dependency& root, midt::DependencyEnabledInterface& input,
                 midt::DependencyEnabledInterface& output, std::uint64_t& sink)
        : BuilderBase(root, "ChainBuilder"), read(self, input), write(self, output), sink(sink) {}
    void resolve() override { sink = sink * 6364136223846793005u + 1442695040888963407u; }

  private:
    midt::internal::ReadAccessorDependency read;
    midt::internal::WriteAccessorDependency write;
    std::uint64_t& sink;
};

// `chains` chains of `length` builders under one root; each chain starts at
// its own attribute, and every chain head also reads one shared attribute.
class ChainGraph {
  public:
    ChainGraph(int chains, int length) : shared(1000, "", sharedDirtyable) {
        for (int c = 0; c < chains; ++c) {
            dirtyables.push_back(std::make_unique<Dirtyable>());
            heads.push_back(std::make_unique<midt::internal::DesiredDependency>(
                1250000 + c, "", *dirtyables.back()));
            midt::DependencyEnabledInterface* input = heads.back().get();
            for (int k = 0; k < length; ++k) {
                nodes.push_back(std::make_unique<midt::internal::NodeBase>("Node"));
                builders.push_back(
                    std::make_unique<ChainBuilder>(root, *input, *nodes.back(), sink));
                if (k == 0)
                    sharedLinks.push_back(std::make_unique<midt::internal::ReadAccessorDependency>(
                        builders.back()->getDependencyEnabled(), shared));
                input = nodes.back().get();
            }
        }
        root.resolve();
    }
    ~ChainGraph() {
        sharedLinks.clear();
        builders.clear();
    }

    midt::Dependency root{"Verify Root Node"};
    Dirtyable sharedDirtyable;
    midt::internal::DesiredDependency shared;
    std::vector<std::unique_ptr<Dirtyable>> dirtyables;
    std::vector<std::unique_ptr<midt::internal::DesiredDependency>> heads;
    std::vector<std::unique_ptr<midt::internal::NodeBase>> nodes;
    std::vector<std::unique_ptr<ChainBuilder>> builders;
    std::vector<std::unique_ptr<midt::internal::ReadAccessorDependency>> sharedLinks;
    std::uint64_t sink = 0;
};

constexpr int kChainLength = 15;

// One attribute changed: only its chain runs.
void BM_IncrementalResolve(benchmark::State& state) {
    const int chains = static_cast<int>(state.range(0));
    ChainGraph graph(chains, kChainLength);
    int next = 0;
    for (auto _ : state) {
        graph.heads[next]->markResolveRequired();
        graph.root.resolve();
        next = (next + 1) % chains;
    }
    benchmark::DoNotOptimize(graph.sink);
    state.counters["builders"] = chains * kChainLength;
}

// An attribute that every chain reads changed: every builder runs.
void BM_FullResolve(benchmark::State& state) {
    const int chains = static_cast<int>(state.range(0));
    ChainGraph graph(chains, kChainLength);
    for (auto _ : state) {
        graph.shared.markResolveRequired();
        graph.root.resolve();
    }
    benchmark::DoNotOptimize(graph.sink);
    state.counters["builders"] = chains * kChainLength;
}

BENCHMARK(BM_IncrementalResolve)->Arg(20)->Arg(40);
BENCHMARK(BM_FullResolve)->Arg(20)->Arg(40);

}  // namespace
