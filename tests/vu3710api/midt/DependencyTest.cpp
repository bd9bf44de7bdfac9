// Marking, resolving, linking and the cycle check of bare dependency vertices.
#include "midt/Dependency.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "vu3710api/midt/TestGraph.h"

namespace {

using midt::Dependency;
using Association = midt::internal::DependencyInterface::DependencyAssociation;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Shared by the vertices of one graph, so the entries show the order between vertices and not just
// what happened to each.
struct Log {
    std::vector<std::string> marks;
    std::vector<std::string> runs;
};

// A vertex that logs when it becomes marked and when its work runs.
class RecordingVertex : public Dependency {
  public:
    RecordingVertex(const std::string& name, Log& log) : Dependency(name), log(log) {}

    // The name is logged before the base call and only on the change from clean to marked. A
    // vertex therefore comes before the dependents its mark spreads to, and a repeated mark leaves
    // no entry.
    void markResolveRequired() override {
        if (!isResolveRequired()) log.marks.push_back(getName());
        Dependency::markResolveRequired();
    }

    std::function<void()> work;

  protected:
    void doResolve() override {
        // Logging comes before the work, so a run that throws still shows up in the log.
        log.runs.push_back(getName());
        if (work) work();
    }

  private:
    Log& log;
};

// Vertices and the links between them; the links are destroyed first.
struct VertexGraph {
    // Each vertex lives in its own allocation, so the returned reference stays valid when the
    // vector grows; tests hold several of them while adding more.
    RecordingVertex& add(const std::string& name) {
        vertices.push_back(std::make_unique<RecordingVertex>(name, log));
        return *vertices.back();
    }
    Association& link(Dependency& dependent, Dependency& prerequisite) {
        links.push_back(std::make_unique<Association>(dependent, prerequisite));
        return *links.back();
    }
    void unlink(const Association& association) {
        // The association is found by address, not by its two ends, since the same pair may be
        // linked twice. Erasing it destroys it, and its destructor undoes the link.
        std::erase_if(links, [&](const auto& p) { return p.get() == &association; });
    }

    // Members are destroyed in reverse order, so the log, which every vertex refers to, outlives
    // them all.
    Log log;
    std::vector<std::unique_ptr<RecordingVertex>> vertices;
    std::vector<std::unique_ptr<Association>> links;
};

TEST(DependencyVertex, NewVertexRunsItsWorkOnceThenStaysClean) {
    VertexGraph g;
    RecordingVertex& v = g.add("V");
    EXPECT_TRUE(v.isResolveRequired());
    EXPECT_EQ(v.getName(), "V");
    v.resolve();
    EXPECT_FALSE(v.isResolveRequired());
    v.resolve();
    EXPECT_THAT(g.log.runs, ElementsAre("V"));
}

TEST(DependencyVertex, LinkingMarksNothingAndCleanVertexIgnoresDirtyPrerequisite) {
    VertexGraph g;
    RecordingVertex& w = g.add("W");
    w.resolve();
    RecordingVertex& p = g.add("P");
    g.link(w, p);
    // Adding a marked prerequisite does not mark the dependent. W is clean, so its resolve returns
    // without looking at P, which stays marked and never runs.
    EXPECT_FALSE(w.isResolveRequired());
    w.resolve();
    EXPECT_THAT(g.log.runs, ElementsAre("W"));
    EXPECT_TRUE(p.isResolveRequired());
}

class DependencyDiamond : public ::testing::Test {
  protected:
    // W needs X then Y; X and Y need Z (Z's dependents are X then Y).
    void SetUp() override {
        // The order of these links decides the order in which dependents are marked and
        // prerequisites are resolved, so the expected logs below depend on it.
        g.link(x, z);
        g.link(y, z);
        g.link(w, x);
        g.link(w, y);
        // Every vertex starts marked, so one resolve and an emptied log give each test a clean
        // graph in which only its own marks and runs appear.
        w.resolve();
        g.log = {};
    }

    VertexGraph g;
    RecordingVertex& w = g.add("W");
    RecordingVertex& x = g.add("X");
    RecordingVertex& y = g.add("Y");
    RecordingVertex& z = g.add("Z");
};

TEST_F(DependencyDiamond, MarkingSpreadsDepthFirstAndResolveRunsEachVertexOnce) {
    z.markResolveRequired();
    // Z passes the mark to X, and X passes it on to W before Z's second dependent Y has its turn.
    // Y then finds W marked already, so W is logged once.
    EXPECT_THAT(g.log.marks, ElementsAre("Z", "X", "W", "Y"));
    w.resolve();
    // W asks X first, which pulls in Z. When Y is resolved Z is already clean and does not run
    // again, and W runs last, after both its prerequisites.
    EXPECT_THAT(g.log.runs, ElementsAre("Z", "X", "Y", "W"));
    for (Dependency* v : {&w, &x, &y, &z}) EXPECT_FALSE(v->isResolveRequired()) << v->getName();
    g.log = {};
    w.resolve();
    EXPECT_THAT(g.log.runs, IsEmpty());
}

TEST_F(DependencyDiamond, MarkingAnAlreadyMarkedVertexStops) {
    // This marks X and W, and the log is emptied afterwards, so an entry in the next check could
    // only come from marking again.
    x.markResolveRequired();
    g.log = {};
    x.markResolveRequired();
    EXPECT_THAT(g.log.marks, IsEmpty());
    // Z's walk reaches X and W already marked; only Y is new.
    z.markResolveRequired();
    EXPECT_THAT(g.log.marks, ElementsAre("Z", "Y"));
}

TEST_F(DependencyDiamond, EveryVisitedVertexEndsDoneAfterAnAcyclicCheck) {
    EXPECT_FALSE(w.hasCycle());
    for (Dependency* v : {&w, &x, &y, &z}) EXPECT_EQ(v->getCycleState(), Dependency::kCycleDone);
}

TEST(DependencyVertex, VertexMarkedWhileResolvingIsNotMarkedAgainAndEndsClean) {
    VertexGraph g;
    RecordingVertex& w = g.add("W");
    w.resolve();
    RecordingVertex& v = g.add("V");
    g.link(w, v);  // W stays clean; V is still resolve-required
    // V is still marked while its work runs, so marking itself stops at once and does not reach W.
    // The mark is cleared after the work, which leaves V clean.
    v.work = [&] { v.markResolveRequired(); };
    v.resolve();
    EXPECT_THAT(g.log.marks, IsEmpty());
    EXPECT_FALSE(v.isResolveRequired());
    EXPECT_FALSE(w.isResolveRequired());
}

TEST(DependencyVertex, FailingWorkKeepsThePathMarkedAndRetriesOnlyThat) {
    // R needs A, B, C in that order; B needs F, whose work fails once.
    VertexGraph g;
    RecordingVertex& r = g.add("R");
    RecordingVertex& a = g.add("A");
    RecordingVertex& b = g.add("B");
    RecordingVertex& c = g.add("C");
    RecordingVertex& f = g.add("F");
    g.link(r, a);
    g.link(r, b);
    g.link(r, c);
    g.link(b, f);
    bool fail = true;
    f.work = [&] {
        if (fail) throw std::runtime_error("rejected");
    };

    EXPECT_THROW(r.resolve(), std::runtime_error);
    // A succeeds, then B asks for F, which logs its run and throws. B, C and R never get to their
    // own work.
    EXPECT_THAT(g.log.runs, ElementsAre("A", "F"));
    EXPECT_FALSE(a.isResolveRequired());
    for (Dependency* v : {&r, &b, &c, &f}) EXPECT_TRUE(v->isResolveRequired()) << v->getName();

    g.log = {};
    EXPECT_THROW(r.resolve(), std::runtime_error);
    // A was cleaned by the first attempt and is skipped, so the retry goes straight to the failing
    // vertex.
    EXPECT_THAT(g.log.runs, ElementsAre("F"));

    fail = false;
    g.log = {};
    r.resolve();
    // Once F succeeds the walk picks up where it broke off: B after its prerequisite, then C, then
    // R. A is not run a second time.
    EXPECT_THAT(g.log.runs, ElementsAre("F", "B", "C", "R"));
    for (Dependency* v : {&r, &a, &b, &c, &f}) EXPECT_FALSE(v->isResolveRequired());
}

TEST(DependencyVertex, LinkListsKeepOrderDuplicatesAndUnlinkFirstMatch) {
    VertexGraph g;
    RecordingVertex& d = g.add("D");
    RecordingVertex& p = g.add("P");
    RecordingVertex& q = g.add("Q");
    Association& first = g.link(d, p);
    g.link(d, q);
    g.link(d, p);
    // Links are kept as a list, not a set: linking D to P twice gives two entries on both sides,
    // in the order the links were made.
    EXPECT_THAT(d.getPrerequisites(), ElementsAre(&p, &q, &p));
    EXPECT_THAT(p.getDependents(), ElementsAre(&d, &d));

    g.unlink(first);
    // Unlinking drops the first matching entry, so P, Q, P becomes Q, P. Dropping the last match
    // would leave P, Q instead.
    EXPECT_THAT(d.getPrerequisites(), ElementsAre(&q, &p));
    EXPECT_THAT(p.getDependents(), ElementsAre(&d));
    EXPECT_THAT(q.getDependents(), ElementsAre(&d));

    g.links.clear();
    EXPECT_THAT(d.getPrerequisites(), IsEmpty());
    EXPECT_THAT(p.getDependents(), IsEmpty());
}

TEST(DependencyVertex, FailedPrerequisiteInsertUndoesTheDependentEntry) {
    // A vertex whose prerequisite list refuses to grow.
    class RefusingVertex : public Dependency {
      public:
        using Dependency::Dependency;
        // Stands in for a list that runs out of memory while the association is being made.
        void addPrerequisite(DependencyInterface*) override { throw std::bad_alloc(); }
    };
    RefusingVertex d("D");
    Dependency p("P");
    // A constructor that throws gets no destructor call, so the association itself has to take
    // back the dependent entry it had already added to P.
    EXPECT_THROW(Association(d, p), std::bad_alloc);
    EXPECT_THAT(p.getDependents(), IsEmpty());
}

TEST(DependencyVertex, CycleIsFoundAndRememberedAndResolveRefusesIt) {
    VertexGraph g;
    RecordingVertex& x = g.add("X");
    RecordingVertex& y = g.add("Y");
    g.link(x, y);
    g.link(y, x);
    EXPECT_TRUE(x.hasCycle());
    // After a cycle is found both vertices keep the on-path state instead of done, and asking Y
    // afterwards gives the same answer.
    EXPECT_EQ(x.getCycleState(), Dependency::kCycleOnPath);
    EXPECT_EQ(y.getCycleState(), Dependency::kCycleOnPath);
    EXPECT_TRUE(y.hasCycle());

    // Resolving a cycle would recurse without end; it is refused instead.
    EXPECT_THROW(x.resolve(), std::logic_error);
    // The refusal comes before any work runs, and both vertices stay marked, so nothing in the
    // cycle passes for resolved.
    EXPECT_THAT(g.log.runs, IsEmpty());
    EXPECT_TRUE(x.isResolveRequired());
    EXPECT_TRUE(y.isResolveRequired());
}

TEST(DependencyVertex, LoneBareVertexSerializesNothing) {
    ::testing::StrictMock<midt_test::MockVisitor> visitor;
    Dependency v("Fetch Root Node");
    v.serialize(visitor);
}

}  // namespace
