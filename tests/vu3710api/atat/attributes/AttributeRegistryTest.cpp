#include "atat/attributes/AttributeRegistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "atat/attributes/Attribute.h"
#include "vu3710api/atat/ErrorJson.h"

namespace {

using atat_test::captureError;

// Logs "<id>@<channel>" whenever the registry sets its dirty flag, which
// shows the registry's key order.
class OrderAttribute : public atat::Attribute<int> {
  public:
    OrderAttribute(int32_t id, const char* channel, std::vector<std::string>& log)
        : atat::Attribute<int>(id, channel, false, 0), log_(log) {}
    void setDirty(bool dirty) override {
        log_.push_back(std::to_string(getId()) + "@" + getChannelName());
        atat::Attribute<int>::setDirty(dirty);
    }

  private:
    std::vector<std::string>& log_;
};

class AttributeRegistryTest : public ::testing::Test {
  protected:
    atat::AttributeRegistry registry{static_cast<int32_t>(0xBFFA000C),
                                     static_cast<int32_t>(0xBFFA0014),
                                     static_cast<int32_t>(0xBFFA4001)};
};

TEST_F(AttributeRegistryTest, FindsByIdentifierAndChannelIgnoringCase) {
    atat::Attribute<int> session(100, nullptr, false, 0);
    atat::Attribute<int> channel(100, "CHANNEL0", false, 0);
    registry.add(session);
    registry.add(channel);

    EXPECT_EQ(&registry.find(100, nullptr), &session);
    EXPECT_EQ(&registry.find(100, ""), &session);
    EXPECT_EQ(&registry.find(100, "channel0"), &channel);
    EXPECT_TRUE(registry.contains(100, "Channel0"));
    EXPECT_FALSE(registry.contains(100, "channel1"));
    EXPECT_FALSE(registry.contains(101, nullptr));

    atat::Attribute<int> duplicate(100, "ChAnNeL0", false, 0);
    auto error = captureError([&] { registry.add(duplicate); });
    EXPECT_EQ(static_cast<uint32_t>(error.code), 0xBFFA4001u);
    EXPECT_EQ(error.errorConstant, "errorInternalError");
    EXPECT_EQ(error.component, "vu3710api");
    EXPECT_EQ(error.entries,
              (std::vector<std::string>{
                  atat_test::identifierUsage(100), atat_test::channelUsage("ChAnNeL0"),
                  "comment The attribute id was already added to the attribute registry."}));
    EXPECT_EQ(&registry.find(100, "CHANNEL0"), &channel);
    EXPECT_EQ(registry.size(), 2u);
}

TEST_F(AttributeRegistryTest, KeysSortByUnsignedIdentifierThenChannel) {
    std::vector<std::string> log;
    OrderAttribute minusOne(-1, nullptr, log);
    OrderAttribute fiveB(5, "b", log);
    OrderAttribute fiveA(5, "A", log);
    OrderAttribute three(3, nullptr, log);
    for (OrderAttribute* attribute : {&minusOne, &fiveB, &fiveA, &three}) registry.add(*attribute);
    log.clear();
    registry.setDirty(true);
    EXPECT_EQ(log, (std::vector<std::string>{"3@", "5@A", "5@b", "-1@"}));
    EXPECT_EQ(&registry.find(-1, nullptr), &minusOne);
}

TEST_F(AttributeRegistryTest, RemoveOfAnAbsentKeyIsAnInternalError) {
    atat::Attribute<int> attribute(7, "ch0", false, 0);
    registry.add(attribute);
    registry.remove(attribute);
    EXPECT_FALSE(registry.contains(7, "ch0"));
    auto error = captureError([&] { registry.remove(attribute); });
    EXPECT_EQ(static_cast<uint32_t>(error.code), 0xBFFA4001u);
    EXPECT_EQ(error.entries,
              (std::vector<std::string>{
                  atat_test::identifierUsage(7), atat_test::channelUsage("ch0"),
                  "comment Trying to remove an attribute that was not registered."}));
}

TEST_F(AttributeRegistryTest, TypedLookup) {
    atat::Attribute<vusdo::TriggerCoupling> coupling(1250014, nullptr, false,
                                                     vusdo::TriggerCoupling::DC);
    atat::Attribute<unsigned int> count(8546, "ch1", false, 3u);
    registry.add(coupling);
    registry.add(count);

    EXPECT_EQ(registry.getPublicAPIAttribute<int>(1250014, nullptr).getValue(), 1);
    EXPECT_EQ(registry.getPublicAPIAttribute<unsigned int>(8546, "CH1").getValue(), 3u);

    auto wrongType =
        captureError([&] { registry.getPublicAPIAttribute<double>(1250014, nullptr); });
    EXPECT_EQ(static_cast<uint32_t>(wrongType.code), 0xBFFA0014u);
    EXPECT_EQ(wrongType.errorConstant, "errorWrongAttributeType");
    EXPECT_EQ(wrongType.entries, (std::vector<std::string>{atat_test::identifierUsage(1250014)}));

    auto absent = captureError([&] { registry.getPublicAPIAttribute<double>(99, "ch9"); });
    EXPECT_EQ(static_cast<uint32_t>(absent.code), 0xBFFA000Cu);
    EXPECT_EQ(absent.errorConstant, "errorAttributeNotFound");
    EXPECT_EQ(absent.entries, (std::vector<std::string>{atat_test::identifierUsage(99),
                                                        atat_test::channelUsage("ch9")}));
}

TEST_F(AttributeRegistryTest, DirtyFlagsOfAllAttributes) {
    EXPECT_FALSE(registry.isDirty());
    atat::Attribute<int> a(1, nullptr, false, 0);
    atat::Attribute<bool> b(2, nullptr, false, false);
    registry.add(a);
    registry.add(b);
    EXPECT_FALSE(registry.isDirty());
    registry.setDirty(true);
    EXPECT_TRUE(a.isDirty());
    EXPECT_TRUE(b.isDirty());
    EXPECT_TRUE(registry.isDirty());
    registry.setDirty(false);
    EXPECT_FALSE(registry.isDirty());
    b.setDesired(true);
    EXPECT_TRUE(registry.isDirty());
}

TEST(AttributeRegistryCodesTest, CodeZeroRaisesTheInternalError) {
    atat::AttributeRegistry registry(0, 0, 0);
    atat::Attribute<int> a(1, nullptr, false, 0);
    registry.add(a);
    EXPECT_EQ(static_cast<uint32_t>(captureError([&] { registry.find(2, nullptr); }).code),
              0xBFFA4001u);
    EXPECT_EQ(static_cast<uint32_t>(
                  captureError([&] { registry.getPublicAPIAttribute<bool>(1, nullptr); }).code),
              0xBFFA4001u);
    EXPECT_EQ(static_cast<uint32_t>(captureError([&] { registry.add(a); }).code), 0xBFFA4001u);
}

}  // namespace
