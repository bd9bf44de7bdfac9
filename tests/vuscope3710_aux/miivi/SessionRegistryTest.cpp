/*
 * Checks the registry that maps session handles to shared sessions, and the language lookup that
 * reads it. Ownership is observed from outside through weak pointers and use counts, and locking
 * through later calls and a run with eight threads. The language tests use a local registry first
 * and then the process-wide objects.
 */
#include "miivi/session/SessionRegistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "miivi/iviwrapper/IviWrapper.h"
#include "miivi/session/LanguageAccessor.h"
#include "miivi/session/Session.h"
#include "vuscope3710_aux/AuxTesting.h"

namespace {

// The session takes sole ownership of its wrapper through the unique_ptr; only handle and language
// vary between tests.
std::shared_ptr<miivi::Session> makeSession(ViSession vi, int32_t language) {
    return std::make_shared<miivi::Session>(std::make_unique<miivi::IviWrapper>(vi), language, 0);
}

TEST(SessionRegistry, AnUnknownHandleRaisesAndLeavesTheLockFree) {
    miivi::SessionRegistry<miivi::Session> registry;
    const auto unknown = auxtest::raised([&] { registry.get(7); });
    EXPECT_EQ(unknown.code, static_cast<int32_t>(0xBFFA1190u));
    EXPECT_EQ(unknown.errorConstant, "ivierrors::ERR_INVALID_SESSION_HANDLE");
    EXPECT_EQ(unknown.file, "miivi/session/SessionRegistry");
    EXPECT_EQ(unknown.line, 64);
    EXPECT_EQ(unknown.component, "vuscope3710_aux");
    EXPECT_EQ(unknown.translator, "mxlator_vuDavuv");
    // For the same unknown handle get() raises while find() just gives an empty result.
    EXPECT_FALSE(registry.find(7));

    registry.add(7, makeSession(7, 1));  // would block if a read lock were left held
    EXPECT_EQ(registry.get(7)->getLanguage(), 1);
}

TEST(SessionRegistry, ASecondAddKeepsTheFirstSession) {
    miivi::SessionRegistry<miivi::Session> registry;
    const auto first = makeSession(3, 1);
    registry.add(3, first);
    std::weak_ptr<miivi::Session> second;
    {
        auto other = makeSession(3, 2);
        second = other;
        registry.add(3, other);
    }
    // The rejected session dies with its local pointer, so the second add kept no reference to it.
    EXPECT_TRUE(second.expired());
    EXPECT_EQ(registry.get(3), first);
    // The two owners are the local pointer and the registry; the temporary returned by get() in
    // the line above is already gone.
    EXPECT_EQ(first.use_count(), 2);
}

TEST(SessionRegistry, EraseDropsTheRegistrysReference) {
    miivi::SessionRegistry<miivi::Session> registry;
    std::weak_ptr<miivi::Session> held;
    {
        auto session = makeSession(0xFFFFFFF0u, 0);
        held = session;
        registry.add(0xFFFFFFF0u, session);
    }
    registry.erase(12);  // unknown: nothing happens
    EXPECT_FALSE(held.expired());
    const auto kept = registry.get(0xFFFFFFF0u);
    registry.erase(0xFFFFFFF0u);
    EXPECT_FALSE(registry.find(0xFFFFFFF0u));
    // The pointer obtained before the erase keeps the session alive and is now its only owner.
    EXPECT_EQ(kept.use_count(), 1);
}

TEST(SessionRegistry, ManyThreadsAddGetFindAndErase) {
    miivi::SessionRegistry<miivi::Session> registry;
    constexpr int kThreads = 8;
    constexpr int kRounds = 200;
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                // Each thread works on its own block of 200 handles: thread 0 uses 1 to 200,
                // thread 1 uses 201 to 400. No two threads add the same handle, so the expected
                // language is always the thread's number.
                const ViSession vi = static_cast<ViSession>(1 + t * kRounds + round);
                registry.add(vi, makeSession(vi, t));
                if (registry.get(vi)->getLanguage() != t) ++mismatches;
                if (!registry.find(vi)) ++mismatches;
                // Looks into the next thread's block to mix reads with its writes. The result
                // depends on timing and is therefore not checked.
                registry.find(static_cast<ViSession>(1 + ((t + 1) % kThreads) * kRounds + round));
                if (round % 2 == 0) registry.erase(vi);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(mismatches.load(), 0);
    int remaining = 0;
    for (ViSession vi = 1; vi <= kThreads * kRounds; ++vi) remaining += registry.find(vi) ? 1 : 0;
    // Rounds 0, 2, 4 and so on erase their handle, which leaves 100 per thread and 800 of the 1600
    // in total.
    EXPECT_EQ(remaining, kThreads * kRounds / 2);
}

TEST(LanguageAccessor, EverySessionGetsTheDefaultLanguage) {
    miivi::SessionRegistry<miivi::Session> registry;
    miivi::LanguageAccessor accessor(registry, 4);
    const miivi::IviWrapper none(0);
    const miivi::IviWrapper some(77);
    EXPECT_EQ(accessor.languageFor(&none), 4);
    EXPECT_EQ(accessor.languageFor(&some), 4);
    registry.add(77, makeSession(77, 2));
    // A registered session's own language wins over the default; before the add, the same handle
    // 77 fell back to 4.
    EXPECT_EQ(accessor.languageFor(&some), 2);
    accessor.setDefaultLanguage(1);
    EXPECT_EQ(accessor.languageFor(&none), 1);
}

TEST(LanguageAccessor, WithoutAGraphicalHostTheProcessDefaultIsEnglish) {
    const miivi::IviWrapper none(0);
    const miivi::IviWrapper some(5);
    EXPECT_EQ(miivi::languageAccessor().languageFor(&none), 0);
    EXPECT_EQ(miivi::languageAccessor().languageFor(&some), 0);
    EXPECT_EQ(&miivi::languageAccessor(), &miivi::languageAccessor());
    EXPECT_FALSE(miivi::sessionRegistry().find(5));
}

}  // namespace
