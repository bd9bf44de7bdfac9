#include "vusdo/session/ProbeCompensationAttribute.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

class FakeCompensation : public vusdo::ProbeCompensationInterface {
  public:
    void enable() override {
        calls.push_back("enable");
        if (fail) throw std::runtime_error("route failed");
    }
    void disable() override { calls.push_back("disable"); }
    Calls calls;
    bool fail = false;
};

TEST(ProbeCompensationAttributeTest, WritesSwitchTheSignal) {
    FakeCompensation compensation;
    vusdo::ProbeCompensationAttribute probe(compensation);
    auto& attribute = probe.attribute();
    EXPECT_EQ(attribute.getId(), 1150066);
    EXPECT_STREQ(attribute.getChannelName(), "");
    EXPECT_FALSE(attribute.isDirty());

    attribute.setValue(true);
    attribute.setValue(true);
    attribute.setValue(false);
    EXPECT_EQ(compensation.calls, (Calls{"enable", "enable", "disable"}));
}

TEST(ProbeCompensationAttributeTest, ResetSwitchesTheSignalOff) {
    FakeCompensation compensation;
    vusdo::ProbeCompensationAttribute probe(compensation);
    auto& attribute = probe.attribute();
    attribute.setValue(true);
    attribute.setDirty(false);
    compensation.calls.clear();

    attribute.reset();
    EXPECT_FALSE(attribute.getValue());
    EXPECT_TRUE(attribute.isDirty());
    EXPECT_EQ(compensation.calls, Calls{"disable"});
}

TEST(ProbeCompensationAttributeTest, FailedSwitchRestoresTheValue) {
    FakeCompensation compensation;
    vusdo::ProbeCompensationAttribute probe(compensation);
    compensation.fail = true;
    EXPECT_THROW(probe.attribute().setValue(true), std::runtime_error);
    EXPECT_FALSE(probe.attribute().getDesired());
    EXPECT_FALSE(probe.attribute().getCoerced());
    EXPECT_EQ(probe.attribute().getAuthorship(), 0);
}

}  // namespace
