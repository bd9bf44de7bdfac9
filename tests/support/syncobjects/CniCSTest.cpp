/*
 * Checks a recursive lock between threads and the detection of a realtime kernel that decides
 * which kind of mutex it uses. The lock tests let a second thread wait in lock() and watch an
 * atomic flag that it sets once inside. The detection tests point the detector at a file of their
 * own before the first section is built, because the answer is kept for the life of the process.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "support/PlatformTesting.h"
#include "support/syncobjects/CniCS.h"
#include "support/syncobjects/RealtimeKernel.h"

namespace RedoZevu {
namespace {

TEST(CniCS, OwnerMustUnlockAsOftenAsItLocked) {
    CniCS section;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(section.lock(-1));

    std::atomic<bool> entered{false};
    std::thread other([&] {
        section.lock(-1);
        entered = true;
        section.unlock();
    });
    // The pause gives the other thread time to get in if it could. It must stay out after zero,
    // one and two unlocks, and only the third lets it through.
    for (int i = 0; i < 3; ++i) {
        usleep(20000);
        EXPECT_FALSE(entered.load()) << "after " << i << " unlocks";
        section.unlock();
    }
    other.join();
    EXPECT_TRUE(entered.load());
}

TEST(CniCS, UnlockFromAnotherThreadChangesNothing) {
    CniCS section;
    section.lock(-1);
    // The section is held once, so if this unlock counted, the lock would be free and the next
    // thread would enter at once.
    std::thread intruder([&] { section.unlock(); });
    intruder.join();

    std::atomic<bool> entered{false};
    std::thread other([&] {
        section.lock(-1);
        entered = true;
        section.unlock();
    });
    usleep(20000);
    EXPECT_FALSE(entered.load());
    section.unlock();
    other.join();
    EXPECT_TRUE(entered.load());

    section.setFlag(true);
    EXPECT_TRUE(section.flag());
}

TEST(RealtimeKernel, ReadsTheFirstByteOfTheFlagFile) {
    vutest::TempDirectory dir;
    struct Case {
        const char* content;
        bool realtime;
    };
    // Only a leading '1' means realtime. What follows doesn't matter, and "x1" shows that the
    // digit is not searched for. An empty file counts as no.
    const Case cases[] = {{"1\n", true}, {"1", true}, {"0\n", false}, {"", false}, {"x1", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(RealtimeKernel::readFlagFile(dir.write("realtime", c.content).c_str()),
                  c.realtime)
            << '"' << c.content << '"';
    }
    EXPECT_FALSE(RealtimeKernel::readFlagFile(dir.file("missing").c_str()));
}

// Detection happens once per process: each case below runs in a fresh one.
TEST(RealtimeKernel, RealtimeKernelGivesPriorityInheritance) {
    vutest::inFreshProcess([] {
        vutest::TempDirectory dir;
        const std::string flag = dir.write("realtime", "1\n");
        RealtimeKernel::setFlagFileForTesting(flag.c_str());
        CniCS section;
        EXPECT_TRUE(RealtimeKernel::detected());
        EXPECT_TRUE(section.usesPriorityInheritance());
        EXPECT_TRUE(section.lock(-1) && section.lock(-1));  // still recursive
        section.unlock();
        section.unlock();
    });
}

TEST(RealtimeKernel, MissingFlagFileGivesPlainRecursiveMutex) {
    vutest::inFreshProcess([] {
        vutest::TempDirectory dir;
        const std::string missing = dir.file("missing");
        RealtimeKernel::setFlagFileForTesting(missing.c_str());
        CniCS section;
        EXPECT_FALSE(RealtimeKernel::detected());
        EXPECT_FALSE(section.usesPriorityInheritance());
    });
}

}  // namespace
}  // namespace RedoZevu
