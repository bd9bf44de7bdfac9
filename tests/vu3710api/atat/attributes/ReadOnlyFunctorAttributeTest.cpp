/*
 * Tests an attribute that computes its value from a function, refuses writes and lives in a
 * registry. Its constructor registers it and its destructor removes it, so the registry must
 * outlive it.
 */
#include "atat/attributes/ReadOnlyFunctorAttribute.h"

#include <gtest/gtest.h>

#include <optional>

#include "vu3710api/atat/ErrorJson.h"

namespace {

using atat_test::captureError;

class ReadOnlyFunctorAttributeTest : public ::testing::Test {
  protected:
    // The fixture is built anew for each test, so identifiers registered in one cannot clash with
    // another. The last code is the one a duplicate registration raises below.
    atat::AttributeRegistry registry{static_cast<int32_t>(0xBFFA000C),
                                     static_cast<int32_t>(0xBFFA0014),
                                     static_cast<int32_t>(0xBFFA4001)};
};

TEST_F(ReadOnlyFunctorAttributeTest, FreshOnEveryReadAndNotSettable) {
    double value = 1.0;
    atat::ReadOnlyFunctorAttribute<double> computed(1150082, registry, [&value] { return value; });
    auto& face = registry.getPublicAPIAttribute<double>(1150082, nullptr);
    EXPECT_EQ(face.getValue(), 1.0);
    value = 2.0;
    EXPECT_EQ(face.getValue(), 2.0);
    EXPECT_TRUE(computed.attribute().isDirty());

    auto error = captureError([&] { face.setValue(5.0); });
    EXPECT_EQ(static_cast<uint32_t>(error.code), 0xBFFA000Du);
    EXPECT_EQ(error.entries, (std::vector<std::string>{atat_test::identifierUsage(1150082)}));
    // Reads do not touch the desired value: it is still the default 0.0 although the function has
    // returned 2.0.
    EXPECT_EQ(computed.attribute().getDesired(), 0.0);
    EXPECT_EQ(computed.attribute().getAuthorship(), 0);

    EXPECT_NO_THROW(registry.find(1150082, nullptr).reset());
    value = 3.0;
    EXPECT_EQ(face.getValue(), 3.0);
}

// The functions below are plain function pointers: copying a boost::function
// that holds a captureless lambda draws a false uninitialised-read warning
// from GCC 12 in optimised builds.
TEST_F(ReadOnlyFunctorAttributeTest, LeavesTheRegistryWhenDestroyed) {
    {
        // The inner block ends the object's life before the registry is checked again.
        atat::ReadOnlyFunctorAttribute<bool> computed(1150278, registry, +[] { return true; });
        EXPECT_TRUE(registry.contains(1150278, nullptr));
    }
    EXPECT_FALSE(registry.contains(1150278, nullptr));
    EXPECT_EQ(registry.size(), 0u);
}

TEST_F(ReadOnlyFunctorAttributeTest, DuplicateLeavesTheFirstRegistered) {
    atat::ReadOnlyFunctorAttribute<long> first(1150083, registry, +[] { return 1L; });
    std::optional<atat::ReadOnlyFunctorAttribute<long>> second;
    // The constructor throws inside emplace, so second stays empty and no destructor runs for it.
    // The failed attempt must not remove the entry under the shared identifier, which belongs to
    // first; the read below still gives 1, not 2.
    auto error = captureError([&] { second.emplace(1150083, registry, [] { return 2L; }); });
    EXPECT_EQ(static_cast<uint32_t>(error.code), 0xBFFA4001u);
    EXPECT_EQ(registry.getPublicAPIAttribute<long>(1150083, nullptr).getValue(), 1L);
}

}  // namespace
