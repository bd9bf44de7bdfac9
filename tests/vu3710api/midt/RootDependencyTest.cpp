// A root with a due list runs the same builders in the same order as a plain
// root that steps over every builder: two copies of one graph, one under each
// kind of root, go through the same interleaved changes, failures and resolves,
// and must agree on every run, every error and every vertex's state.
#include "midt/RootDependency.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "midt/NodeBase.h"
#include "vu3710api/midt/TestGraph.h"

namespace {

using midt_test::LoggingBuilder;

constexpr int kBuilders = 150;  // more than two words of due bits
constexpr int kInputs = 10;

// Builder k's place in a topological order; k may read what j writes only
// when j comes first there, which keeps the graph acyclic while many builders
// read builders registered after them.
int rank(int k) {
    return (k * 37) % kBuilders;
}

// kBuilders builders under one root. Builder k reads input k % kInputs, the
// gate when k % 10 == 0, and the nodes of up to two other builders; it writes
// its own node. A builder's rule can fail, mark an input, or register a new
// builder, as a step asks.
class Graph {
  public:
    explicit Graph(std::unique_ptr<midt::Dependency> rootVertex) : root(std::move(rootVertex)) {
        for (int i = 0; i < kInputs; ++i) {
            inputs.push_back(
                std::make_unique<midt::internal::NodeBase>("Input " + std::to_string(i)));
        }
        for (int k = 0; k < kBuilders; ++k) {
            nodes.push_back(
                std::make_unique<midt::internal::NodeBase>("Node " + std::to_string(k)));
        }
        for (int k = 0; k < kBuilders; ++k) addBuilder("Builder " + std::to_string(k), k % kInputs);
        for (int k = 0; k < kBuilders; ++k) {
            LoggingBuilder& b = *builders[k];
            if (k % 10 == 0) b.reads(gate);
            for (int j : {(k * 11 + 5) % kBuilders, (k * 13 + 1) % kBuilders}) {
                if (j != k && rank(j) < rank(k)) b.reads(*nodes[j]);
            }
            b.writes(*nodes[k]);
        }
    }

    LoggingBuilder& addBuilder(const std::string& name, int input) {
        builders.push_back(std::make_unique<LoggingBuilder>(*root, name, &log));
        LoggingBuilder& b = *builders.back();
        b.reads(*inputs[input]);
        const std::size_t k = builders.size() - 1;
        b.action = [this, k] { runRule(k); };
        return b;
    }

    void runRule(std::size_t k) {
        if (failing.count(k)) throw std::runtime_error(builders[k]->getName() + " failed");
        if (auto it = marksOnRun.find(k); it != marksOnRun.end()) {
            inputs[it->second]->getDependency().markResolveRequired();
        }
        if (addsOnRun.erase(k)) addBuilder("Added by " + builders[k]->getName(), 0);
    }

    // Resolves the root; the error text, or empty.
    std::string resolve() {
        try {
            root->resolve();
        } catch (const std::runtime_error& error) {
            return error.what();
        }
        return {};
    }

    // Every vertex's resolve-required flag, root first.
    std::vector<bool> flags() {
        std::vector<bool> all{root->isResolveRequired(), gate.getDependency().isResolveRequired()};
        for (auto& v : inputs) all.push_back(v->getDependency().isResolveRequired());
        for (auto& v : nodes) all.push_back(v->getDependency().isResolveRequired());
        for (auto& b : builders)
            all.push_back(b->getDependencyEnabled().getDependency().isResolveRequired());
        return all;
    }

    std::vector<std::string> log;
    std::set<std::size_t> failing;
    std::map<std::size_t, int> marksOnRun;
    std::set<std::size_t> addsOnRun;
    std::unique_ptr<midt::Dependency> root;
    midt::internal::NodeBase gate{"Gate"};
    std::vector<std::unique_ptr<midt::internal::NodeBase>> inputs;
    std::vector<std::unique_ptr<midt::internal::NodeBase>> nodes;
    std::vector<std::unique_ptr<LoggingBuilder>> builders;
};

enum class Op {
    kMarkInput,
    kMarkNode,
    kMarkBuilder,
    kMarkGate,
    kMarkRoot,
    kFail,
    kHeal,
    kMarkOnRun,
    kAddOnRun,
    kResolve
};

struct Step {
    Op op;
    int index = 0;
    int input = 0;
};

void apply(Graph& g, const Step& step) {
    switch (step.op) {
        case Op::kMarkInput:
            g.inputs[step.index]->getDependency().markResolveRequired();
            break;
        case Op::kMarkNode:
            g.nodes[step.index]->getDependency().markResolveRequired();
            break;
        case Op::kMarkBuilder:
            g.builders[step.index]->getDependencyEnabled().getDependency().markResolveRequired();
            break;
        case Op::kMarkGate:
            g.gate.getDependency().markResolveRequired();
            break;
        case Op::kMarkRoot:
            g.root->markResolveRequired();
            break;
        case Op::kFail:
            g.failing.insert(step.index);
            break;
        case Op::kHeal:
            g.failing.erase(step.index);
            break;
        case Op::kMarkOnRun:
            g.marksOnRun[step.index] = step.input;
            break;
        case Op::kAddOnRun:
            g.addsOnRun.insert(step.index);
            break;
        case Op::kResolve:
            break;
    }
}

struct Case {
    std::string name;
    std::vector<Step> steps;  // each graph is resolved once clean first
};

const Step kResolve{Op::kResolve};

std::vector<Case> cases() {
    return {
        {"one input", {{Op::kMarkInput, 3}, kResolve, kResolve}},
        {"two inputs then a node",
         {{Op::kMarkInput, 7}, {Op::kMarkInput, 1}, {Op::kMarkNode, 140}, kResolve}},
        {"a node read by earlier builders", {{Op::kMarkNode, 149}, {Op::kMarkNode, 64}, kResolve}},
        {"builders on both word borders",
         {{Op::kMarkBuilder, 63}, {Op::kMarkBuilder, 64}, {Op::kMarkBuilder, 128}, kResolve}},
        {"interleaved changes and resolves",
         {{Op::kMarkInput, 2},
          kResolve,
          {Op::kMarkBuilder, 5},
          {Op::kMarkInput, 9},
          kResolve,
          {Op::kMarkNode, 77},
          kResolve,
          kResolve}},
        {"gate marks every gated builder", {{Op::kMarkGate}, kResolve}},
        {"gate and an input",
         {{Op::kMarkInput, 4}, {Op::kMarkGate}, {Op::kMarkNode, 30}, kResolve}},
        {"root marked alone runs nothing", {{Op::kMarkRoot}, kResolve}},
        {"failing builder, then healed",
         {{Op::kFail, 71},
          {Op::kMarkInput, 1},
          kResolve,
          kResolve,
          {Op::kMarkInput, 5},
          kResolve,
          {Op::kHeal, 71},
          kResolve,
          kResolve}},
        {"failing builder pulled in by an earlier one",
         {{Op::kFail, 149},
          {Op::kMarkNode, 148},
          {Op::kMarkBuilder, 149},
          {Op::kMarkGate},
          kResolve,
          {Op::kHeal, 149},
          {Op::kMarkInput, 0},
          kResolve}},
        {"failing first builder",
         {{Op::kFail, 0}, {Op::kMarkGate}, kResolve, {Op::kHeal, 0}, kResolve}},
        {"a rule marks an input read by builders before and after it",
         {{Op::kMarkOnRun, 75, 3}, {Op::kMarkInput, 5}, kResolve, kResolve, kResolve}},
        {"a rule marks its own input",
         {{Op::kMarkOnRun, 12, 2}, {Op::kMarkInput, 2}, kResolve, kResolve}},
        {"a rule registers a builder during the walk",
         {{Op::kAddOnRun, 20}, {Op::kMarkInput, 0}, kResolve, {Op::kMarkInput, 0}, kResolve}},
        {"a failure with a rule marking later",
         {{Op::kMarkOnRun, 30, 9},
          {Op::kFail, 99},
          {Op::kMarkInput, 0},
          {Op::kMarkInput, 9},
          kResolve,
          {Op::kHeal, 99},
          kResolve,
          kResolve}},
    };
}

TEST(RootDependency, DueWalkMatchesTheFullWalk) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        Graph full(std::make_unique<midt::Dependency>("Root"));
        Graph due(std::make_unique<midt::RootDependency>("Root"));
        ASSERT_EQ(full.resolve(), "");
        ASSERT_EQ(due.resolve(), "");
        ASSERT_EQ(due.log, full.log);
        ASSERT_EQ(due.log.size(), static_cast<std::size_t>(kBuilders));
        for (std::size_t s = 0; s < c.steps.size(); ++s) {
            SCOPED_TRACE("step " + std::to_string(s));
            full.log.clear();
            due.log.clear();
            apply(full, c.steps[s]);
            apply(due, c.steps[s]);
            if (c.steps[s].op == Op::kResolve) {
                EXPECT_EQ(due.resolve(), full.resolve());
            }
            EXPECT_EQ(due.log, full.log);
            EXPECT_EQ(due.flags(), full.flags());
        }
    }
}

// What the full walk does, checked directly on the due walk: a failing
// builder stays resolve-required with the root, the builders after it keep
// their flags, and the next resolve runs exactly those again.
TEST(RootDependency, FailingBuilderLeavesItselfAndTheRestDue) {
    midt::RootDependency root("Root");
    std::vector<std::string> log;
    std::vector<std::unique_ptr<LoggingBuilder>> builders;
    for (int k = 0; k < 4; ++k) {
        builders.push_back(std::make_unique<LoggingBuilder>(root, std::string("B").append(std::to_string(k)), &log));
    }
    bool fail = true;
    builders[1]->action = [&] {
        if (fail) throw std::runtime_error("rejected");
    };
    EXPECT_THROW(root.resolve(), std::runtime_error);
    EXPECT_EQ(log, (std::vector<std::string>{"B0", "B1"}));
    auto required = [&](int k) {
        return builders[k]->getDependencyEnabled().getDependency().isResolveRequired();
    };
    EXPECT_TRUE(root.isResolveRequired());
    EXPECT_FALSE(required(0));
    EXPECT_TRUE(required(1));
    EXPECT_TRUE(required(2));
    EXPECT_FALSE(root.isDue(0));
    EXPECT_TRUE(root.isDue(1));
    EXPECT_TRUE(root.isDue(2));
    EXPECT_TRUE(root.isDue(3));

    log.clear();
    EXPECT_THROW(root.resolve(), std::runtime_error);
    EXPECT_EQ(log, (std::vector<std::string>{"B1"}));

    fail = false;
    log.clear();
    root.resolve();
    EXPECT_EQ(log, (std::vector<std::string>{"B1", "B2", "B3"}));
    EXPECT_FALSE(root.isResolveRequired());
    for (std::size_t k = 0; k < builders.size(); ++k) EXPECT_FALSE(root.isDue(k));
}

// Destroying a builder takes its entry out and the entries after it keep their
// due state; a builder linked twice runs once.
TEST(RootDependency, UnlinkedBuildersLeaveTheRestInOrder) {
    midt::RootDependency root("Root");
    std::vector<std::string> log;
    std::vector<std::unique_ptr<LoggingBuilder>> builders;
    for (int k = 0; k < 70; ++k) {
        builders.push_back(std::make_unique<LoggingBuilder>(root, std::string("B").append(std::to_string(k)), &log));
    }
    midt::DependencyOwner secondLink;
    secondLink.addDependency(root, builders[5]->getDependencyEnabled());
    root.resolve();
    log.clear();
    builders[65]->getDependencyEnabled().getDependency().markResolveRequired();
    builders[10].reset();
    builders[64].reset();
    EXPECT_TRUE(root.isDue(63));
    builders[3]->getDependencyEnabled().getDependency().markResolveRequired();
    builders[5]->getDependencyEnabled().getDependency().markResolveRequired();
    EXPECT_TRUE(root.isDue(68));
    root.resolve();
    EXPECT_EQ(log, (std::vector<std::string>{"B3", "B5", "B65"}));
    EXPECT_EQ(builders[5]->runs, 2);
}

}  // namespace
