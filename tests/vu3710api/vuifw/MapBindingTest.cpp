/*
 * Checks how a register map is bound to its address space: the child is looked up by type and
 * instance below a parent, the two version pairs are compared, and the result is either the
 * child's context or a thrown engine error. Each test first calls build to set the versions of the
 * space and then bind with those of the map; raisedBy catches the error so that its code and JSON
 * text can be examined.
 */
#include "vuifw/MapBinding.h"

#include <gtest/gtest.h>

#include <memory>

#include "vu3710api/vumrecacq/RaisedEngineError.h"
#include "vuifw/Context.h"

namespace {

using vumrecacq_test::Raised;
using vumrecacq_test::raisedBy;

// A parent address space with one child (503, instance 1) of the given versions.
class MapBindingTest : public testing::Test {
  protected:
    // May be called again within a test, as assign replaces the earlier contents. The parent takes
    // over the pointer array, but the child in it stays a member of the fixture.
    void build(uint16_t version, uint16_t oldest) {
        vuifw::Context::Identity identity;
        identity.type = 503;
        identity.instance = 1;
        identity.version = version;
        identity.oldestCompatible = oldest;
        child.assign(identity, nullptr, 0);
        auto children = std::make_unique<vuifw::Context*[]>(1);
        children[0] = &child;
        vuifw::Context::Identity parentIdentity;
        parentIdentity.type = 500;
        parent.assign(parentIdentity, std::move(children), 1);
    }
    vuifw::Context& bind(uint16_t mapVersion = 0, uint16_t mapOldest = 0, uint8_t instance = 1) {
        return vuifw::bindMapAddressSpace(parent, 503, instance, mapVersion, mapOldest,
                                          "src/Primitive", 77);
    }

    // Declared before parent, so the parent that points to it is destroyed first.
    vuifw::Context child;
    vuifw::Context parent;
};

TEST_F(MapBindingTest, AMatchingSpaceIsReturned) {
    build(0, 0);
    EXPECT_EQ(&bind(), &child);
    build(3, 2);
    // Versions need not be equal: the map's 2 reaches the space's oldest 2, and the space's 3 is
    // above the map's oldest 1.
    EXPECT_EQ(&bind(2, 1), &child);
}

TEST_F(MapBindingTest, AMissingSpaceThrowsItsLookupError) {
    build(0, 0);
    const Raised raised = raisedBy([&] { bind(0, 0, 2); });
    EXPECT_EQ(raised.code, static_cast<int32_t>(0xBFFA8185));
}

// A space is too new when the map's version is below the space's oldest (0 < 1), and too old when
// its own version is below the map's oldest (1 < 2). The JSON must name the file and line handed
// to bind.
TEST_F(MapBindingTest, VersionMismatchesAreRaisedFromTheCallersSite) {
    struct Case {
        uint16_t version, oldest, mapVersion, mapOldest;
        uint32_t code;
        const char* constant;
        const char* text;
    };
    const Case cases[] = {
        {1, 1, 0, 0, 0xBFFA8187, "vuifw_errors:: kErrorAddressSpaceTooNew",
         "Target Version is too new"},
        {1, 0, 3, 2, 0xBFFA8186, "vuifw_errors:: kErrorAddressSpaceTooOld",
         "Target Version is too old"},
    };
    for (const Case& c : cases) {
        build(c.version, c.oldest);
        const Raised raised = raisedBy([&] { bind(c.mapVersion, c.mapOldest); });
        EXPECT_EQ(raised.code, static_cast<int32_t>(c.code));
        EXPECT_TRUE(raised.has(c.constant)) << raised.json;
        EXPECT_TRUE(raised.has(c.text)) << raised.json;
        EXPECT_TRUE(raised.has("\"file\":\"src/Primitive\"")) << raised.json;
        EXPECT_TRUE(raised.has("\"line\":77")) << raised.json;
        EXPECT_TRUE(raised.has("\"component\":\"vu3710api\"")) << raised.json;
    }
}

// Oldest 1 above version 0 contradicts itself. Map version 0 would also make this space too new,
// so the code shows which check runs first.
TEST_F(MapBindingTest, AnInconsistentSpaceFailsItsOwnCheckFirst) {
    build(0, 1);
    EXPECT_EQ(raisedBy([&] { bind(); }).code, -52003);
}

}  // namespace
