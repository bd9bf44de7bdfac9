// The device expert's verify and commit on the session's write path, on a
// simulated two-channel session (simulated hardware, null route-control
// session): one attribute written through the registry followed by the
// session's verify and commit (a user changing one setting), against the
// full verify and commit (every verify builder marked, the commit forced to
// rewrite everything) in the same run; and
// building and destroying the scope expert of two channels with its
// attribute set.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "atat/session/Session.h"
#include "vu3710API/session/UmbraSession.h"
#include "vu3710api/vusdo/expert/ScopeExpertParts.h"

namespace {

using expert_test::ScopeExpertParts;
using SessionRef = atat::SessionRef<vu3710API::UmbraSession>;

constexpr int32_t kTriggerHoldoff = 1250016;
constexpr int32_t kSimulatedProduct = 0x7820;

SessionRef openSession() {
    vu3710API::UmbraSession* opened = nullptr;
    vu3710API::openSimulatedUmbraSession(opened, "PXI1Slot2", "BenchDev", kSimulatedProduct, 1);
    return SessionRef::adopt(opened);
}

// A session after its first verify and commit.
SessionRef committedSession() {
    SessionRef session = openSession();
    session->verify();
    session->commit();
    return session;
}

iattr::PublicAPIAttributeInterface<double>& holdoff(SessionRef& session) {
    return session->registry().getPublicAPIAttribute<double>(kTriggerHoldoff, "");
}

// The trigger holdoff alternates between two values, so every write is a
// change; it reaches the holdoff builders and the trigger timing commit.
// Without commit, the commit stays due and only verify is measured.
void runOneWrite(benchmark::State& state, bool commit) {
    SessionRef session = committedSession();
    auto& attribute = holdoff(session);
    const double holdoffs[] = {1.0e-6, 2.0e-6};
    size_t next = 0;
    for (auto _ : state) {
        attribute.setValue(holdoffs[next]);
        next ^= 1;
        session->verify();
        if (commit) session->commit();
    }
}

void BM_OneWriteVerifyCommit(benchmark::State& state) {
    runOneWrite(state, true);
}
BENCHMARK(BM_OneWriteVerifyCommit);

void BM_OneWriteVerify(benchmark::State& state) {
    runOneWrite(state, false);
}
BENCHMARK(BM_OneWriteVerify);

// Verify and commit with nothing written since the last commit.
void BM_NothingDueVerifyCommit(benchmark::State& state) {
    SessionRef session = committedSession();
    for (auto _ : state) {
        session->verify();
        session->commit();
    }
}
BENCHMARK(BM_NothingDueVerifyCommit);

// The expert's verify root, reached through a member pointer of a derived
// class (the root is protected).
struct VerifyRootOf : vu3710API::UmbraExpert {
    static vusdo::RootNode& of(vusdo::DavuvExpert& expert) {
        return expert.*(&VerifyRootOf::verifyRoot);
    }
};

// Every verify builder marked and the commit invalidated, so that the
// session's next verify and commit run the whole tree.
void markEverything(SessionRef& session) {
    for (const auto& builder : VerifyRootOf::of(session->expert()).getBuilders()) {
        builder->getDependencyEnabled().getDependency().markResolveRequired();
    }
    session->stateDelegate().forceRecommit();
}

void BM_FullVerifyCommit(benchmark::State& state) {
    SessionRef session = committedSession();
    auto& attribute = holdoff(session);
    const double holdoffs[] = {1.0e-6, 2.0e-6};
    size_t next = 0;
    for (auto _ : state) {
        // The write makes the session verify again (as in the one-write case).
        attribute.setValue(holdoffs[next]);
        next ^= 1;
        markEverything(session);
        session->verify();
        session->commit();
    }
}
BENCHMARK(BM_FullVerifyCommit);

// A newly opened session's first verify and commit (opening and closing the
// session are not timed).
void BM_FirstVerifyCommit(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        SessionRef session = openSession();
        state.ResumeTiming();
        session->verify();
        session->commit();
        state.PauseTiming();
        session = SessionRef();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstVerifyCommit);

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
