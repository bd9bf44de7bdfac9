/*
 * Runs attribute export and import against an engine session with a handful of attributes that
 * differ in type, channels and access flags. Iterators walk the session, leave out what may not be
 * exported and yield one facade per instance; the information object is built from that walk.
 * Export copies the instances a user set into a JSON container, and import writes a container's
 * values back or restores the session on failure. The fixture builds the session, wrapper and
 * facade factory, and the walk needs all three. The last tests check how a single value is copied
 * by type code.
 */
#include "impexp/importexport/ExportableAttributeInformation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "impexp/importexport/AttributeFacadeFactory.h"
#include "impexp/importexport/GetDesiredAttributeHelper.h"
#include "impexp/importexport/JSONAttributeContainer.h"
#include "impexp/importexport/JSONAttributeFacadeFactory.h"
#include "miivi/iviwrapper/IviWrapper.h"
#include "vuscope3710_aux/AuxTesting.h"
#include "vuscope3710_aux/impexp/DriverGetterStubAccess.h"

namespace exportable_attribute_information_test {

namespace {

using impexp::AttributeKey;
using Keys = std::vector<AttributeKey>;

// Attributes of the test session (identifiers from kFirstOwn on, in this order).
constexpr ViAttr kFirstOwn = 1150000;
constexpr ViAttr kPlain = 1150001;        // int32, exported
constexpr ViAttr kPerChannel = 1150002;   // real64 on CH0, CH1, CH2
constexpr ViAttr kUnsupported = 1150003;  // not available
constexpr ViAttr kNotReadable = 1150004;  // flags 0x2
constexpr ViAttr kNotWritable = 1150005;  // flags 0x4
constexpr ViAttr kNotUserRead = 1150006;  // flags 0x8
constexpr ViAttr kNotUserWrite = 1150007; // flags 0x10
constexpr ViAttr kText = 1150008;         // string, exported
constexpr ViAttr kNoNames = 1150009;      // int32 of a repeated capability without names (one test)

// Passes calls on to the real wrapper until a test turns on one of the two switches, so tests that
// leave them alone see the engine's own answers.
class AvailabilityWrapper : public miivi::IviWrapper {
  public:
    using IviWrapper::IviWrapper;
    ViBoolean attributeIsAvailable(ViAttr id) override {
        return noneAvailable ? VI_FALSE : IviWrapper::attributeIsAvailable(id);
    }
    // The engine stand-in refuses the empty name for a repeated attribute;
    // this answers as an engine that accepts it.
    ViStatus validateAttrForRepCapName(ViConstString name, ViAttr id, ViInt32 noThrow) override {
        // Zero is the success status. Just the empty name is let through; a null name still goes
        // to the engine.
        if (acceptEmptyName && name != nullptr && *name == '\0') return 0;
        return IviWrapper::validateAttrForRepCapName(name, id, noThrow);
    }
    bool noneAvailable = false;
    bool acceptEmptyName = false;
};

class ExportableAttributeTest : public auxtest::EngineSessionTest {
  protected:
    // The base set-up comes first because it provides the session. The channel table precedes the
    // attribute that is repeated over "Channel", and the wrapper precedes the factory that is
    // built on it.
    void SetUp() override {
        EngineSessionTest::SetUp();
        ASSERT_EQ(Ivi_BuildChannelTable(vi_, "CH0,CH1,CH2", VI_FALSE, VI_NULL), VI_SUCCESS);
        // A repeated capability with an empty name list. No attribute uses it until one test adds
        // one.
        ASSERT_EQ(Ivi_BuildRepCapTable(vi_, "Nothing", ""), VI_SUCCESS);
        add32(kPlain, 0);
        // The default of 1.0 is what a channel reads until something sets it; the import test
        // relies on this for CH2.
        ASSERT_EQ(Ivi_AddRepeatedAttributeViReal64(vi_, "Channel", kPerChannel, "RANGE", 1.0, 0,
                                                   nullptr, nullptr, nullptr, 0),
                  VI_SUCCESS);
        add32(kUnsupported, IVI_VAL_NOT_SUPPORTED);
        add32(kNotReadable, IVI_VAL_NOT_READABLE);
        add32(kNotWritable, IVI_VAL_NOT_WRITABLE);
        add32(kNotUserRead, IVI_VAL_NOT_USER_READABLE);
        add32(kNotUserWrite, IVI_VAL_NOT_USER_WRITABLE);
        ASSERT_EQ(Ivi_AddAttributeViString(vi_, kText, "TEXT", "", 0, nullptr, nullptr),
                  VI_SUCCESS);
        wrapper_ = std::make_unique<AvailabilityWrapper>(vi_);
        facades_ = std::make_unique<impexp::AttributeFacadeFactory>(*wrapper_, reader_);
    }

    // Gives the attribute a distinct name made from its id, such as "A1150001", and a default of
    // 0. A failed assertion leaves this helper but does not by itself stop the caller.
    void add32(ViAttr id, IviAttrFlags flags) {
        std::string name = "A";
        name += std::to_string(id);
        ASSERT_EQ(Ivi_AddAttributeViInt32(vi_, id, name.c_str(), 0, flags, nullptr, nullptr,
                                          nullptr),
                  VI_SUCCESS);
    }

    impexp::AttributeFacadeIterator begin() {
        return impexp::AttributeFacadeIterator::begin(*wrapper_, *facades_);
    }
    impexp::AttributeFacadeIterator end() {
        return impexp::AttributeFacadeIterator::end(*wrapper_, *facades_);
    }
    // The walk's keys; only the test's own attributes when ownOnly.
    Keys walk(bool ownOnly) {
        // The session also has attributes the engine adds itself. Those with ids below the first
        // own id are dropped when ownOnly is set, so expected lists need not name them.
        Keys keys;
        for (auto it = begin(); !(it == end()); ++it) {
            const AttributeKey key = (*it)->getKey();
            if (!ownOnly || key.id >= static_cast<int32_t>(kFirstOwn)) keys.push_back(key);
        }
        return keys;
    }

    // Members are destroyed in reverse order: the factory goes before the wrapper and the reader
    // it was built from, and the library access goes last.
    auxtest::DriverGetterStub stub_;
    impexp::GetDesiredAttributeHelper reader_{auxtest::DriverGetterStub::kPath, "vuDavuv3710_"};
    std::unique_ptr<AvailabilityWrapper> wrapper_;
    std::unique_ptr<impexp::AttributeFacadeFactory> facades_;
};

// The attribute on channels is expanded to one key per channel with the channel name, while plain
// ones have an empty channel. The five attributes that are unsupported or have an access flag are
// absent.
TEST_F(ExportableAttributeTest, TheWalkYieldsTheExportableInstancesInEngineOrder) {
    const int32_t plain = kPlain, perChannel = kPerChannel, text = kText;
    EXPECT_EQ(walk(true), (Keys{{plain, ""},
                                {perChannel, "CH0"},
                                {perChannel, "CH1"},
                                {perChannel, "CH2"},
                                {text, ""}}));
    // Checks the full walk, including the engine's own attributes, because the inherent ones have
    // ids outside the test's range and would not show in the filtered list.
    for (const AttributeKey& key : walk(false)) {
        EXPECT_FALSE(impexp::isInherentSessionAttribute(key.id)) << key.id;
    }
    for (int32_t id : {1050002, 1050003, 1050004, 1050005, 1050006, 1050007, 1050021}) {
        EXPECT_TRUE(impexp::isInherentSessionAttribute(id)) << id;
    }
    // The inherent ids are a set with a gap: 1050002 to 1050007 and 1050021. The neighbours on
    // both sides, 1050001 and 1050008, do not belong to it.
    EXPECT_FALSE(impexp::isInherentSessionAttribute(1050008));
    EXPECT_FALSE(impexp::isInherentSessionAttribute(1050001));
}

TEST_F(ExportableAttributeTest, ARepeatedCapabilityWithoutNamesGivesOneInstance) {
    ASSERT_EQ(Ivi_AddRepeatedAttributeViInt32(vi_, "Nothing", kNoNames, "NO_NAMES", 0, 0, nullptr,
                                              nullptr, nullptr),
              VI_SUCCESS);
    // Has to be on before the walk, as the instance is offered under the empty name and would
    // otherwise be refused.
    wrapper_->acceptEmptyName = true;
    const Keys keys = walk(true);
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.back(), (AttributeKey{static_cast<int32_t>(kNoNames), ""}));
    // The five instances of the ordinary walk plus the new one. It comes last because it was added
    // last.
    EXPECT_EQ(keys.size(), 6u);
}

// Makes no facade for one attribute, as for a type outside the value types.
class SkippingFactory : public impexp::AttributeFacadeFactoryInterface {
  public:
    SkippingFactory(impexp::AttributeFacadeFactoryInterface& inner, int32_t skipped)
        : inner_(inner), skipped_(skipped) {}
    boost::shared_ptr<impexp::IviAttributeBaseInterface> create(const AttributeKey& key) override {
        // The empty pointer tells the iterator that there is no facade for this key, and the walk
        // must go on to the next one.
        if (key.id == skipped_) return {};
        return inner_.create(key);
    }

  private:
    impexp::AttributeFacadeFactoryInterface& inner_;
    int32_t skipped_;
};

// Skips in turn the first, a repeated and the last of the exported own attributes, so the iterator
// has to pass over a missing facade in each of these places.
TEST_F(ExportableAttributeTest, AttributesWithoutFacadeAreSkipped) {
    for (ViAttr skipped : {kPlain, kPerChannel, kText}) {
        SkippingFactory factory(*facades_, static_cast<int32_t>(skipped));
        Keys keys;
        const auto end = impexp::AttributeFacadeIterator::end(*wrapper_, factory);
        for (auto it = impexp::AttributeFacadeIterator::begin(*wrapper_, factory); !(it == end);
             ++it) {
            keys.push_back((*it)->getKey());
        }
        for (const AttributeKey& key : keys) EXPECT_NE(key.id, static_cast<int32_t>(skipped));
        // The attribute on channels accounts for three instances and the others for one each. The
        // count shows that nothing else was lost along with the skipped one.
        EXPECT_EQ(keys.size(), walk(false).size() - (skipped == kPerChannel ? 3 : 1));
    }
}

// begin has to move on to the first accepted attribute by itself. With none accepted it must
// arrive at the end position, and the range then gives an empty information object.
TEST_F(ExportableAttributeTest, NothingAcceptedMakesBeginTheEnd) {
    wrapper_->noneAvailable = true;
    EXPECT_TRUE(begin() == end());
    EXPECT_TRUE(impexp::SessionAttributeIterator::begin(*wrapper_) ==
                impexp::SessionAttributeIterator::end(*wrapper_));
    const impexp::ExportableAttributeInformation information(begin(), end());
    EXPECT_EQ(information.size(), 0u);
}

TEST_F(ExportableAttributeTest, RepeatedCapabilityNames) {
    // The starting values differ from every expected result, so the checks below show that the
    // call wrote both outputs.
    int32_t index = -1;
    std::string repCap = "x";
    EXPECT_EQ(impexp::firstRepCapName(*wrapper_, kPerChannel, &index, &repCap), "CH0");
    EXPECT_EQ(repCap, "Channel");
    EXPECT_EQ(index, 1);
    // The index is the one-based position of the name just returned and is advanced by each call:
    // 1 for CH0, 2 for CH1, 3 for CH2. The call after the last name returns an empty text and
    // leaves 4.
    EXPECT_EQ(impexp::nextRepCapName(*wrapper_, repCap, &index), "CH1");
    EXPECT_EQ(impexp::nextRepCapName(*wrapper_, repCap, &index), "CH2");
    EXPECT_EQ(impexp::nextRepCapName(*wrapper_, repCap, &index), "");
    EXPECT_EQ(index, 4);
    // For an attribute that is not repeated, the outputs are cleared: the capability name becomes
    // empty and the index 0, replacing what the earlier calls left.
    EXPECT_EQ(impexp::firstRepCapName(*wrapper_, kPlain, &index, &repCap), "");
    EXPECT_EQ(repCap, "");
    EXPECT_EQ(index, 0);
}

TEST_F(ExportableAttributeTest, OnlyUserSetInstancesAreExportedInWalkOrder) {
    // The values are set in the reverse of the walk order, so the expected keys show that the walk
    // decides the order. A flags argument of 0 marks the value as set by the user. CH0 and CH2 are
    // left alone and must not be exported.
    ASSERT_EQ(Ivi_SetAttributeViString(vi_, "", kText, 0, "notes"), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViReal64(vi_, "CH1", kPerChannel, 0, 0.5), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi_, "", kPlain, 0, 12), VI_SUCCESS);
    impexp::ExportableAttributeInformation information(begin(), end());

    impexp::AttributeEntryList entries;
    impexp::JSONAttributeContainer container(entries);
    impexp::JSONAttributeFacadeFactory documentFacades(container);
    information.copyToContainer(documentFacades, container);

    const int32_t plain = kPlain, perChannel = kPerChannel, text = kText;
    Keys keys;
    for (size_t i = 0; i < container.size(); ++i) keys.push_back(container.keyAt(i));
    EXPECT_EQ(keys, (Keys{{plain, ""}, {perChannel, "CH1"}, {text, ""}}));
    int plainValue = 0;
    container.getValue({plain, ""}, plainValue);
    EXPECT_EQ(plainValue, 12);
    double range = 0;
    container.getValue({perChannel, "CH1"}, range);
    EXPECT_EQ(range, 0.5);
    std::string notes;
    container.getValue({text, ""}, notes);
    EXPECT_EQ(notes, "notes");
    EXPECT_EQ(container.getAttributeName({perChannel, "CH1"}), "RANGE");
    EXPECT_EQ(container.getAttributeType({text, ""}), 5);
}

// A failed lookup has two forms. If the attribute is exported but the channel is not among its
// instances, the error names both id and channel. If no instance of the attribute is exported, the
// code differs and just the id is named.
TEST_F(ExportableAttributeTest, FindNamesWhatIsUnknown) {
    const impexp::ExportableAttributeInformation information(begin(), end());
    EXPECT_EQ(information.find({static_cast<int32_t>(kPerChannel), "CH2"}).getKey().channel,
              "CH2");

    const auto channel = auxtest::raised([&] {
        information.find({static_cast<int32_t>(kPerChannel), "CH9"});
    });
    EXPECT_EQ(channel.code, static_cast<int32_t>(0xBFFA0020u));
    // The constant is kept as an expression: -2147483648 + 0x3FFA0000 has the bits 0xBFFA0000, and
    // adding 0x20 gives the 0xBFFA0020 checked above.
    EXPECT_EQ(channel.errorConstant, "(((-2147483647L-1) + 0x3FFA0000L) + 0x20)");
    EXPECT_EQ(channel.file, "impexp/importexport/ExportableAttributeInformation");
    EXPECT_EQ(channel.entries,
              (std::vector<std::string>{
                  "kUsageTypeAttributeId=" + std::to_string(kPerChannel) + "/uint32_t",
                  "kUsageTypeChannelName=CH9/string"}));

    // Four ways to be unknown: blocked by an access flag, not supported, inherent to the session,
    // and an id the fixture did not add. All are reported alike.
    for (ViAttr id : {kNotUserWrite, kUnsupported, static_cast<ViAttr>(1050002), ViAttr{4242}}) {
        const auto unknown = auxtest::raised([&] {
            information.find({static_cast<int32_t>(id), ""});
        });
        EXPECT_EQ(unknown.code, static_cast<int32_t>(0xBFFA000Cu)) << id;
        EXPECT_EQ(unknown.entries, std::vector<std::string>{"kUsageTypeAttributeId=" +
                                                            std::to_string(id) + "/uint32_t"});
    }
}

TEST_F(ExportableAttributeTest, TypesAndCurrentValuesOfExportedInstances) {
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi_, "", kPlain, 0, 31), VI_SUCCESS);
    impexp::ExportableAttributeInformation information(begin(), end());
    EXPECT_EQ(information.getType({static_cast<int32_t>(kPerChannel), "CH0"}), 4);
    int32_t value = 0;
    // The call gives the session's current value, here 31, and not the 0 the attribute was created
    // with. It comes back both as the result and through the pointer.
    EXPECT_EQ(information.getDefaultValue({static_cast<int32_t>(kPlain), ""}, &value), 31);
    EXPECT_EQ(value, 31);
}

// An import is all or nothing: when the step before the sets (the driver's
// reset of the instances the user set, or a caller's step that writes an
// instance the user never set, marked as set by the user or not) or a set
// fails, every instance reads as before the import, with its mark of a user's
// setting, and the first failure is raised.
TEST_F(ExportableAttributeTest, AFailedImportLeavesEveryInstanceAsItWas) {
    // Built once for all the cases: which instances it holds depends on access and availability,
    // not on which values the user has set, so the changes made in each round do not affect it.
    impexp::ExportableAttributeInformation information(begin(), end());
    const int32_t plain = kPlain, perChannel = kPerChannel, text = kText;
    // Resets two instances, which drops their values and user marks, and then fails on a channel
    // that kPlain does not have. The lookup raises the same code as an unknown channel in the
    // container, so one expected code serves all the cases.
    const std::function<void()> resetThenFail = [&] {
        ASSERT_EQ(Ivi_ResetAttribute(vi_, "", kPlain), VI_SUCCESS);
        ASSERT_EQ(Ivi_ResetAttribute(vi_, "CH0", kPerChannel), VI_SUCCESS);
        information.find({plain, "CH9"});
    };
    // Writes CH1, which the user never set, with the mark of a user's
    // setting or without it; then fails, or leaves the failure to a set.
    const auto writeNeverSet = [&](ViInt32 flags, bool fail) -> std::function<void()> {
        // The flags and the choice to fail are parameters of the outer call, which has returned by
        // the time the step runs, so they are captured by value. The fixture is used by reference.
        return [&, flags, fail] {
            ASSERT_EQ(Ivi_SetAttributeViReal64(vi_, "CH1", kPerChannel, flags, 7.0), VI_SUCCESS);
            if (fail) information.find({plain, "CH9"});
        };
    };
    // Each row pairs a step before the sets with the place of the failure. An empty function means
    // that there is no such step, and at least one of the two must fail in every row.
    const struct {
        const char* name;
        bool lastEntryFails;
        std::function<void()> beforeSetting;
    } cases[] = {
        {"a set fails", true, {}},
        {"the step before the sets fails", false, resetThenFail},
        {"the step before writes marked and fails", false, writeNeverSet(0, true)},
        {"the step before writes marked, then a set fails", true, writeNeverSet(0, false)},
        {"the step before writes unmarked and fails", false,
         writeNeverSet(IVI_VAL_DONT_MARK_AS_SET_BY_USER, true)},
        {"the step before writes unmarked, then a set fails", true,
         writeNeverSet(IVI_VAL_DONT_MARK_AS_SET_BY_USER, false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round sets its starting state again: kPlain and CH0 are set by the user, CH1 has a
        // value without the mark, and CH2 and the text are untouched. The checks at the end of the
        // round expect just this state.
        ASSERT_EQ(Ivi_SetAttributeViInt32(vi_, "", kPlain, 0, 31), VI_SUCCESS);
        ASSERT_EQ(Ivi_SetAttributeViReal64(vi_, "CH0", kPerChannel, 0, 4.0), VI_SUCCESS);
        // A value other than the default that the user did not set.
        ASSERT_EQ(Ivi_SetAttributeViReal64(vi_, "CH1", kPerChannel, IVI_VAL_DONT_MARK_AS_SET_BY_USER, 3.0),
                  VI_SUCCESS);
        impexp::AttributeEntryList entries;
        impexp::JSONAttributeContainer container(entries);
        impexp::JSONAttributeFacadeFactory documentFacades(container);
        // The container changes instances of each kind: CH2 and the text were not set before,
        // kPlain and CH0 were. CH1 is left out, so what the earlier step writes there can be
        // undone just if the restore covers more than the container's keys.
        container.addAttribute({perChannel, "CH2"}, 4, "RANGE");
        container.setValue({perChannel, "CH2"}, 8.0);
        container.addAttribute({plain, ""}, 1, "A");
        container.setValue({plain, ""}, 5);
        container.addAttribute({perChannel, "CH0"}, 4, "RANGE");
        container.setValue({perChannel, "CH0"}, 6.0);
        container.addAttribute({text, ""}, 5, "TEXT");
        container.setValue({text, ""}, std::string("set"));
        if (c.lastEntryFails) {
            // CH7 does not exist. Its entry stands behind four good ones, so sets made in
            // container order have already changed the session when the failure comes.
            container.addAttribute({perChannel, "CH7"}, 4, "RANGE");
            container.setValue({perChannel, "CH7"}, 2.0);
        }

        EXPECT_EQ(auxtest::raised([&] {
                      // The snapshot option asks for every instance, with an empty list of extra
                      // keys. This matters for CH1, which the step before may write although the
                      // container does not mention it.
                      information.copyFromContainer(
                          documentFacades, container, c.beforeSetting,
                          {impexp::SettingsSnapshot::Values::OfEveryInstance, {}});
                  }).code,
                  static_cast<int32_t>(0xBFFA0020u));
        const struct {
            const char* channel;
            ViReal64 value;
            bool set;
        } ranges[] = {{"CH0", 4.0, true}, {"CH1", 3.0, false}, {"CH2", 1.0, false}};
        // Both value and mark are compared. CH1 must return to 3.0 and stay unmarked: putting back
        // the number with an ordinary set would leave it marked as the user's choice.
        for (const auto& r : ranges) {
            ViReal64 range = 0;
            ASSERT_EQ(Ivi_GetAttributeViReal64(vi_, r.channel, kPerChannel, 0, &range), VI_SUCCESS);
            EXPECT_EQ(range, r.value) << r.channel;
            EXPECT_EQ(Ivi_AttributeWasSetByUser(vi_, r.channel, kPerChannel) != VI_FALSE, r.set)
                << r.channel;
        }
        ViInt32 number = 0;
        ASSERT_EQ(Ivi_GetAttributeViInt32(vi_, "", kPlain, 0, &number), VI_SUCCESS);
        EXPECT_EQ(number, 31);
        EXPECT_TRUE(Ivi_AttributeWasSetByUser(vi_, "", kPlain));
        // The buffer starts with another text, so the empty result shows that the call wrote it.
        // Negative statuses are errors while positive ones are not, hence the comparison with >=
        // instead of equality.
        ViChar value[16] = "x";
        ASSERT_GE(Ivi_GetAttributeViString(vi_, "", kText, 0, sizeof value, value), VI_SUCCESS);
        EXPECT_STREQ(value, "");
        EXPECT_FALSE(Ivi_AttributeWasSetByUser(vi_, "", kText));
    }
}

// The two instances are boolean, code 13, and the value goes from one facade to the other through
// the container. The destination has no value of its own beforehand.
TEST(CopyAttributeValue, CopiesByTypeCode) {
    impexp::AttributeEntryList entries;
    impexp::JSONAttributeContainer container(entries);
    impexp::JSONAttributeFacadeFactory facades(container);
    container.addAttribute({1, "a"}, 13, "B");
    container.addAttribute({1, "b"}, 13, "B");
    container.setValue({1, "a"}, static_cast<unsigned short>(1));
    impexp::copyAttributeValue(13, *facades.create({1, "a"}), *facades.create({1, "b"}));
    unsigned short copied = 0;
    container.getValue({1, "b"}, copied);
    EXPECT_EQ(copied, 1);
    // Code 3 belongs to none of the value types used here. The call must return without throwing,
    // unlike a known code that does not fit the instances.
    impexp::copyAttributeValue(3, *facades.create({1, "a"}), *facades.create({1, "b"}));
}

// An instance that is no value interface of any type.
class TypelessInstance : public impexp::IviAttributeBaseInterface {
  public:
    AttributeKey getKey() const override { return {2, ""}; }
    std::string getName() const override { return "typeless"; }
    // Claims the boolean code although it has no boolean value interface, so the mismatch can be
    // found just by the cast and not by asking for the type.
    int32_t getType() const override { return 13; }
    bool wasSetByUser() const override { return true; }
};

// A type code that names another type than an instance's value interface is
// refused as a failed cast, and the destination keeps its value.
TEST(CopyAttributeValue, RefusesAnInstanceOfAnotherValueType) {
    impexp::AttributeEntryList entries;
    impexp::JSONAttributeContainer container(entries);
    impexp::JSONAttributeFacadeFactory facades(container);
    container.addAttribute({1, "flag"}, 13, "B");
    container.addAttribute({1, "kept"}, 13, "B");
    container.addAttribute({1, "real"}, 4, "R");
    container.setValue({1, "flag"}, static_cast<unsigned short>(1));
    container.setValue({1, "kept"}, static_cast<unsigned short>(0));
    container.setValue({1, "real"}, 0.5);
    TypelessInstance typeless;
    const auto flag = facades.create({1, "flag"});
    const auto kept = facades.create({1, "kept"});
    const auto real = facades.create({1, "real"});
    // Each row has one mismatch or more between the code and the two instances. Source and
    // destination are tested separately, as a copy that checked one side would let the other
    // through.
    const struct {
        int32_t typeCode;
        impexp::IviAttributeBaseInterface* source;
        impexp::IviAttributeBaseInterface* destination;
    } cases[] = {
        {4, flag.get(), kept.get()},       // both of another type
        {13, flag.get(), real.get()},      // the destination of another type
        {13, real.get(), kept.get()},      // the source of another type
        {13, &typeless, kept.get()},       // a source of no value type
        {13, flag.get(), &typeless},       // a destination of no value type
        {1, flag.get(), kept.get()},       // Int32 on Boolean instances
        {5, flag.get(), kept.get()},       // String on Boolean instances
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typeCode);
        // The cast must fail as an exception before anything is written; the checks after the loop
        // depend on that.
        EXPECT_THROW(impexp::copyAttributeValue(c.typeCode, *c.source, *c.destination),
                     std::bad_cast);
    }
    // Both variables start with a value other than the expected one, so a read that wrote nothing
    // would be noticed. The boolean source held 1 and the kept one 0, which makes a stray copy
    // visible.
    unsigned short stayed = 1;
    container.getValue({1, "kept"}, stayed);
    EXPECT_EQ(stayed, 0);
    double realValue = 0.0;
    container.getValue({1, "real"}, realValue);
    EXPECT_EQ(realValue, 0.5);
}

}  // namespace

}  // namespace exportable_attribute_information_test
