// Attribute writes and registry lookups: time per operation and heap
// allocations per operation (AllocationCounter.h).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "atat/attributes/Attribute.h"
#include "atat/attributes/AttributeRegistry.h"
#include "midt/Dependency.h"
#include "midt/DependencyInterface.h"

namespace {

using Association = midt::internal::DependencyInterface::DependencyAssociation;

// Counts coercions; returns the value unchanged.
class CountingRange : public atat::Range<double> {
  public:
    double coerce(const double& value) override {
        ++coercions;
        return value;
    }
    bool equals(const double& a, const double& b) override { return a == b; }
    long coercions = 0;
};

// An attribute tied to a graph vertex the way the graph's attribute class
// is: marking it dirty marks its desired vertex and everything depending on it.
class GraphAttribute : public atat::Attribute<double> {
  public:
    GraphAttribute(int32_t id, CountingRange& range, midt::Dependency& desired)
        : atat::Attribute<double>(id, nullptr, false, 0.0, &range), desired_(desired) {}
    void setDirty(bool dirty) override {
        if (dirty) {
            ++marks;
            desired_.markResolveRequired();
        }
        atat::Attribute<double>::setDirty(dirty);
    }
    long marks = 0;

  private:
    midt::Dependency& desired_;
};

std::string vertexName(char side, int index) {
    std::string name(1, side);
    name += std::to_string(index);
    return name;
}

// Two attributes, each with `fanOut` dependent vertices.
struct Graph {
    explicit Graph(int fanOut) : desiredA("A::Desired"), desiredB("B::Desired") {
        for (int i = 0; i < fanOut; ++i) {
            dependentsA.push_back(std::make_unique<midt::Dependency>(vertexName('A', i)));
            dependentsB.push_back(std::make_unique<midt::Dependency>(vertexName('B', i)));
            links.push_back(std::make_unique<Association>(*dependentsA.back(), desiredA));
            links.push_back(std::make_unique<Association>(*dependentsB.back(), desiredB));
        }
        resolveAll();
    }
    ~Graph() { links.clear(); }
    void resolveA() {
        for (auto& vertex : dependentsA) vertex->resolve();
    }
    void resolveAll() {
        resolveA();
        for (auto& vertex : dependentsB) vertex->resolve();
    }
    long markedB() const {
        long count = desiredB.isResolveRequired() ? 1 : 0;
        for (const auto& vertex : dependentsB) count += vertex->isResolveRequired() ? 1 : 0;
        return count;
    }

    midt::Dependency desiredA;
    midt::Dependency desiredB;
    std::vector<std::unique_ptr<midt::Dependency>> dependentsA;
    std::vector<std::unique_ptr<midt::Dependency>> dependentsB;
    std::vector<std::unique_ptr<Association>> links;
};

void reportPerOp(benchmark::State& state, const char* name, double total) {
    state.counters[name] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
}

// Counts the heap allocations from its construction on.
class AllocationMeter {
  public:
    AllocationMeter() : before(vubench::allocationCount()) {}
    void report(benchmark::State& state) const {
        reportPerOp(state, "allocs/op", static_cast<double>(vubench::allocationCount() - before));
    }

  private:
    long before;
};

// An attribute on the graph of the benchmark's argument, written through its
// public face.
struct WriteSetup {
    explicit WriteSetup(benchmark::State& state)
        : graph(static_cast<int>(state.range(0))), attribute(1, range, graph.desiredA) {}

    Graph graph;
    CountingRange range;
    GraphAttribute attribute;
    iattr::PublicAPIAttributeInterface<double>& face = attribute;
};

// Writing the value already desired: hooks only, no coercion, no marking.
void BM_UnchangedWrite(benchmark::State& state) {
    WriteSetup setup(state);
    auto& [graph, range, attribute, face] = setup;
    face.setValue(1.0);
    graph.resolveAll();
    range.coercions = 0;
    attribute.marks = 0;

    const AllocationMeter allocations;
    for (auto _ : state) face.setValue(1.0);
    allocations.report(state);
    reportPerOp(state, "coercions/op", static_cast<double>(range.coercions));
    reportPerOp(state, "marks/op", static_cast<double>(attribute.marks));
    state.counters["vertices_marked"] = graph.desiredA.isResolveRequired() ? 1 : 0;
}
BENCHMARK(BM_UnchangedWrite)->Arg(16);

// The same for a text longer than any small-string buffer, written as the
// desired value (the public by-value face copies its argument before that).
void BM_UnchangedStringWrite(benchmark::State& state) {
    const std::string text(64, 'x');
    atat::Attribute<std::string> attribute(2, nullptr, false, text);
    attribute.setDesired(text);

    const AllocationMeter allocations;
    for (auto _ : state) attribute.setDesired(text);
    allocations.report(state);
}
BENCHMARK(BM_UnchangedStringWrite);

// Changed writes between two verifies: the first marks the attribute's
// dependents, later ones stop at the marked desired vertex.
void BM_ChangedWrite(benchmark::State& state) {
    WriteSetup setup(state);
    auto& [graph, range, attribute, face] = setup;
    double value = 0.0;

    const AllocationMeter allocations;
    for (auto _ : state) face.setValue(value += 1.0);
    allocations.report(state);
    reportPerOp(state, "coercions/op", static_cast<double>(range.coercions));
    state.counters["unrelated_marked"] = static_cast<double>(graph.markedB());
}
BENCHMARK(BM_ChangedWrite)->Arg(16);

// A changed write after a verify: marks the desired vertex and its dependents
// (and nothing else); the loop re-resolves them so every write walks again.
void BM_ChangedWriteAndResolve(benchmark::State& state) {
    WriteSetup setup(state);
    auto& [graph, range, attribute, face] = setup;
    double value = 0.0;

    const AllocationMeter allocations;
    for (auto _ : state) {
        face.setValue(value += 1.0);
        graph.resolveA();
    }
    allocations.report(state);
    state.counters["unrelated_marked"] = static_cast<double>(graph.markedB());
}
BENCHMARK(BM_ChangedWriteAndResolve)->Arg(4)->Arg(64);

// ~1,000 attributes: 250 identifiers on "" and three channels.
struct Population {
    Population() {
        const char* channels[] = {"", "Dev1/ai0", "Dev1/ai1", "Dev1/ai2"};
        for (int id = 0; id < 250; ++id) {
            for (const char* channel : channels) {
                attributes.push_back(std::make_unique<atat::Attribute<double>>(
                    1150000 + id * 7, channel, false, 0.0));
                registry.add(*attributes.back());
            }
        }
    }
    atat::AttributeRegistry registry{static_cast<int32_t>(0xBFFA000Cu),
                                     static_cast<int32_t>(0xBFFA0014u),
                                     static_cast<int32_t>(0xBFFA4001u)};
    std::vector<std::unique_ptr<atat::Attribute<double>>> attributes;
};

void lookUp(benchmark::State& state, const char* channel) {
    Population population;
    int id = 0;
    const AllocationMeter allocations;
    for (auto _ : state) {
        auto& face = population.registry.getPublicAPIAttribute<double>(1150000 + id * 7, channel);
        benchmark::DoNotOptimize(&face);
        id = (id + 97) % 250;
    }
    allocations.report(state);
    state.counters["entries"] = static_cast<double>(population.registry.size());
}

void BM_LookupByteEqualChannel(benchmark::State& state) {
    lookUp(state, "Dev1/ai1");
}
BENCHMARK(BM_LookupByteEqualChannel);

void BM_LookupCaseDifferingChannel(benchmark::State& state) {
    lookUp(state, "DEV1/AI1");
}
BENCHMARK(BM_LookupCaseDifferingChannel);

}  // namespace
