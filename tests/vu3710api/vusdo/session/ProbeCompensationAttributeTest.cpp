/*
 * Tests attribute 1150066, a boolean whose writes switch a probe compensation signal through
 * ProbeCompensationInterface. FakeCompensation logs the calls in order and can be told to fail, so
 * the tests compare the attribute's state with the switching that took place. The attribute is
 * registered by its constructor and unregistered by its destructor, so in each test the registry
 * and the compensation are created before it.
 */
#include "vusdo/session/ProbeCompensationAttribute.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/status/Exception.h"

namespace {

using Calls = std::vector<std::string>;

class FakeCompensation : public vusdo::ProbeCompensationInterface {
  public:
    void enable() override {
        // Logged before the throw, so a failed attempt counts as a call too.
        calls.push_back("enable");
        if (fail) throw std::runtime_error("route failed");
    }
    void disable() override { calls.push_back("disable"); }
    Calls calls;
    bool fail = false;
};

atat::AttributeRegistry makeRegistry() {
    // The third status is the one the registry reports when an id is added twice; the first test
    // relies on it.
    return atat::AttributeRegistry{static_cast<int32_t>(0xBFFA000Cu),
                                   static_cast<int32_t>(0xBFFA0014u),
                                   static_cast<int32_t>(0xBFFA0015u)};
}

// In the registry for exactly as long as it lives; a second one is refused
// with the registry's add status and leaves the first registered.
TEST(ProbeCompensationAttributeTest, RegisteredWhileItLives) {
    atat::AttributeRegistry registry = makeRegistry();
    FakeCompensation compensation;
    {
        vusdo::ProbeCompensationAttribute probe(registry, compensation);
        EXPECT_EQ(&registry.find(1150066, ""), &probe.attribute());
        try {
            // The constructor throws, so second never exists and no destructor runs for it. The
            // cleanup of the failed attempt must not remove the entry that belongs to probe.
            vusdo::ProbeCompensationAttribute second(registry, compensation);
            ADD_FAILURE() << "a second attribute 1150066 was registered";
        } catch (const vuerr::ExceptionBase& error) {
            EXPECT_EQ(error.code(), static_cast<int32_t>(0xBFFA0015u));
        }
        EXPECT_EQ(&registry.find(1150066, ""), &probe.attribute());
    }
    EXPECT_FALSE(registry.contains(1150066, ""));
    EXPECT_EQ(registry.size(), 0u);
}

TEST(ProbeCompensationAttributeTest, WritesSwitchTheSignal) {
    atat::AttributeRegistry registry = makeRegistry();
    FakeCompensation compensation;
    vusdo::ProbeCompensationAttribute probe(registry, compensation);
    auto& attribute = probe.attribute();
    EXPECT_EQ(attribute.getId(), 1150066);
    EXPECT_STREQ(attribute.getChannelName(), "");
    EXPECT_FALSE(attribute.isDirty());

    // Writing the value it already has still switches: two writes of true give two enable calls.
    // The exact list also shows that construction itself switches nothing.
    attribute.setValue(true);
    attribute.setValue(true);
    attribute.setValue(false);
    EXPECT_EQ(compensation.calls, (Calls{"enable", "enable", "disable"}));
}

TEST(ProbeCompensationAttributeTest, ResetSwitchesTheSignalOff) {
    atat::AttributeRegistry registry = makeRegistry();
    FakeCompensation compensation;
    vusdo::ProbeCompensationAttribute probe(registry, compensation);
    auto& attribute = probe.attribute();
    attribute.setValue(true);
    // Clears the traces of the write above, the dirty flag here and the call log next, so that
    // what is checked below comes from reset() alone.
    attribute.setDirty(false);
    compensation.calls.clear();

    attribute.reset();
    EXPECT_FALSE(attribute.getValue());
    EXPECT_TRUE(attribute.isDirty());
    EXPECT_EQ(compensation.calls, Calls{"disable"});
}

TEST(ProbeCompensationAttributeTest, FailedSwitchRestoresTheValue) {
    atat::AttributeRegistry registry = makeRegistry();
    FakeCompensation compensation;
    vusdo::ProbeCompensationAttribute probe(registry, compensation);
    // Set after construction, so only the write can fail.
    compensation.fail = true;
    EXPECT_THROW(probe.attribute().setValue(true), std::runtime_error);
    // The exception reaches the caller, and both the desired and the coerced value are back at
    // false, so the attribute does not claim a signal that was not switched on.
    EXPECT_FALSE(probe.attribute().getDesired());
    EXPECT_FALSE(probe.attribute().getCoerced());
    EXPECT_EQ(probe.attribute().getAuthorship(), 0);
}

}  // namespace
