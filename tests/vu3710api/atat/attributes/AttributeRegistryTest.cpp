/*
 * Checks the registry that finds attributes by identifier and channel name and hands out their
 * typed interfaces. The tests register real attributes, look them up in different spellings and
 * compare addresses, since the registry refers to the caller's objects and does not copy them.
 * Further tests cover the errors for absent, duplicate and wrongly typed attributes, the casts
 * remembered for repeated lookups, also from several threads, and the dirty flag over the
 * registered attributes. Template helpers compare the interfaces found with a plain dynamic_cast,
 * which serves as the reference.
 */
#include "atat/attributes/AttributeRegistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <typeinfo>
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
    // Logs first, then lets the base class set the flag. An attribute built with a null channel
    // logs an empty name, as in "3@".
    void setDirty(bool dirty) override {
        log_.push_back(std::to_string(getId()) + "@" + getChannelName());
        atat::Attribute<int>::setDirty(dirty);
    }

  private:
    std::vector<std::string>& log_;
};

class AttributeRegistryTest : public ::testing::Test {
  protected:
    // The codes are, in order, those raised for an attribute not found, for a wrong type, and for
    // a duplicate add or the remove of an absent key.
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
    // A null and an empty channel name the same key, the one of the attribute built without a
    // channel.
    EXPECT_EQ(&registry.find(100, ""), &session);
    EXPECT_EQ(&registry.find(100, "channel0"), &channel);
    EXPECT_TRUE(registry.contains(100, "Channel0"));
    EXPECT_FALSE(registry.contains(100, "channel1"));
    EXPECT_FALSE(registry.contains(101, nullptr));

    // Differs from the registered CHANNEL0 in case only, so it is the same key. The error quotes
    // the channel as the rejected attribute spells it, and the first attribute stays registered.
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
    // Added in the reverse of the expected order, so the log cannot pass by following insertion.
    // -1 sorts last because it counts as 4294967295 when unsigned.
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

    // An attribute of an enum type is read through the int interface; DC comes back as 1.
    EXPECT_EQ(registry.getPublicAPIAttribute<int>(1250014, nullptr).getValue(), 1);
    EXPECT_EQ(registry.getPublicAPIAttribute<unsigned int>(8546, "CH1").getValue(), 3u);

    auto wrongType =
        captureError([&] { registry.getPublicAPIAttribute<double>(1250014, nullptr); });
    EXPECT_EQ(static_cast<uint32_t>(wrongType.code), 0xBFFA0014u);
    EXPECT_EQ(wrongType.errorConstant, "errorWrongAttributeType");
    EXPECT_EQ(wrongType.entries, (std::vector<std::string>{atat_test::identifierUsage(1250014)}));

    // With the key absent the requested type plays no part; the error names the channel as well as
    // the identifier.
    auto absent = captureError([&] { registry.getPublicAPIAttribute<double>(99, "ch9"); });
    EXPECT_EQ(static_cast<uint32_t>(absent.code), 0xBFFA000Cu);
    EXPECT_EQ(absent.errorConstant, "errorAttributeNotFound");
    EXPECT_EQ(absent.entries, (std::vector<std::string>{atat_test::identifierUsage(99),
                                                        atat_test::channelUsage("ch9")}));
}

TEST_F(AttributeRegistryTest, ChannelsOfOneIdentifierAreFoundByNameIgnoringCase) {
    atat::Attribute<int> session(100, nullptr, false, 0);
    atat::Attribute<int> zero(100, "ch0", false, 0);
    atat::Attribute<int> one(100, "CH1", false, 0);
    atat::Attribute<int> other(101, "ch1", false, 0);
    for (atat::Attribute<int>* attribute : {&other, &one, &session, &zero})
        registry.add(*attribute);
    // A null expected means that the key must be absent. "ch" and "ch10" stand beside the
    // registered CH1 to show that a shared prefix is no match, 101 with an empty channel that a
    // channel's attribute does not answer for the session, and 99 and 102 lie just outside the
    // registered identifiers.
    const struct {
        int32_t identifier;
        const char* channel;
        const atat::Attribute<int>* expected;
    } cases[] = {
        {100, nullptr, &session}, {100, "", &session},     {100, "ch0", &zero},
        {100, "CH0", &zero},      {100, "CH1", &one},      {100, "ch1", &one},
        {100, "Ch1", &one},       {101, "CH1", &other},    {100, "ch2", nullptr},
        {100, "ch", nullptr},     {100, "ch10", nullptr},  {101, "", nullptr},
        {99, "ch0", nullptr},     {102, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.identifier) + "@" + (c.channel ? c.channel : "(null)"));
        EXPECT_EQ(registry.contains(c.identifier, c.channel), c.expected != nullptr);
        if (c.expected != nullptr) {
            EXPECT_EQ(&registry.find(c.identifier, c.channel), c.expected);
        }
    }
}

// Casts every face the registry remembers, as dynamic_cast does, on the
// first lookup and on repeated ones.
template <typename F>
void expectFaceAsCast(const atat::AttributeRegistry& registry, int32_t identifier,
                      const char* channel, iattr::AttributeBaseInterface& attribute) {
    for (int round = 0; round < 2; ++round) {
        // Reset each round, so the check below proves that this lookup set it, even when the
        // interface is missing and the result is null.
        iattr::AttributeBaseInterface* found = nullptr;
        // The pointer form of dynamic_cast gives null for an interface that the attribute lacks,
        // so the same line checks hits and misses.
        EXPECT_EQ(registry.findFace<F>(identifier, channel, found), dynamic_cast<F*>(&attribute))
            << typeid(F).name() << " round " << round;
        EXPECT_EQ(found, &attribute);
    }
}

template <typename V>
void expectFacesAsCast(const atat::AttributeRegistry& registry, int32_t identifier,
                       const char* channel, iattr::AttributeBaseInterface& attribute) {
    expectFaceAsCast<iattr::PublicAPIAttributeInterface<V>>(registry, identifier, channel,
                                                            attribute);
    expectFaceAsCast<iattr::DefaultInfoInterface<V>>(registry, identifier, channel, attribute);
}

// Looks up 15 interfaces, two for each of seven value types and one for an enum type; the
// reference cast decides which of them must be null.
void expectAllFacesAsCast(const atat::AttributeRegistry& registry, int32_t identifier,
                          const char* channel, iattr::AttributeBaseInterface& attribute) {
    expectFacesAsCast<bool>(registry, identifier, channel, attribute);
    expectFacesAsCast<int>(registry, identifier, channel, attribute);
    expectFacesAsCast<unsigned int>(registry, identifier, channel, attribute);
    expectFacesAsCast<long>(registry, identifier, channel, attribute);
    expectFacesAsCast<unsigned long>(registry, identifier, channel, attribute);
    expectFacesAsCast<double>(registry, identifier, channel, attribute);
    expectFacesAsCast<std::string>(registry, identifier, channel, attribute);
    // A type outside the seven is cast on every lookup.
    expectFaceAsCast<iattr::DefaultInfoInterface<vusdo::TriggerCoupling>>(registry, identifier,
                                                                          channel, attribute);
}

TEST_F(AttributeRegistryTest, RememberedFacesAreTheAttributesCasts) {
    atat::Attribute<bool> flag(1, nullptr, false, true);
    atat::Attribute<int> number(2, "ch0", false, 4);
    atat::Attribute<unsigned int> count(3, nullptr, false, 3u);
    atat::Attribute<long> length(4, nullptr, false, 1000);
    atat::Attribute<unsigned long> pointer(5, nullptr, false, 7ul);
    atat::Attribute<double> range(6, "ch1", false, 2.5);
    atat::Attribute<std::string> source(7, nullptr, false, "VAL_IMMEDIATE");
    atat::Attribute<vusdo::TriggerCoupling> coupling(8, nullptr, false, vusdo::TriggerCoupling::DC);
    // The identifier and channel must match what each attribute above was built with; the spelling
    // may differ, as "CH0" for "ch0" or "" for null.
    const struct {
        iattr::AttributeBaseInterface* attribute;
        int32_t identifier;
        const char* channel;
    } cases[] = {{&flag, 1, nullptr},   {&number, 2, "CH0"},    {&count, 3, ""},
                 {&length, 4, nullptr}, {&pointer, 5, nullptr}, {&range, 6, "ch1"},
                 {&source, 7, nullptr}, {&coupling, 8, nullptr}};
    for (const auto& c : cases) registry.add(*c.attribute);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        expectAllFacesAsCast(registry, c.identifier, c.channel, *c.attribute);
    }
    EXPECT_EQ(registry.getPublicAPIAttribute<int>(8, nullptr).getValue(), 1);
    EXPECT_EQ(registry.getPublicAPIAttribute<double>(6, "CH1").getValue(), 2.5);
    auto wrongType = captureError([&] { registry.getPublicAPIAttribute<double>(2, "ch0"); });
    EXPECT_EQ(static_cast<uint32_t>(wrongType.code), 0xBFFA0014u);
    // Again, now that the face is remembered as absent.
    wrongType = captureError([&] { registry.getPublicAPIAttribute<double>(2, "ch0"); });
    EXPECT_EQ(static_cast<uint32_t>(wrongType.code), 0xBFFA0014u);
}

TEST_F(AttributeRegistryTest, AnAttributeRegisteredAgainUnderAKeyIsCastAnew) {
    atat::Attribute<double> before(9, "ch0", false, 1.0);
    atat::Attribute<bool> after(9, "ch0", false, true);
    registry.add(before);
    // Makes the registry remember the casts of before, present and absent ones. Without this there
    // would be nothing stale to find once the key is reused; an entry that outlived remove would
    // give a double interface of before and a missing bool one.
    expectAllFacesAsCast(registry, 9, "ch0", before);
    registry.remove(before);
    registry.add(after);
    expectAllFacesAsCast(registry, 9, "ch0", after);
    EXPECT_TRUE(registry.getPublicAPIAttribute<bool>(9, "ch0").getValue());
    EXPECT_EQ(static_cast<uint32_t>(
                  captureError([&] { registry.getPublicAPIAttribute<double>(9, "ch0"); }).code),
              0xBFFA0014u);
}

TEST_F(AttributeRegistryTest, ConcurrentFirstLookupsAgree) {
    constexpr int kAttributes = 64;
    std::vector<std::unique_ptr<atat::Attribute<long>>> attributes;
    for (int i = 0; i < kAttributes; ++i) {
        // Held by pointer, so an attribute keeps its address while the vector grows; the registry
        // refers to the object itself. The value equals the identifier, which lets a thread notice
        // an interface that belongs to another attribute.
        attributes.push_back(std::make_unique<atat::Attribute<long>>(i, nullptr, false, i));
        registry.add(*attributes.back());
    }
    // One counter per thread: the threads write to separate elements and need no lock, and the
    // counts are read only after the joins.
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < wrong.size(); ++t) {
        // t is captured by value because the loop changes it while earlier threads run; the other
        // variables outlive the joins and go by reference.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kAttributes; ++i) {
                iattr::AttributeBaseInterface* found = nullptr;
                auto* face =
                    registry.findFace<iattr::PublicAPIAttributeInterface<long>>(i, nullptr, found);
                // A missing interface is looked up too, so that first lookups with a null result
                // also run side by side.
                auto* absent =
                    registry.findFace<iattr::PublicAPIAttributeInterface<bool>>(i, nullptr, found);
                if (face == nullptr || face->getDesiredValue() != i || absent != nullptr)
                    ++wrong[t];
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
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
    // Changing one attribute is enough: a is still clean, yet the registry reports dirty.
    b.setDesired(true);
    EXPECT_TRUE(registry.isDirty());
}

TEST(AttributeRegistryCodesTest, CodeZeroRaisesTheInternalError) {
    // With 0 for the three codes, the missing key, the missing interface and the duplicate add
    // below raise 0xBFFA4001 instead of 0.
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
